/*
 * Keeps an image and its target rectangle and repaints only when either changes; painting itself
 * goes to paintBitmap, clipped to the exposed area.
 */
#include "views/BitmapView.h"

#include <QPaintEvent>
#include <QPainter>

#include "views/PreviewDrawing.h"

namespace sketchloom {

BitmapView::BitmapView(QWidget* parent) : QWidget(parent) {}

void BitmapView::setImage(const QImage& image) {
  if (image.cacheKey() == image_.cacheKey()) return;
  image_ = image;
  update();
}

void BitmapView::setImageRect(const QRectF& rect) {
  if (rect == rect_) return;
  rect_ = rect;
  update();
}

void BitmapView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRect(event->rect());
  paintBitmap(painter, image_, rect_);
}

}  // namespace sketchloom
