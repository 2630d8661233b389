/*
 * Computes where an image sits in a pane from a Viewport's zoom and offset. fittedSize scales the
 * image to fit and fittedRect centres it and applies the offset. pannedBy and zoomedAbout derive a
 * new viewport and pass it through clampOffset, so what they return is already within the pan
 * limit.
 */
#include "views/ViewportGeometry.h"

#include <algorithm>
#include <cmath>

#include "views/UiText.h"

namespace sketchloom {

namespace {

// Room kept free around the fitted image, per side.
constexpr double fitMargin = 24;

double clampedZoom(double zoom) {
  // Zoom 100 becomes maxZoom and 0.5 becomes minZoom.
  return std::min(std::max(zoom, Viewport::minZoom), Viewport::maxZoom);
}

}  // namespace

QSizeF fittedSize(QSizeF imageSize, QSizeF paneSize, double zoom) {
  const double w = imageSize.width();
  const double h = imageSize.height();
  if (!(w > 0 && h > 0)) return QSizeF(0, 0);
  // The scale is the smaller of the two axis ratios, so the image fits both ways. For a 200×100
  // image in a 648×248 pane, height gives 200/100 = 2 and width gives 600/200 = 3, so zoom 1 draws
  // it at 400×200. The max with 1 keeps the scale positive when the pane is smaller than its
  // margins.
  const double scale = std::min(std::max(paneSize.height() - 2 * fitMargin, 1.0) / h,
                                std::max(paneSize.width() - 2 * fitMargin, 1.0) / w) *
                       zoom;
  return QSizeF(w * scale, h * scale);
}

QRectF fittedRect(QSizeF imageSize, QSizeF paneSize, const Viewport& viewport) {
  const QSizeF size = fittedSize(imageSize, paneSize, viewport.zoom);
  return QRectF(viewport.offset.width + (paneSize.width() - size.width()) / 2,
                viewport.offset.height + (paneSize.height() - size.height()) / 2, size.width(),
                size.height());
}

QString zoomLabel(const Viewport& viewport) {
  // This is an exact comparison, so a zoom of 1.0001 gets a number label, not the fit caption.
  if (viewport.zoom == 1) return text::zoomFit();
  const double tenths = std::round(viewport.zoom * 10);
  const double rounded = tenths / 10;
  // Zoom 2.04 rounds to 20 tenths and shows "2", while 2.46 rounds to 25 tenths and shows "2.5",
  // so a whole number never shows a trailing ".0".
  const QString number = std::fmod(tenths, 10) == 0 ? QString::number(rounded, 'f', 0)
                                                    : QString::number(rounded, 'f', 1);
  return text::zoomFactor(number);
}

Viewport clampOffset(const Viewport& viewport, QSizeF imageSize, QSizeF paneSize) {
  Viewport limited = viewport;
  if (viewport.zoom == 1) {
    limited.offset = {};
    return limited;
  }
  const QSizeF size = fittedSize(imageSize, paneSize, viewport.zoom);
  // For a fitted width of 400 the offset may run from −200 to 200.
  const double limitX = std::max(size.width() / 2, 0.0);
  const double limitY = std::max(size.height() / 2, 0.0);
  limited.offset.width = std::min(std::max(viewport.offset.width, -limitX), limitX);
  limited.offset.height = std::min(std::max(viewport.offset.height, -limitY), limitY);
  return limited;
}

Viewport pannedBy(const Viewport& viewport, QSizeF delta, QSizeF imageSize, QSizeF paneSize) {
  Viewport moved = viewport;
  moved.offset.width += delta.width();
  moved.offset.height += delta.height();
  return clampOffset(moved, imageSize, paneSize);
}

Viewport zoomedAbout(const Viewport& viewport, double factor, QPointF anchor, QSizeF imageSize,
                     QSizeF paneSize) {
  // A broken gesture value must not poison the shared state.
  if (!std::isfinite(factor)) return clampOffset(viewport, imageSize, paneSize);
  Viewport zoomed;
  zoomed.zoom = clampedZoom(viewport.zoom * factor);
  const double ax = anchor.x() - paneSize.width() / 2;
  const double ay = anchor.y() - paneSize.height() / 2;
  // The ratio uses the clamped zoom, so a zoom stopped at a limit still keeps the anchor point
  // fixed. With the anchor at the pane's centre (ax 0), an offset of 10 and zoom going from 1 to
  // 2, the new offset is 20.
  const double ratio = zoomed.zoom / viewport.zoom;
  zoomed.offset.width = ax - ratio * (ax - viewport.offset.width);
  zoomed.offset.height = ay - ratio * (ay - viewport.offset.height);
  return clampOffset(zoomed, imageSize, paneSize);
}

}  // namespace sketchloom
