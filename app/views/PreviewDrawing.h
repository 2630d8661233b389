#pragma once

// The drawings every preview is made of: the backdrop (a light or dark grey,
// or a checkerboard for transparency), the original bitmap and the traced
// artwork, each into a rectangle the caller chose. They know nothing of
// zooming; panes, list rows, size-strip cells and grid tiles all call them.
//
// Each drawing works on any QPainter, so a widget, a thumbnail image or a
// benchmark share one code path. A drawing paints only what lies inside the
// painter's clip (or its device when it has none): enlarged thousands of
// times, a bitmap is still drawn through a source rectangle, never copied at
// the enlarged size.

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "model/ColorScheme.h"
#include "model/PreviewBackground.h"
#include "sketchloom/Geometry.h"

class QPainter;

namespace sketchloom {

class AppModel;
class TraceItem;

// ---- Backdrop

// The appearance a palette stands for: dark when its window colour is.
ColorScheme colorSchemeOf(const QPalette& palette);
inline bool isDark(const QPalette& palette) { return colorSchemeOf(palette) == ColorScheme::dark; }

// `from` moved toward `to` by `amount`, from 0 (`from`) to 1 (`to`), in each
// channel and in opacity.
QColor mixed(const QColor& from, const QColor& to, qreal amount);

// The flat backdrops, the same in either appearance.
QColor lightBackdropColor();  // white level 0.97
QColor darkBackdropColor();   // white level 0.11
// The checkerboard's base and square tones in an appearance.
QColor checkerboardBaseColor(bool isDark);    // 0.93 light, 0.16 dark
QColor checkerboardSquareColor(bool isDark);  // 0.82 light, 0.22 dark

// A checkerboard of `size` with its top-left square at the painter's origin:
// the base tone over all of it, then the squares whose row and column have
// equal parity, `cell` points a side, the last row and column clipped. Only
// the base when the size is empty or not finite.
void paintCheckerboard(QPainter& painter, QSizeF size, bool isDark, double cell);

// The backdrop `style` over `area`; the checkerboard starts at the area's
// top-left corner and follows `scheme`. `cell` must be positive.
void paintPreviewBackground(QPainter& painter, const QRectF& area, PreviewBackground style,
                            double cell, ColorScheme scheme);

// ---- Bitmap

enum class BitmapInterpolation {
  none,    // hard pixel edges
  smooth,  // high quality
};

// None exactly when the rectangle is wider than the image, that is when the
// image is enlarged (one pixel is one point at its own size).
BitmapInterpolation bitmapInterpolation(int imageWidth, double rectWidth);

// The image stretched over `rect`.
void paintBitmap(QPainter& painter, const QImage& image, const QRectF& rect);

// ---- Artwork

// The display colour of a layer (AppModel::previewColor in the window).
using LayerFill = std::function<QColor(const TracedLayer&)>;

// An artwork with a painter path and the node points of each layer, built
// once and shared by every paint of the same artwork.
class ArtworkPaths {
 public:
  struct Layer {
    QPainterPath path;           // every contour, even-odd, artwork units
    std::vector<QPointF> nodes;  // each contour's start, then each segment's end
  };

  ArtworkPaths() = default;
  explicit ArtworkPaths(Artwork artwork);

  const Artwork& artwork() const { return artwork_; }
  // Parallel to artwork().layers.
  const std::vector<Layer>& layers() const { return layers_; }

 private:
  Artwork artwork_;
  std::vector<Layer> layers_;
};

// Builds the paths of `artwork`.
std::shared_ptr<const ArtworkPaths> makeArtworkPaths(Artwork artwork);

// The item's edited result as an unframed artwork, and the framed artwork an
// export of it would contain; null before the first trace. Built once per
// output revision (and, framed, per frame options) and kept for the next
// paint; call them on the GUI thread.
std::shared_ptr<const ArtworkPaths> editedArtworkPaths(const TraceItem& item);
std::shared_ptr<const ArtworkPaths> framedArtworkPaths(const AppModel& model,
                                                       const TraceItem& item);

// How `paintArtwork` places artwork units in the painter: scaled by the
// rectangle's width over the artwork's (at least 1e-9), moved to its origin.
QTransform artworkTransform(const Artwork& artwork, const QRectF& rect);

// The layers filled even-odd in `fill`'s colours, the first at the bottom;
// with `showOutlines` then each layer's outline (1 point, `accent`) and its
// node markers (white circles of 5 points ringed 1.2 points in `accent`), the
// same size on screen at every scale.
void paintArtwork(QPainter& painter, const ArtworkPaths& paths, const LayerFill& fill,
                  const QRectF& rect, bool showOutlines, const QColor& accent);

}  // namespace sketchloom
