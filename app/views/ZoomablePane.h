#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "model/Viewport.h"

class QNativeGestureEvent;

namespace sketchloom {

class AppModel;

// One preview pane's view through the shared viewport (AppModel::viewport):
// it fits the image into itself, hands its content the rectangle the image
// is to be drawn into, and turns the user's gestures into viewport changes,
// so every pane on screen zooms and pans together.
//
// Gestures: a drag pans; a double-click fits; the wheel zooms about the
// pointer with Ctrl held or when it has no precise deltas (a mouse wheel),
// and pans otherwise (a touchpad); a pinch zooms about the pointer. Each
// keeps the zoom within 1...64 and the image over the pane's centre. Wheel
// and pinch events over the pane are consumed, so an enclosing scroll area
// never scrolls under a preview; those that do not fall on its visible part
// are passed on.
class ZoomablePane : public QWidget {
  Q_OBJECT

 public:
  // Paints the content: the image belongs in `imageRect` (pane coordinates),
  // which may reach far beyond the pane when zoomed; the painter is clipped to
  // what needs painting.
  using Content = std::function<void(QPainter& painter, const QRectF& imageRect)>;

  ZoomablePane(AppModel& model, QSizeF imageSize, QWidget* parent = nullptr);

  QSizeF imageSize() const { return imageSize_; }
  // Only the aspect and the proportion to the pane matter (pixels).
  void setImageSize(QSizeF size);
  void setContent(Content content);

  // Where the image is drawn now.
  QRectF imageRect() const;

 signals:
  // The image rectangle moved (the viewport or the pane's size changed), for
  // content made of child widgets.
  void imageRectChanged(const QRectF& imageRect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void dragChanged(QPointF translation);
  void handleScroll(const QWheelEvent& event, QPointF position);
  void handleMagnify(double magnification, QPointF position);
  void zoomBy(double factor, QPointF position);
  bool isOnVisiblePart(QPointF position) const;
  void viewportChanged();

  AppModel& model_;
  QSizeF imageSize_;
  Content content_;
  QRectF shownRect_;
  // The drag under way: where it started, whether it moved far enough to
  // count, and the translation its previous change reported.
  std::optional<QPointF> pressPosition_;
  bool dragging_ = false;
  QPointF lastDrag_;
};

}  // namespace sketchloom
