#include "views/AccuracyBadge.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include "views/PreviewStyle.h"

namespace sketchloom {

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 2;
constexpr double capsuleOpacity = 0.15;

}  // namespace

QString accuracyMatchText(const AccuracyReport& accuracy) {
  // The C locale means no locale was chosen; American English reads best.
  QString locale = QLocale().name();
  if (locale == QLatin1String("C")) locale = QStringLiteral("en_US");
  return QString::fromStdString(accuracy.matchText(locale.toStdString()));
}

AccuracyBadge::AccuracyBadge(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

AccuracyBadge::AccuracyBadge(const AccuracyReport& accuracy, QWidget* parent)
    : AccuracyBadge(parent) {
  setAccuracy(accuracy);
}

void AccuracyBadge::setAccuracy(const AccuracyReport& accuracy) {
  text_ = accuracyMatchText(accuracy);
  needsAttention_ = accuracy.needsAttention();
  setToolTip(QString::fromStdString(accuracy.helpText()));
  setAccessibleName(text_);
  updateGeometry();
  update();
}

QColor AccuracyBadge::tint() const {
  return needsAttention_ ? previewAttentionColor(palette()) : previewSecondaryColor(palette());
}

QFont AccuracyBadge::badgeFont() const {
  QFont font = previewCaptionFont(this->font());
  font.setWeight(QFont::Medium);
  return font;
}

int AccuracyBadge::baselineOffset() const {
  return verticalPadding + QFontMetrics(badgeFont()).ascent();
}

QSize AccuracyBadge::sizeHint() const {
  const QFontMetrics metrics(badgeFont());
  return QSize(metrics.horizontalAdvance(text_) + 2 * horizontalPadding,
               metrics.height() + 2 * verticalPadding);
}

void AccuracyBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor color = tint();
  QColor fill = color;
  fill.setAlphaF(float(color.alphaF() * capsuleOpacity));
  const QRectF bounds = QRectF(rect());
  const double radius = bounds.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(bounds, radius, radius);
  painter.setFont(badgeFont());
  painter.setPen(color);
  painter.drawText(QPointF(horizontalPadding, baselineOffset()), text_);
}

void AccuracyBadge::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace sketchloom
