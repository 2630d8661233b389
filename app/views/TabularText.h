#pragma once

// Figures that change in place ("96.4% match", "SVG · 12.4 KB", "512×256")
// drawn with every digit as wide as the widest one, so a changing number keeps
// its width and its neighbours stay where they are, whatever the font's own
// digits do.

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace sketchloom {

// The width `text` takes when drawn by drawTabularText in `font`.
qreal tabularTextWidth(const QFont& font, const QString& text);

// Draws `text` in the painter's font and pen, its baseline starting at
// `baseline`.
void drawTabularText(QPainter& painter, QPointF baseline, const QString& text);

// `text`, or as much of its start as fits in `width` followed by an ellipsis.
QString elidedTabularText(const QFont& font, const QString& text, qreal width);

}  // namespace sketchloom
