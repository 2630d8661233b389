#include "views/TabularText.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace sketchloom {

namespace {

// The cell of a digit: as wide as the widest of the ten digits of its script.
qreal digitCell(const QFontMetricsF& metrics, QChar digit) {
  const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
  qreal widest = 0;
  for (char16_t d = 0; d < 10; ++d)
    widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + d))));
  return widest;
}

bool isDigit(QChar c) { return c.isDigit() && c.digitValue() >= 0 && c.digitValue() <= 9; }

// Calls `run(text, x, cell)` for each piece in order: a digit with the width
// of its cell, or a stretch of other characters (cell 0) drawn as the font
// sets it.
template <class Run>
qreal forEachPiece(const QFontMetricsF& metrics, const QString& text, Run run) {
  qreal x = 0;
  qsizetype start = 0;
  const auto flush = [&](qsizetype end) {
    if (end <= start) return;
    const QString piece = text.mid(start, end - start);
    run(piece, x, qreal(0));
    x += metrics.horizontalAdvance(piece);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isDigit(text[i])) continue;
    flush(i);
    const qreal cell = digitCell(metrics, text[i]);
    run(QString(text[i]), x, cell);
    x += cell;
    start = i + 1;
  }
  flush(text.size());
  return x;
}

}  // namespace

qreal tabularTextWidth(const QFont& font, const QString& text) {
  return forEachPiece(QFontMetricsF(font), text, [](const QString&, qreal, qreal) {});
}

void drawTabularText(QPainter& painter, QPointF baseline, const QString& text) {
  const QFontMetricsF metrics(painter.font());
  forEachPiece(metrics, text, [&](const QString& piece, qreal x, qreal cell) {
    // A digit sits in the middle of its cell.
    const qreal inset = cell > 0 ? (cell - metrics.horizontalAdvance(piece)) / 2 : 0;
    painter.drawText(baseline + QPointF(x + inset, 0), piece);
  });
}

QString elidedTabularText(const QFont& font, const QString& text, qreal width) {
  if (tabularTextWidth(font, text) <= width) return text;
  const QString ellipsis(QChar(0x2026));
  // Whole characters only: a surrogate pair is never split.
  qsizetype length = text.size();
  while (length > 0) {
    --length;
    if (length > 0 && text[length].isLowSurrogate()) --length;
    const QString shown = text.left(length) + ellipsis;
    if (tabularTextWidth(font, shown) <= width) return shown;
  }
  return tabularTextWidth(font, ellipsis) <= width ? ellipsis : QString();
}

}  // namespace sketchloom
