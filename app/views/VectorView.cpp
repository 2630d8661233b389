/*
 * Holds what one paint needs: the artwork, a per-layer fill, the outline flag and the target
 * rectangle. Each setter stores its value and calls update() to schedule a repaint, and paintEvent
 * passes all of them to paintArtwork.
 */
#include "views/VectorView.h"

#include <QPaintEvent>
#include <QPainter>

#include "model/DisplayColor.h"

namespace sketchloom {

VectorView::VectorView(QWidget* parent)
    : QWidget(parent),
      fill_([](const TracedLayer& layer) { return displayColor(layer.color, layer.opacity); }) {}

void VectorView::setArtwork(std::shared_ptr<const ArtworkPaths> artwork) {
  // This compares pointers, not content, so a different object with the same paths still repaints.
  if (artwork == artwork_) return;
  artwork_ = std::move(artwork);
  update();
}

void VectorView::setFill(LayerFill fill) {
  // There is no equality check here, so every call repaints.
  fill_ = std::move(fill);
  update();
}

void VectorView::setShowOutlines(bool show) {
  if (show == showOutlines_) return;
  showOutlines_ = show;
  update();
}

void VectorView::setArtworkRect(const QRectF& rect) {
  if (rect == rect_) return;
  rect_ = rect;
  update();
}

void VectorView::paintEvent(QPaintEvent* event) {
  if (!artwork_) return;
  QPainter painter(this);
  // Drawing outside the exposed area is wasted work, so the clip limits paintArtwork to the region
  // Qt asked for.
  painter.setClipRect(event->rect());
  paintArtwork(painter, *artwork_, fill_, rect_, showOutlines_,
               palette().color(QPalette::Highlight));
}

}  // namespace sketchloom
