#pragma once

// The type and colours of the preview's captions: the pane headers, the
// accuracy badge and the size strip share them. The secondary text colour is
// the window's one grey for captions, values and counts, in the sidebar, the
// detail view, the inspector and the settings alike.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace sketchloom {

// A pane title: the widget's font, bold.
QFont previewHeadlineFont(const QFont& base);
// Captions: two points smaller; the second caption three.
QFont previewCaptionFont(const QFont& base);
QFont previewCaption2Font(const QFont& base);

// Secondary text: `text` at a little over half strength, which still reads
// on the window's background in either appearance.
QColor secondaryTextColor(const QColor& text);
// The palette's window text as secondary text.
QColor previewSecondaryColor(const QPalette& palette);
// The colour that asks for attention (orange), a shade brighter on dark.
QColor previewAttentionColor(const QPalette& palette);
// The hairline around a pane.
QColor previewSeparatorColor(const QPalette& palette);

// Shows the widget's text in the secondary colour of the palette around it
// (its parent's; dimmed further while disabled), and again after every change
// of that palette.
void useSecondaryText(QWidget& widget);

}  // namespace sketchloom
