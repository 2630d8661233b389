#include "views/StatusLine.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "views/Icons.h"

namespace sketchloom {

namespace {

constexpr int symbolSize = 14;
constexpr int symbolSpacing = 4;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(symbolSpacing);
  symbol_ = new QLabel(this);
  symbol_->setFixedSize(symbolSize, symbolSize);
  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setForegroundRole(QPalette::PlaceholderText);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(symbol_);
  layout->addWidget(text_, 1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  symbol_->setPixmap(symbolIcon(QStringLiteral("checkmark.circle.fill")).pixmap(symbolSize));
}

void StatusLine::setMessage(const QString& message) {
  if (message == message_) return;
  message_ = message;
  setToolTip(message);
  updateShownText();
  updateGeometry();
}

QString StatusLine::shownText() const { return text_->text(); }

QSize StatusLine::sizeHint() const {
  const int textWidth = text_->fontMetrics().horizontalAdvance(message_);
  return {symbolSize + symbolSpacing + textWidth + 2,
          std::max(symbolSize, text_->fontMetrics().height())};
}

QSize StatusLine::minimumSizeHint() const {
  // Room for the symbol and an ellipsis: the message gives way first.
  return {symbolSize + symbolSpacing +
              text_->fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2,
          std::max(symbolSize, text_->fontMetrics().height())};
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateShownText();
}

void StatusLine::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    symbol_->setPixmap(symbolIcon(QStringLiteral("checkmark.circle.fill")).pixmap(symbolSize));
    updateShownText();
  }
}

void StatusLine::updateShownText() {
  const int width = std::max(0, this->width() - symbolSize - symbolSpacing);
  // One line, however the message was written.
  QString line = message_;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text_->setText(text_->fontMetrics().elidedText(line, Qt::ElideRight, width));
}

}  // namespace sketchloom
