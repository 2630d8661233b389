#pragma once

// The arithmetic of the shared viewport: where an image lands in a pane, how
// far it may be panned, how zooming about a point moves it, and the caption
// of the fit button. Pure functions, shared by the zoomable panes, the zoom
// controls, the View menu and the selection grid.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "model/Viewport.h"

namespace sketchloom {

// The image's size in a pane at `zoom`: at zoom 1 it fits with a margin of 24
// points on each side of its tighter axis (never less than 1 point of room);
// zero for an image without width or height.
QSizeF fittedSize(QSizeF imageSize, QSizeF paneSize, double zoom);

// Where the image is drawn: fitted, centred, then moved by the viewport's
// offset as stored (a pane that shrank does not clamp it).
QRectF fittedRect(QSizeF imageSize, QSizeF paneSize, const Viewport& viewport);

// "Fit" at zoom 1, else the zoom to one decimal ("2×", "2.5×"), the point as
// separator whatever the locale.
QString zoomLabel(const Viewport& viewport);

// The pan limit: each offset component within half the fitted size at the
// viewport's zoom, and no offset at all at zoom 1, so the image always covers
// the pane's centre.
Viewport clampOffset(const Viewport& viewport, QSizeF imageSize, QSizeF paneSize);

// Moved by `delta` points, the zoom unchanged, then limited.
Viewport pannedBy(const Viewport& viewport, QSizeF delta, QSizeF imageSize, QSizeF paneSize);

// Zoomed by `factor` (within 1...64) so that the image point under `anchor`
// (pane coordinates) stays under it, then limited.
Viewport zoomedAbout(const Viewport& viewport, double factor, QPointF anchor, QSizeF imageSize,
                     QSizeF paneSize);

}  // namespace sketchloom
