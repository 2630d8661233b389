/*
 * Shows an accuracy report as a rounded capsule. setAccuracy stores the locale's match text, the
 * attention flag and the tooltip, then asks for new geometry and a repaint. colors() derives the
 * capsule fill and the text colour from the tint and the window colour and caches them in colors_.
 * It recomputes only when either input differs, so a palette change needs no explicit reset.
 * sizeHint and paintEvent both measure with badgeFont and the same padding constants.
 */
#include "views/AccuracyBadge.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include "views/PreviewStyle.h"
#include "views/ReadableColor.h"
#include "views/TabularText.h"

namespace sketchloom {

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 2;
// The fill's alpha is the tint's alpha times this; an opaque tint gives a fill alpha of 0.15.
constexpr double capsuleOpacity = 0.15;
// What small text needs to be read with ease.
constexpr double readableTextContrast = 4.5;

}  // namespace

QString accuracyMatchText(const AccuracyReport& accuracy) {
  // The C locale means no locale was chosen; American English reads best.
  QString locale = QLocale().name();
  // Only the bare "C" name is replaced; every other locale name is passed through unchanged.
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

QColor AccuracyBadge::capsuleTint() const {
  return needsAttention_ ? previewAttentionColor(palette()) : previewSecondaryColor(palette());
}

const AccuracyBadge::Colors& AccuracyBadge::colors() const {
  const QColor tint = capsuleTint();
  const QColor window = palette().color(QPalette::Window);
  // The cache is reused only when both the tint and the window colour equal the ones it was built
  // from.
  if (colors_ && colors_->tint == tint && colors_->window == window) return *colors_;
  Colors colors{tint, window, tint, {}, tint};
  colors.fill.setAlphaF(float(tint.alphaF() * capsuleOpacity));
  // The translucent fill flattened onto the window colour, which is the background readableShade
  // measures the text's contrast against.
  colors.capsule = composited(colors.fill, window);
  // The orange itself is too light to read on its pale capsule in the light
  // appearance: its text takes a darker shade of the same orange.
  if (needsAttention_) colors.text = readableShade(tint, colors.capsule, readableTextContrast);
  // emplace replaces any older entry and returns a reference into colors_, which stays valid until
  // the next recompute.
  return colors_.emplace(colors);
}

QColor AccuracyBadge::capsuleColor() const { return colors().capsule; }

QColor AccuracyBadge::tint() const { return colors().text; }

QFont AccuracyBadge::badgeFont() const {
  QFont font = previewCaptionFont(this->font());
  font.setWeight(QFont::Medium);
  return font;
}

int AccuracyBadge::baselineOffset() const {
  // Measured with the same badge font the text is drawn in, so the reported baseline matches the
  // painted one.
  return verticalPadding + QFontMetrics(badgeFont()).ascent();
}

QSize AccuracyBadge::sizeHint() const {
  // Monospaced digits: the badge keeps its width as the score changes.
  const int text = int(std::ceil(tabularTextWidth(badgeFont(), text_)));
  return QSize(text + 2 * horizontalPadding,
               QFontMetrics(badgeFont()).height() + 2 * verticalPadding);
}

void AccuracyBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const Colors& drawn = colors();
  const QRectF bounds = QRectF(rect());
  const double radius = bounds.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(drawn.fill);
  painter.drawRoundedRect(bounds, radius, radius);
  painter.setFont(badgeFont());
  painter.setPen(drawn.text);
  drawTabularText(painter, QPointF(horizontalPadding, baselineOffset()), text_);
}

void AccuracyBadge::changeEvent(QEvent* event) {
  // A font change alters badgeFont's metrics, so the layout must query sizeHint again.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace sketchloom
