/*
 * Lets one preview pane draw its image through the shared viewport and drive that viewport from
 * the mouse, wheel and pinch. The image rectangle is never stored as a source of truth: imageRect
 * recomputes it with fittedRect from the image size, the pane size and the model's viewport.
 * Gestures build a new viewport with pannedBy or zoomedAbout and write it to the model. The
 * model's viewportChanged signal, fired whichever pane caused the change, comes back into
 * viewportChanged, which repaints and reports a moved rectangle. The drag fields are set by a
 * press, advanced by moves and cleared by the release.
 */
#include "views/ZoomablePane.h"

#include <cmath>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "model/AppModel.h"
#include "views/ViewportGeometry.h"

namespace sketchloom {

namespace {

// A press becomes a drag once it moved this far (points).
constexpr double dragMinimumDistance = 1;
// Zoom per point of precise scrolling (as a power of e), and per notch of a
// mouse wheel.
constexpr double preciseZoomRate = 0.01;
// One notch up (angleDelta.y = 120) gives a factor of 1.15; one notch down gives 1/1.15, about
// 0.87.
constexpr double wheelNotchFactor = 1.15;
constexpr double wheelNotch = 120;  // QWheelEvent::angleDelta units of one notch

}  // namespace

ZoomablePane::ZoomablePane(AppModel& model, QSizeF imageSize, QWidget* parent)
    : QWidget(parent), model_(model), imageSize_(imageSize) {
  // With touch events off, touch input reaches the pane as the mouse, wheel and gesture events
  // handled below.
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  // The pane never takes focus, so panning with a click leaves keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  connect(&model_, &AppModel::viewportChanged, this, &ZoomablePane::viewportChanged);
  // Seeding the shown rectangle means imageRectChanged fires only when the rectangle actually
  // moves.
  shownRect_ = imageRect();
}

void ZoomablePane::setImageSize(QSizeF size) {
  // An unchanged size returns here without a repaint or a signal.
  if (size == imageSize_) return;
  imageSize_ = size;
  viewportChanged();
}

void ZoomablePane::setContent(Content content) {
  content_ = std::move(content);
  update();
}

QRectF ZoomablePane::imageRect() const {
  return fittedRect(imageSize_, QSizeF(size()), model_.viewport());
}

void ZoomablePane::viewportChanged() {
  const QRectF rect = imageRect();
  // Repaints even when the rectangle is unchanged; only the signal depends on the comparison
  // below.
  update();
  if (rect == shownRect_) return;
  shownRect_ = rect;
  emit imageRectChanged(rect);
}

void ZoomablePane::paintEvent(QPaintEvent* event) {
  // With no content set, the pane paints nothing of its own.
  if (!content_) return;
  QPainter painter(this);
  // The image rectangle may reach far beyond the pane, so painting is limited to the exposed area.
  painter.setClipRect(event->rect());
  content_(painter, imageRect());
}

void ZoomablePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  viewportChanged();
}

// ---- Drag

void ZoomablePane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // A press only records where it happened; panning waits until the pointer has moved.
  pressPosition_ = event->position();
  dragging_ = false;
  // Clearing the last translation makes the first drag delta count from the press position.
  lastDrag_ = QPointF();
  event->accept();
}

void ZoomablePane::mouseMoveEvent(QMouseEvent* event) {
  // Moves with no recorded left press, or with the left button no longer held, go to the base
  // class.
  if (!pressPosition_ || !(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPointF translation = event->position() - *pressPosition_;
  // The threshold is 1 point: a move of (0.6, 0.6) is about 0.85 and does not start a drag, while
  // (1, 0) does. Once started, the drag lasts until the release.
  if (!dragging_ && std::hypot(translation.x(), translation.y()) >= dragMinimumDistance)
    dragging_ = true;
  if (dragging_) dragChanged(translation);
  event->accept();
}

void ZoomablePane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  pressPosition_.reset();
  dragging_ = false;
  lastDrag_ = QPointF();
  event->accept();
}

void ZoomablePane::dragChanged(QPointF translation) {
  // The translation is cumulative from the press, but pannedBy takes increments: moves reporting 3
  // and then 7 pan by 3 and then by 4.
  const QPointF delta = translation - lastDrag_;
  lastDrag_ = translation;
  model_.setViewport(
      pannedBy(model_.viewport(), QSizeF(delta.x(), delta.y()), imageSize_, QSizeF(size())));
}

void ZoomablePane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  // A double-click with the left button fits the image and also ends the drag handling for that
  // click.
  model_.setViewport(Viewport::fit());
  event->accept();
}

// ---- Wheel and pinch

bool ZoomablePane::isOnVisiblePart(QPointF position) const {
  // Parts of the pane hidden by siblings or clipped by an enclosing scroll area are not visible,
  // so events there are ignored and pass to the parent.
  return visibleRegion().contains(position.toPoint());
}

void ZoomablePane::wheelEvent(QWheelEvent* event) {
  if (!isOnVisiblePart(event->position())) {
    event->ignore();
    return;
  }
  handleScroll(*event, event->position());
  event->accept();
}

void ZoomablePane::handleScroll(const QWheelEvent& event, QPointF position) {
  // Non-zero pixel deltas mark a precise source such as a touchpad.
  const bool precise = !event.pixelDelta().isNull();
  const bool command = event.modifiers() & Qt::ControlModifier;
  // Zooms when Ctrl is held or the source is a notched wheel; otherwise the touchpad's pixel
  // deltas pan on both axes.
  if (command || !precise) {
    // For example, a pixel delta of 50 gives e^0.5, about 1.65, and a notch delta of -240 gives
    // 1.15^-2, about 0.76.
    const double factor = precise ? std::exp(event.pixelDelta().y() * preciseZoomRate)
                                  : std::pow(wheelNotchFactor, event.angleDelta().y() / wheelNotch);
    zoomBy(factor, position);
    return;
  }
  const QPoint delta = event.pixelDelta();
  model_.setViewport(
      pannedBy(model_.viewport(), QSizeF(delta.x(), delta.y()), imageSize_, QSizeF(size())));
}

void ZoomablePane::handleMagnify(double magnification, QPointF position) {
  // The pinch value is a relative change, so 0.1 becomes a factor of 1.1 and -0.1 becomes 0.9.
  zoomBy(1 + magnification, position);
}

void ZoomablePane::zoomBy(double factor, QPointF position) {
  // The pointer position is passed on so the zoom happens about the point under it.
  model_.setViewport(zoomedAbout(model_.viewport(), factor, position, imageSize_, QSizeF(size())));
}

bool ZoomablePane::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPointF position = gesture->position();
    if (!isOnVisiblePart(position)) {
      event->ignore();
      // Returning false with the event ignored lets a gesture outside the visible part reach the
      // parent.
      return false;
    }
    // Native gestures other than zoom are still accepted over the visible part, so they stop here
    // without any effect.
    if (gesture->gestureType() == Qt::ZoomNativeGesture) handleMagnify(gesture->value(), position);
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace sketchloom
