#include "views/PreviewStyle.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include "views/DesktopAppearance.h"
#include "views/PreviewDrawing.h"

namespace sketchloom {

namespace {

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

QColor previewSecondaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.55f);
  return color;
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
    const QColor secondary =
        previewSecondaryColor(parent ? parent->palette() : QApplication::palette(&widget));
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, secondary);
    palette.setColor(QPalette::ButtonText, secondary);
    widget.setPalette(palette);
  });
}

}  // namespace sketchloom
