/*
 * Derives the preview's caption fonts and its secondary, attention and separator colours from a
 * widget's font and palette. The font helpers copy the base and change only weight or size. The
 * colour helpers read the palette's window text, and the attention and separator colours also pick
 * their value by the palette's colour scheme. useSecondaryText hands followPalette a callback that
 * rebuilds the widget's own palette from its parent's each time it runs.
 */
#include "views/PreviewStyle.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include "views/DesktopAppearance.h"
#include "views/PreviewDrawing.h"

namespace sketchloom {

namespace {

// A font sized in points stays in points and one sized in pixels stays in pixels, since pointSizeF
// is not positive for a pixel-sized font. For example, 7 pt less 3 gives 6 pt (4 would fall under
// the floor), and 13 px less 2 gives 11 px, with 8 px as the floor.
QFont resized(const QFont& base, double smaller) {
  QFont font = base;
  if (font.pointSizeF() > 0)
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - smaller));
  else
    font.setPixelSize(std::max(8, font.pixelSize() - int(smaller)));
  return font;
}

}  // namespace

QFont previewHeadlineFont(const QFont& base) {
  QFont font = base;
  font.setWeight(QFont::Bold);
  return font;
}

QFont previewCaptionFont(const QFont& base) { return resized(base, 2); }

QFont previewCaption2Font(const QFont& base) { return resized(base, 3); }

QColor secondaryTextColor(const QColor& text) {
  QColor color = text;
  // setAlphaF replaces any alpha the text colour had; it does not multiply it.
  color.setAlphaF(0.55f);
  return color;
}

QColor previewSecondaryColor(const QPalette& palette) {
  return secondaryTextColor(palette.color(QPalette::WindowText));
}

QColor previewAttentionColor(const QPalette& palette) {
  return colorSchemeOf(palette) == ColorScheme::dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor previewSeparatorColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(colorSchemeOf(palette) == ColorScheme::dark ? 0.2f : 0.15f);
  return color;
}

void useSecondaryText(QWidget& widget) {
  followPalette(widget, [&widget] {
    const QWidget* parent = widget.parentWidget();
    // A widget without a parent falls back to the application's palette for its class.
    const QPalette around = parent ? parent->palette() : QApplication::palette(&widget);
    QPalette palette = widget.palette();
    // Group by group, so that a disabled text is dimmed as its neighbours
    // are, whatever state the widget was in when the palette last changed.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      // The colour is read from the surrounding palette, not from this widget's own, so the result
      // follows the neighbours rather than the value this callback wrote last time.
      const QColor secondary = secondaryTextColor(around.color(group, QPalette::WindowText));
      palette.setColor(group, QPalette::WindowText, secondary);
      // ButtonText is set as well, so widgets that draw their label in that role get the same
      // grey.
      palette.setColor(group, QPalette::ButtonText, secondary);
    }
    widget.setPalette(palette);
  });
}

}  // namespace sketchloom
