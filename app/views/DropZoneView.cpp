/*
 * Shows the empty state: an icon, a title, a paste hint and an accent-filled button in a centred
 * column, inside a dashed rounded outline. setTargeted eases highlight_ between 0 and 1 over 150
 * ms. Each animation step recolours the icon towards the accent and repaints the outline's fill
 * and stroke. changeEvent restyles the button, the message and the icon whenever the palette
 * changes. The constructor calls it with no event so that styling is applied once from the start.
 */
#include "views/DropZoneView.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/Icons.h"
#include "views/PreviewDrawing.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

constexpr int iconSize = 52;

// Works on a copy, so the palette's own colour is never changed.
QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

// The "secondary" text colour: the window text, softened towards the window.
QColor secondary(const QPalette& palette) {
  return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.6);
}

}  // namespace

DropZoneView::DropZoneView(QWidget* parent) : QWidget(parent) {
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  // The label is 8 px larger than the pixmap's size, giving the icon room around it.
  icon_->setFixedSize(iconSize + 8, iconSize + 8);

  title_ = new QLabel(text::dropZoneTitle(), this);
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.55);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  title_->setAlignment(Qt::AlignCenter);

  // The platform's paste shortcut as shown in menus. If there is no binding, the text is empty and
  // Ctrl+V is named instead.
  const QString pasteKeys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  message_ = new QLabel(
      text::dropZoneMessage(pasteKeys.isEmpty() ? QStringLiteral("Ctrl+V") : pasteKeys), this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);

  choose_ = new QPushButton(text::dropZoneChoose(), this);
  // As the default button it can answer the Enter key.
  choose_->setDefault(true);
  choose_->setCursor(Qt::PointingHandCursor);
  QFont buttonFont = choose_->font();
  buttonFont.setPointSizeF(buttonFont.pointSizeF() * 1.1);
  choose_->setFont(buttonFont);
  choose_->setMinimumHeight(34);
  // Fixed keeps the button at its hint width instead of stretching across the column.
  choose_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(choose_, &QPushButton::clicked, this, &DropZoneView::choose);

  auto* layout = new QVBoxLayout(this);
  // With an inset of 24 the margins are 40 px at the sides and 36 px at the top and bottom, which
  // keeps the content inside the outline.
  layout->setContentsMargins(outlineInset + 16, outlineInset + 12, outlineInset + 16,
                             outlineInset + 12);
  // A small window may make the area smaller than its content; the content
  // then stays centred, and the outline keeps its distance from the edges.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->setSpacing(14);
  // Equal stretches above and below centre the column vertically.
  layout->addStretch(1);
  layout->addWidget(icon_, 0, Qt::AlignHCenter);
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addSpacing(4);
  layout->addWidget(choose_, 0, Qt::AlignHCenter);
  layout->addStretch(1);

  animation_.setDuration(150);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  // Each animation value sets highlight_, then repaints both the icon pixmap and the outline.
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    highlight_ = value.toReal();
    updateIcon();
    update();
  });
  updateIcon();
  // A null event makes changeEvent apply its palette-dependent styling at once.
  changeEvent(nullptr);
}

void DropZoneView::setTargeted(bool targeted) {
  // Repeating the current state leaves a running animation alone.
  if (targeted_ == targeted) return;
  targeted_ = targeted;
  animation_.stop();
  // Starting from the current highlight_ lets a reversal mid-way continue from where it is,
  // without a jump.
  animation_.setStartValue(highlight_);
  animation_.setEndValue(targeted ? 1.0 : 0.0);
  animation_.start();
}

void DropZoneView::updateIcon() {
  const QPalette& palette = this->palette();
  const QColor color = mixed(secondary(palette), palette.color(QPalette::Highlight), highlight_);
  // Rendering at the widget's device pixel ratio keeps the icon sharp on high-density screens.
  icon_->setPixmap(symbolPixmap(QStringLiteral("square.and.arrow.down.on.square"), iconSize, color,
                                devicePixelRatioF()));
}

void DropZoneView::changeEvent(QEvent* event) {
  if (event) QWidget::changeEvent(event);
  // Every other kind of event only reaches QWidget; restyling happens only for palette changes.
  if (event && event->type() != QEvent::PaletteChange) return;
  // The button is the prominent one: filled in the accent colour.
  const QColor accent = palette().color(QPalette::Highlight);
  // The hover, pressed and focus colours are derived from the accent: lighter by 110, darker by
  // 115 and lighter by 140.
  choose_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 7px;"
                     " padding: 6px 18px; }"
                     "QPushButton:hover { background: %3; }"
                     "QPushButton:pressed { background: %4; }"
                     "QPushButton:focus { border: 2px solid %5; }")
          .arg(accent.name(), palette().color(QPalette::HighlightedText).name(),
               accent.lighter(110).name(), accent.darker(115).name(), accent.lighter(140).name()));
  QPalette messagePalette = palette();
  messagePalette.setColor(QPalette::WindowText, secondary(palette()));
  message_->setPalette(messagePalette);
  updateIcon();
}

void DropZoneView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor idle = withAlpha(secondary(palette()), 0.35);
  const qreal lineWidth = 2;
  // Stroked inside its border: the path runs half a line inside the outline.
  const QRectF outline =
      QRectF(rect()).adjusted(outlineInset, outlineInset, -outlineInset, -outlineInset);
  // A window narrower or shorter than twice the inset leaves no outline. At a width of 40, for
  // example, 40 − 48 gives −8.
  if (outline.width() <= 0 || outline.height() <= 0) return;
  QPainterPath shape;
  shape.addRoundedRect(outline, 16, 16);
  // The fill's alpha is 0.06 × highlight_: none while idle, 6% when fully targeted.
  painter.fillPath(shape, withAlpha(accent, 0.06 * highlight_));
  QPen pen(mixed(idle, accent, highlight_), lineWidth, Qt::CustomDashLine, Qt::FlatCap,
           Qt::MiterJoin);
  pen.setMiterLimit(10);
  // Dash lengths are given in units of the pen width: 8/2 and 6/2, which draw as 8 px dashes and 6
  // px gaps.
  pen.setDashPattern({8 / lineWidth, 6 / lineWidth});
  painter.setPen(pen);
  const qreal half = lineWidth / 2;
  // Inset by 1 px with a radius of 15, the stroke's outer edge falls on the outline with radius
  // 16.
  painter.drawRoundedRect(outline.adjusted(half, half, -half, -half), 16 - half, 16 - half);
}

}  // namespace sketchloom
