/*
 * Implements a colour swatch button. The first click builds a modeless colour dialog with no
 * buttons, and later clicks raise that same dialog. Each pick in the dialog stores an opaque copy
 * and emits colorPicked. setColor moves an open dialog along with its signals blocked, so the
 * model's own changes are not reported back.
 */
#include "views/ColorWell.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace sketchloom {

ColorWell::ColorWell(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

ColorWell::~ColorWell() { delete dialog_; }

void ColorWell::setColor(const QColor& color) {
  // Alpha is forced to 1 before comparing, so a half-transparent red counts as the red already
  // stored and nothing repaints.
  const QColor opaque = [&] {
    QColor c = color;
    c.setAlphaF(1);
    return c;
  }();
  if (opaque == color_) return;
  color_ = opaque;
  if (dialog_) {
    // Without the blocker, currentColorChanged would run the lambda below and emit colorPicked for
    // a change that came from the model.
    const QSignalBlocker blocker(dialog_.data());
    dialog_->setCurrentColor(color_);
  }
  update();
}

void ColorWell::openDialog() {
  if (!dialog_) {
    dialog_ = new QColorDialog(color_, this);
    dialog_->setOptions(QColorDialog::NoButtons);
    dialog_->setModal(false);
    // Closing deletes the dialog and nulls the QPointer, so the next click builds a fresh one.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    if (!accessibleName().isEmpty()) dialog_->setWindowTitle(accessibleName());
    connect(dialog_, &QColorDialog::currentColorChanged, this, [this](const QColor& picked) {
      QColor opaque = picked;
      opaque.setAlphaF(1);
      color_ = opaque;
      update();
      // The swatch stores an opaque copy, but the signal carries the picked colour unchanged.
      emit colorPicked(picked);
    });
  }
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

QSize ColorWell::sizeHint() const { return {38, 20}; }

void ColorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel stroke on pixel centres, keeping it crisp.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor frame = palette().color(QPalette::WindowText);
  frame.setAlphaF(isEnabled() ? 0.35f : 0.2f);
  QPainterPath outer;
  outer.addRoundedRect(bounds, 5, 5);
  painter.fillPath(outer, palette().color(QPalette::Button));
  painter.setPen(QPen(frame, 1));
  painter.drawPath(outer);

  QPainterPath swatch;
  swatch.addRoundedRect(bounds.adjusted(3, 3, -3, -3), 3, 3);
  QColor shown = color_;
  if (!isEnabled()) shown.setAlphaF(0.5f);
  painter.fillPath(swatch, shown);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawPath(outer);
  }
}

void ColorWell::changeEvent(QEvent* event) {
  // A disabled well cannot keep a dialog that still edits its colour.
  if (event->type() == QEvent::EnabledChange && !isEnabled() && dialog_) dialog_->close();
  QAbstractButton::changeEvent(event);
}

}  // namespace sketchloom
