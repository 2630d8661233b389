/*
 * Paints the parts of every preview into a caller's rectangle on any QPainter: backdrop, bitmap
 * and traced artwork, each first narrowed by visibleBounds so only what can show is drawn. Three
 * caches make repeat paints cheap: reduced bitmap pyramids in a byte-budgeted QCache keyed by
 * QImage::cacheKey, ArtworkPaths in a 64-entry most-recently-used list keyed by item, output
 * revision and frame, and marker sprite sets keyed by device scale and accent. The pyramid and
 * sprite caches each take their own mutex; the artwork cache takes none.
 */
#include "views/PreviewDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include <QCache>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <QUuid>

#include "export/ExportRendering.h"
#include "model/AppModel.h"
#include "model/LayerEdit.h"
#include "model/TraceItem.h"
#include "views/PainterPathSink.h"

namespace sketchloom {

namespace {

QColor whiteLevel(double level) { return QColor::fromRgbF(level, level, level, 1); }

// What of the painter's user space can show: its clip, else its window
// mapped back through the world transform.
QRectF visibleBounds(const QPainter& painter) {
  // clipBoundingRect is already in the painter's logical coordinates, so it needs no mapping.
  if (painter.hasClipping()) return painter.clipBoundingRect();
  bool invertible = false;
  const QTransform inverse = painter.worldTransform().inverted(&invertible);
  // A singular transform yields an empty rectangle, so paintBitmap draws nothing, the checkerboard
  // base fills nothing, and paintArtwork's markers all fail their visibility test.
  if (!invertible) return QRectF();
  return inverse.mapRect(QRectF(painter.window()));
}

// ---- Reduced copies of bitmaps, halved level by level, so a strong
// reduction still averages every pixel instead of skipping most of them.

struct Pyramid {
  std::vector<QImage> levels;  // levels[k] is about 1 / 2^k of the original
  // Sum of sizeInBytes over the halved levels only; it is the cost the pyramid is charged in the
  // cache.
  qint64 bytes = 0;
};

// Cache costs are counted in bytes here, so the cache holds at most 160 MiB of halved images.
constexpr qint64 pyramidBudgetBytes = 160ll * 1024 * 1024;

QCache<qint64, Pyramid>& pyramidCache() {
  static QCache<qint64, Pyramid> cache(pyramidBudgetBytes);
  return cache;
}

// The smallest halving of `image` that is still at least `targetWidth`
// wide; the image itself when no halving is that wide.
QImage reducedLevel(const QImage& image, double targetWidth) {
  int level = 0;
  // Counts halvings while the next one stays at least targetWidth wide; e.g. width 1000 and target
  // 240 stop after 1000 → 500 → 250, giving level 2, about 250 pixels wide.
  for (double width = image.width(); width / 2 >= targetWidth && width >= 2; width /= 2) ++level;
  if (level == 0) return image;

  // Serialises every lookup and insertion into the shared pyramid cache.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  auto& cache = pyramidCache();
  // cacheKey changes when an image's pixels change, so an edited image never finds a stale
  // pyramid.
  Pyramid* pyramid = cache.object(image.cacheKey());
  // A miss, or a pyramid too shallow for this level, is rebuilt; shallower levels already made are
  // reused.
  if (pyramid == nullptr || int(pyramid->levels.size()) <= level) {
    auto built = std::make_unique<Pyramid>();
    // Copies the levels already made (QImage data is implicitly shared), so only the deeper
    // halvings are computed.
    if (pyramid != nullptr) *built = *pyramid;
    if (built->levels.empty()) built->levels.push_back(QImage());  // the original is not kept
    while (int(built->levels.size()) <= level) {
      // Level 1 is made from the image passed in, each later level from the one before it.
      const QImage& previous = built->levels.size() == 1 ? image : built->levels.back();
      // Rounds up and never below 1, so a 5-pixel side becomes 3 and a 1-pixel side stays 1.
      QImage half = previous.scaled(std::max(1, (previous.width() + 1) / 2),
                                    std::max(1, (previous.height() + 1) / 2), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
      built->bytes += half.sizeInBytes();
      built->levels.push_back(std::move(half));
    }
    // Taken before insert, since insert takes ownership and may delete the pyramid at once.
    const QImage result = built->levels[level];
    // Halvings too large for the budget are dropped by the cache at once and
    // made again next time.
    const qint64 cost = std::max<qint64>(built->bytes, 1);
    cache.insert(image.cacheKey(), built.release(), cost);
    return result;
  }
  return pyramid->levels[level];
}

// ---- Artwork paths shared between paints of the same item.

struct ArtworkKey {
  QUuid item;
  std::int64_t outputRevision = 0;
  // Part of the key, so a change of frame options misses and builds new paths.
  std::optional<FrameOptions> frame;  // absent: the unframed edited artwork

  friend bool operator==(const ArtworkKey&, const ArtworkKey&) = default;
};

// Enough for every visible row, tile and pane at once; older entries go first.
constexpr std::size_t artworkCacheCapacity = 64;

// Front holds the most recently used entry, back the next one to be evicted.
std::list<std::pair<ArtworkKey, std::shared_ptr<const ArtworkPaths>>>& artworkCache() {
  static std::list<std::pair<ArtworkKey, std::shared_ptr<const ArtworkPaths>>> cache;
  return cache;
}

template <typename Make>
std::shared_ptr<const ArtworkPaths> cachedPaths(const ArtworkKey& key, Make make) {
  auto& cache = artworkCache();
  // Linear search over at most 64 entries; a hit is spliced to the front without copying its
  // paths.
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == key) {
      cache.splice(cache.begin(), cache, it);
      return cache.front().second;
    }
  }
  // make runs only on a miss, so building the artwork happens once per key while it stays cached.
  auto paths = makeArtworkPaths(make());
  cache.emplace_front(key, paths);
  // Drops the least recently used entry; painters still holding its shared_ptr keep it alive.
  if (cache.size() > artworkCacheCapacity) cache.pop_back();
  return paths;
}

// Outlines and node markers, in points on screen whatever the scale.
constexpr double markerDiameter = 5;
constexpr double markerRingWidth = 1.2;
constexpr double outlineWidth = 1;

// Node markers stamped from small pre-drawn images: an artwork has thousands
// of nodes, and drawing each ring as a path costs more than a whole frame.
// One image per quarter-pixel position keeps every marker where the vector
// drawing would put it, to an eighth of a pixel. Only for the raster engine
// (widgets, images) under a plain scale; any other painter gets real circles.
class MarkerStamp {
 public:
  // Without a stamp, paintArtwork falls back to drawing each marker as an ellipse.
  static std::optional<MarkerStamp> forPainter(QPainter& painter, const QColor& accent) {
    if (painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::Raster)
      return std::nullopt;
    const QTransform device = painter.deviceTransform();
    // Accepts only translations and uniform positive scales up to 16; sprite size grows with scale
    // (at 16 a sprite is 104 pixels a side).
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() ||
        !(device.m11() > 0) || device.m11() > 16)
      return std::nullopt;
    return MarkerStamp(painter, device, accent);
  }

