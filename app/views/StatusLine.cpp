/*
 * Paints a fixed 14-pixel check mark at the left and the message on one line after it, both in the
 * secondary text colour. sizeHint asks for the full message width and minimumSizeHint only for an
 * ellipsis, while painting elides the text to whatever width the layout grants. setMessage also
 * sets the tooltip and accessible name, so the full text stays reachable when it is cut.
 */
#include "views/StatusLine.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "views/Icons.h"
#include "views/PreviewStyle.h"

namespace sketchloom {

namespace {

constexpr int symbolSize = 14;
constexpr int symbolSpacing = 4;
const QString checkmark = QStringLiteral("checkmark.circle.fill");

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StatusLine::setMessage(const QString& message) {
  if (message == message_) return;
  message_ = message;
  setToolTip(message);
  setAccessibleName(message);
  updateGeometry();
  update();
}

QString StatusLine::line() const {
  QString text = message_;
  // Newlines become spaces, so measuring and drawing both see one line.
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

int StatusLine::textLeft() const { return symbolSize + symbolSpacing; }

int StatusLine::lineHeight() const {
  // The taller of symbol and font line, so a small font never makes the symbol clip.
  return std::max(symbolSize, int(std::ceil(QFontMetricsF(font()).height())));
}

QString StatusLine::shownText() const {
  // The text gets the width minus 18 pixels, the room taken by the symbol and its spacing.
  return QFontMetricsF(font()).elidedText(line(), Qt::ElideRight, width() - textLeft());
}

QRect StatusLine::symbolRect() const {
  return QRect(0, (height() - symbolSize) / 2, symbolSize, symbolSize);
}

QSize StatusLine::sizeHint() const {
  // Rounded up: a message given its ideal width is never cut by a fraction.
  const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(line())));
  return {textLeft() + text, lineHeight()};
}

QSize StatusLine::minimumSizeHint() const {
  const int ellipsis =
      int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QString(QChar(0x2026)))));
  return {textLeft() + ellipsis, lineHeight()};
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor secondary = previewSecondaryColor(palette());
  painter.drawPixmap(symbolRect(),
                     symbolPixmap(checkmark, symbolSize, secondary, devicePixelRatioF()));
  painter.setPen(secondary);
  // Clamped to zero for a widget narrower than the symbol and its spacing.
  const QRect text(textLeft(), 0, std::max(0, width() - textLeft()), height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void StatusLine::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A font change alters both sizes, so the layout must ask again; a palette change only changes
  // colours, so a repaint is enough.
  if (event->type() == QEvent::FontChange) updateGeometry();
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) update();
}

}  // namespace sketchloom