  void draw(QPainter& painter, QPointF centre) {
    // The centre in device pixels, where the sprite is placed.
    const QPointF at = device_.map(centre);
    // Quantises to quarter pixels: device x 10.30 gives 41.2, rounded to 41, that is pixel 10 plus
    // phase 1, centre 10.25.
    const double qx = std::floor(at.x() * phases + 0.5);
    const double qy = std::floor(at.y() * phases + 0.5);
    // Turns away NaN, infinities and values too large for the int conversions below; such markers
    // are not drawn.
    if (!(std::abs(qx) < 1e9 && std::abs(qy) < 1e9)) return;
    // A modulo that stays in 0–3 for negatives: qx −5 gives floor(−1.25) = −2 and phase −5 + 8 =
    // 3.
    const int px = int(qx - std::floor(qx / phases) * phases);
    const int py = int(qy - std::floor(qy / phases) * phases);
    // Row-major index, matching spritesFor's loop order of py outer and px inner.
    const QImage& image = sprites_->images[py * phases + px];
    // The sprite's centre sits margin + phase/4 from its corner, so placing the corner at pixel −
    // margin puts the centre at qx/4.
    painter.drawImage(QPointF(std::floor(qx / phases) - sprites_->margin,
                              std::floor(qy / phases) - sprites_->margin),
                      image);
  }

  // Markers are drawn between enter and leave, in device pixels.
  void enter(QPainter& painter) const { painter.setWorldTransform(base_ * device_.inverted()); }
  // Restores the world transform captured when the stamp was made.
  void leave(QPainter& painter) const { painter.setWorldTransform(base_); }

 private:
  // Four phases per axis make 16 sprites per scale and accent.
  static constexpr int phases = 4;

  struct Sprites {
    double scale = 0;
    QRgb accent = 0;
    int margin = 0;  // device pixels from a sprite's corner to its centre's pixel
    std::vector<QImage> images;
  };

  MarkerStamp(QPainter& painter, const QTransform& device, const QColor& accent)
      : device_(device), base_(painter.worldTransform()) {
    sprites_ = spritesFor(device.m11(), accent);
  }

  static std::shared_ptr<const Sprites> spritesFor(double scale, const QColor& accent) {
    static std::mutex mutex;
    // Shared by every stamp; holders keep their sprites alive through shared_ptr even after
    // eviction.
    static std::vector<std::shared_ptr<const Sprites>> cache;
    std::lock_guard lock(mutex);
    for (const auto& sprites : cache)
      if (sprites->scale == scale && sprites->accent == accent.rgba()) return sprites;
    // Keeps at most 8 sprite sets, dropping the oldest first.
    if (cache.size() >= 8) cache.erase(cache.begin());
    auto made = std::make_shared<Sprites>();
    Sprites& sprites = *made;
    sprites.scale = scale;
    sprites.accent = accent.rgba();
    // Half the ringed circle in device pixels plus one; e.g. scale 2 gives ceil(6.2) + 1 = 8.
    sprites.margin = int(std::ceil((markerDiameter + markerRingWidth) / 2 * scale)) + 1;
    // Twice the margin plus 2 leaves room for the sub-pixel shift of up to three quarters of a
    // pixel; scale 2 gives 18.
    const int side = 2 * sprites.margin + 2;
    QPen ring(accent, markerRingWidth);
    for (int py = 0; py < phases; ++py)
      for (int px = 0; px < phases; ++px) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter stamp(&image);
        stamp.setRenderHint(QPainter::Antialiasing, true);
        // Moves the circle's centre to margin plus the phase's fraction, then scales points to
        // device pixels.
        stamp.translate(sprites.margin + double(px) / phases, sprites.margin + double(py) / phases);
        stamp.scale(scale, scale);
        stamp.setBrush(Qt::white);
        stamp.setPen(ring);
        const double radius = markerDiameter / 2;
        stamp.drawEllipse(QRectF(-radius, -radius, markerDiameter, markerDiameter));
        stamp.end();
        sprites.images.push_back(std::move(image));
      }
    cache.push_back(made);
    return made;
  }

  QTransform device_;
  QTransform base_;
  std::shared_ptr<const Sprites> sprites_;
};

}  // namespace

// ---- Backdrop

ColorScheme colorSchemeOf(const QPalette& palette) {
  // Dark exactly when the window colour's lightness is below one half.
  return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark
                                                            : ColorScheme::light;
}

QColor mixed(const QColor& from, const QColor& to, qreal amount) {
  // A plain linear blend per channel and alpha; e.g. black to white at 0.25 gives grey 0.25 at
  // full opacity.
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                          from.greenF() + (to.greenF() - from.greenF()) * amount,
                          from.blueF() + (to.blueF() - from.blueF()) * amount,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * amount);
}

QColor lightBackdropColor() { return whiteLevel(0.97); }
QColor darkBackdropColor() { return whiteLevel(0.11); }
QColor checkerboardBaseColor(bool isDark) { return whiteLevel(isDark ? 0.16 : 0.93); }
QColor checkerboardSquareColor(bool isDark) { return whiteLevel(isDark ? 0.22 : 0.82); }

void paintCheckerboard(QPainter& painter, QSizeF size, bool isDark, double cell) {
  const double width = size.width();
  const double height = size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  // Within what can show, so an endless canvas still gets its base.
  const QRectF visible = visibleBounds(painter).intersected(QRectF(0, 0, width, height));
  painter.fillRect(visible, checkerboardBaseColor(isDark));
  // The base is already painted, so a bad size or cell leaves just the base.
  if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && cell > 0)) {
    painter.restore();
    return;
  }
  // Counts a partial last row: height 25 and cell 10 give rows 0, 1 and 2.
  const double rows = std::floor(height / cell) + 1;
  const double columns = std::floor(width / cell) + 1;
  // Only the squares that can show.
  const double firstRow = std::max(0.0, std::floor(visible.top() / cell));
  const double lastRow = std::min(rows, std::floor(visible.bottom() / cell) + 1);
  const double firstColumn = std::max(0.0, std::floor(visible.left() / cell));
  const double lastColumn = std::min(columns, std::floor(visible.right() / cell) + 1);
  const QColor tone = checkerboardSquareColor(isDark);
  for (double r = firstRow; r < lastRow; ++r) {
    // Starts each row on a column of its own parity: row 3 with first column 4 starts at 5, then
    // 7, 9 and so on.
    const double parity = std::fmod(r, 2);
    double c = firstColumn;
    if (std::fmod(c, 2) != parity) ++c;
    for (; c < lastColumn; c += 2) painter.fillRect(QRectF(c * cell, r * cell, cell, cell), tone);
  }
  painter.restore();
}

void paintPreviewBackground(QPainter& painter, const QRectF& area, PreviewBackground style,
                            double cell, ColorScheme scheme) {
  switch (style) {
    case PreviewBackground::light:
      painter.fillRect(area, lightBackdropColor());
      return;
    case PreviewBackground::dark:
      painter.fillRect(area, darkBackdropColor());
      return;
    case PreviewBackground::checkerboard:
      painter.save();
      // Anchors the checkerboard's first square to the area's top-left corner, wherever the area
      // sits.
      painter.translate(area.topLeft());
      paintCheckerboard(painter, area.size(), scheme == ColorScheme::dark, cell);
      painter.restore();
      return;
  }
}

// ---- Bitmap

BitmapInterpolation bitmapInterpolation(int imageWidth, double rectWidth) {
  // E.g. a 100-pixel image over 250 points gives none; over exactly 100 points it gives smooth.
  return rectWidth > imageWidth ? BitmapInterpolation::none : BitmapInterpolation::smooth;
}

void paintBitmap(QPainter& painter, const QImage& image, const QRectF& rect) {
  // The negated tests also turn away NaN sizes.
  if (image.isNull() || !(rect.width() > 0 && rect.height() > 0)) return;
  if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.width()) ||
      !std::isfinite(rect.height()))
    return;
  const QRectF visible = visibleBounds(painter).intersected(rect);
  if (visible.isEmpty()) return;

  const BitmapInterpolation interpolation = bitmapInterpolation(image.width(), rect.width());
  const QImage source =
      interpolation == BitmapInterpolation::none ? image : reducedLevel(image, rect.width());
  const double scaleX = rect.width() / source.width();
  const double scaleY = rect.height() / source.height();
  // The whole source pixels behind the visible part (one more on each side
  // for the smooth filter's neighbours), drawn where they belong in `rect`.
  const int margin = interpolation == BitmapInterpolation::none ? 0 : 1;
  // Worked case: rect left 0 and width 4000, source width 100 (scale 40), visible 1000 to 1400
  // give source columns 25 to 35, or 24 to 36 with the smooth margin.
  const int x0 = std::max(0, int(std::floor((visible.left() - rect.left()) / scaleX)) - margin);
  const int y0 = std::max(0, int(std::floor((visible.top() - rect.top()) / scaleY)) - margin);
  const int x1 =
      std::min(source.width(), int(std::ceil((visible.right() - rect.left()) / scaleX)) + margin);
  const int y1 =
      std::min(source.height(), int(std::ceil((visible.bottom() - rect.top()) / scaleY)) + margin);
  // Nothing left once the visible part is clamped to the source.
  if (x1 <= x0 || y1 <= y0) return;
  // Snapped to whole source pixels, so target and source rectangles keep the same scale as the
  // full image.
  const QRectF target(rect.left() + x0 * scaleX, rect.top() + y0 * scaleY, (x1 - x0) * scaleX,
                      (y1 - y0) * scaleY);

  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        interpolation == BitmapInterpolation::smooth);
  painter.setClipRect(rect, Qt::IntersectClip);
  // Only the source rectangle is drawn, never the enlarged image in full.
  painter.drawImage(target, source, QRectF(x0, y0, x1 - x0, y1 - y0));
  painter.restore();
}

// ---- Artwork

ArtworkPaths::ArtworkPaths(Artwork artwork) : artwork_(std::move(artwork)) {
  // Each layer's path and node list is built once here and reused by every paint.
  layers_.reserve(artwork_.layers.size());
  for (const TracedLayer& traced : artwork_.layers) {
    Layer layer;
    layer.path = painterPath(traced.contours);
    for (const Contour& contour : traced.contours) {
      // Nodes stay in artwork units; paintArtwork maps them per paint.
      layer.nodes.emplace_back(contour.start.x, contour.start.y);
      for (const Segment& segment : contour.segments)
        layer.nodes.emplace_back(segment.to.x, segment.to.y);
    }
    layers_.push_back(std::move(layer));
  }
}

std::shared_ptr<const ArtworkPaths> makeArtworkPaths(Artwork artwork) {
  return std::make_shared<const ArtworkPaths>(std::move(artwork));
}

std::shared_ptr<const ArtworkPaths> editedArtworkPaths(const TraceItem& item) {
  // No result yet, so no paths and no cache entry.
  if (!item.result()) return nullptr;
  // The unframed key has no frame options, so it never matches a framed entry for the same item.
  return cachedPaths(ArtworkKey{item.id(), item.outputRevision(), std::nullopt}, [&] {
    return Artwork::unframed(applying(*item.result(), item.layerEdits()));
  });
}

std::shared_ptr<const ArtworkPaths> framedArtworkPaths(const AppModel& model,
                                                       const TraceItem& item) {
  if (!item.result()) return nullptr;
  const FrameOptions frame = model.effectiveSettings(item).output.frame;
  return cachedPaths(ArtworkKey{item.id(), item.outputRevision(), frame},
                     [&] { return *model.framedArtwork(item); });
}

QTransform artworkTransform(const Artwork& artwork, const QRectF& rect) {
  // Only the width sets the scale; height follows. Artwork width 200 in a 400-wide rect gives
  // scale 2 from the rect's top-left; the 1e-9 floor avoids dividing by zero.
  const double scale = rect.width() / std::max(artwork.width, 1e-9);
  return QTransform(scale, 0, 0, scale, rect.left(), rect.top());
}

void paintArtwork(QPainter& painter, const ArtworkPaths& paths, const LayerFill& fill,
                  const QRectF& rect, bool showOutlines, const QColor& accent) {
  const Artwork& artwork = paths.artwork();
  if (paths.layers().empty()) return;
  const QTransform mapping = artworkTransform(artwork, rect);
  // A zero, negative or non-finite scale skips fills and outline strokes.
  const bool drawable = mapping.m11() > 0 && std::isfinite(mapping.m11());

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  if (drawable) {
    const QTransform base = painter.worldTransform();
    // The mapping is applied first, then the painter's own transform, so the rect is in the
    // painter's user space.
    painter.setWorldTransform(mapping * base);
    for (std::size_t i = 0; i < paths.layers().size(); ++i)
      painter.fillPath(paths.layers()[i].path, fill(artwork.layers[i]));
    painter.setWorldTransform(base);
  }

  if (showOutlines) {
    // Grown by a marker diameter so markers centred just outside still draw their visible part.
    const QRectF visible = visibleBounds(painter).adjusted(-markerDiameter, -markerDiameter,
                                                           markerDiameter, markerDiameter);
    // Cosmetic pens keep their width whatever the transform, so the outline
    // can be stroked through the mapping without flattening it first.
    QPen outline(accent, outlineWidth);
    outline.setCosmetic(true);
    QPen ring(accent, markerRingWidth);
    const double radius = markerDiameter / 2;
    // Chosen once per paint; the same stamp serves every layer.
    std::optional<MarkerStamp> sprites = MarkerStamp::forPainter(painter, accent);
    for (const ArtworkPaths::Layer& layer : paths.layers()) {
      if (drawable) {
        const QTransform base = painter.worldTransform();
        painter.setWorldTransform(mapping * base);
        painter.strokePath(layer.path, outline);
        painter.setWorldTransform(base);
      }
      MarkerStamp* stamp = sprites ? &*sprites : nullptr;
      if (stamp) {
        stamp->enter(painter);
      } else {
        painter.setBrush(Qt::white);
        painter.setPen(ring);
      }
      for (const QPointF& node : layer.nodes) {
        // Mapped per node into user space, since the node list is in artwork units.
        const QPointF centre = mapping.map(node);
        if (!visible.contains(centre)) continue;
        if (stamp)
          stamp->draw(painter, centre);
        else
          painter.drawEllipse(
              QRectF(centre.x() - radius, centre.y() - radius, markerDiameter, markerDiameter));
      }
      // Restores the world transform before the next layer's outline stroke.
      if (stamp) stamp->leave(painter);
    }
  }
  painter.restore();
}

}  // namespace sketchloom
