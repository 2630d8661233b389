#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "OutlineQueue.h"
#include "PlaneMemory.h"
#include "PlanePool.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/OpacityLevels.h"
#include "sketchloom/PixelContours.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr std::uint32_t kNoColor = 0xffffffffu;

// Planes and work grids of layers being outlined at the same time may hold
// this much memory beyond the trace's own planes.
constexpr std::size_t kOutlineMemoryBudget = std::size_t(256) << 20;

// Planes kept for later colours of a trace once outlined.
constexpr std::size_t kPooledPlaneBytes = std::size_t(64) << 20;

// Below this many work-grid points a trace outlines on the caller's thread:
// starting workers would cost more than it saves.
constexpr std::size_t kParallelGridPoints = std::size_t(1) << 16;

// Where one palette colour's pixels lie: its largest alpha, the index range
// lo ..< hi and the columns x0 ..< x1 they span.
struct ColorExtent {
  float maxAlpha = 0;
  std::size_t lo = 0;
  std::size_t hi = 0;
  int x0 = std::numeric_limits<int>::max();
  int x1 = 0;

  void add(std::size_t i, int x, float alpha) {
    if (alpha > maxAlpha) maxAlpha = alpha;
    if (i < lo) lo = i;
    hi = i + 1;
    if (x < x0) x0 = x;
    if (x >= x1) x1 = x + 1;
  }

  // The rectangle outside which the colour's planes hold only zeros.
  PlaneBounds bounds(int width) const {
    if (hi <= lo) return {};
    return {x0, int(lo / std::size_t(width)), x1, int((hi - 1) / std::size_t(width)) + 1};
  }
};

// The memory one outlining job holds while it waits and runs: its level plane
// and the work grids of the window round its pixels.
std::size_t outlineBytes(std::size_t planeSize, const PlaneBounds& b, int scale) {
  const std::size_t s = std::size_t(scale);
  const std::size_t w = std::size_t(b.x1 - b.x0) * s + 16, h = std::size_t(b.y1 - b.y0) * s + 16;
  return planeSize * sizeof(float) + 3 * w * h * sizeof(float);
}

class Builder {
 public:
  Builder(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
          const ForegroundAlpha& foreground, const CancelToken& cancel)
      : bitmap_(bitmap),
        options_(options),
        scale_(scale),
        width_(bitmap.width()),
        height_(bitmap.height()),
        foreground_(foreground),
        cancel_(cancel),
        pool_(bitmap.pixelCount(), bitmap.width(), kPooledPlaneBytes) {}

  std::vector<TracedLayer> run() {
    const std::span<const float> alpha = foreground_.alpha;
    const std::size_t n = bitmap_.pixelCount();
    if (alpha.size() != n) return {};
    const float maxAlpha = alpha.empty() ? 0.0f : *std::max_element(alpha.begin(), alpha.end());

    Quantization quantization =
        quantize(bitmap_.red(), bitmap_.green(), bitmap_.blue(), alpha, foreground_.hasRealAlpha,
                 options_.colorCount.value_or(0), maxAlpha, !options_.colorCount,
                 options_.pixelExact, cancel_);
    if (cancel_.isCancelled() || quantization.palette.empty()) return {};
    palette_ = std::move(quantization.palette);
    if (!assignPixels(maxAlpha)) return {};

    const bool single = palette_.size() == 1;
    const int maxLevels = single ? 8 : 4;
    minSolid_ = (single || quantization.exactColors) ? 1 : 4;
    int budget = n > 8'000'000 ? 0 : int(8'000'000 / std::max<std::size_t>(n, 1));
    pixelExact_ = options_.pixelExact || n == 1;

    // Levels are found colour by colour, in palette order, since the colours
    // share the halo budget; the outlining of each level is independent.
    OutlineQueue queue(workerCount(), kOutlineMemoryBudget);
    std::vector<LayerItem> items;
    for (std::size_t c = 0; c < palette_.size(); ++c) {
      const ColorExtent& extent = extents_[c];
      if (!(extent.maxAlpha > 0)) continue;
      if (cancel_.isCancelled()) return {};
      std::optional<std::vector<float>> plane = colorPlane(c);
      if (!plane) return {};
      const PixelRange range{extent.lo, extent.hi};
      const std::vector<float> levels =
          foreground_.hasRealAlpha
              ? opacityLevels(*plane, maxLevels, width_, range, budget, extent.maxAlpha, cancel_)
              : std::vector<float>{extent.maxAlpha};
      if (cancel_.isCancelled()) return {};
      std::optional<std::vector<LevelPlane>> planes =
          levelPlanes(std::move(*plane), range, levels, cancel_);
      if (!planes) return {};
      const PlaneBounds bounds = extent.bounds(width_);
      const Color3& color = palette_[c];
      for (std::size_t k = 0; k < planes->size() && k < levels.size(); ++k) {
        LevelPlane& level = (*planes)[k];
        if (level.solidCount < minSolid_) continue;
        items.push_back(LayerItem{
            RGB{color.r, color.g, color.b}, {}, level.coverageSum, double(levels[k] / 255.0f)});
        auto coverage = std::make_shared<std::vector<float>>(std::move(level.coverage));
        const std::size_t bytes = outlineBytes(coverage->size(), bounds, scale_);
        queue.submit(
            [this, coverage, bounds] {
              std::vector<Contour> contours = outline(*coverage, bounds);
              pool_.give(std::move(*coverage), bounds);
              return contours;
            },
            bytes);
      }
    }
    std::vector<std::vector<Contour>> contours = queue.finish();
    if (cancel_.isCancelled()) return {};
    for (std::size_t i = 0; i < items.size(); ++i) items[i].contours = std::move(contours[i]);

    sortForPainting(items);
    std::vector<RGB> colors;
    colors.reserve(items.size());
    for (const LayerItem& item : items) colors.push_back(item.color);
    return makeLayers(layerIDs(colors), std::move(items));
  }

 private:
  unsigned workerCount() const {
    const std::size_t points = bitmap_.pixelCount() * std::size_t(scale_) * std::size_t(scale_);
    if (points < kParallelGridPoints) return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  }

  // Every subject pixel joins its nearest palette colour; a one-colour
  // palette needs no assignment.
  bool assignPixels(float maxAlpha) {
    const std::size_t n = bitmap_.pixelCount();
    const std::span<const float> alpha = foreground_.alpha;
    extents_.assign(palette_.size(), ColorExtent{0, n, n});
    if (palette_.size() == 1) {
      // The whole image is the colour's range; its planes can differ from
      // zero only where the foreground does.
      ColorExtent& only = extents_[0];
      for (std::size_t i = 0; i < n; ++i)
        if (alpha[i] > 0) only.add(i, int(i % std::size_t(width_)), alpha[i]);
      only.maxAlpha = maxAlpha;
      return true;
    }
    assignment_.assign(n, kNoColor);
    const std::span<const float> red = bitmap_.red(), green = bitmap_.green(),
                                 blue = bitmap_.blue();
    const std::uint32_t count = std::uint32_t(palette_.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (cancel_.isCancelledAt(i)) return false;
      if (!(alpha[i] > 0)) continue;
      const Color3 pixel{red[i], green[i], blue[i]};
      std::uint32_t best = 0;
      float bestDistance = squaredDistance(pixel, palette_[0]);
      for (std::uint32_t k = 1; k < count; ++k) {
        const float d = squaredDistance(pixel, palette_[k]);
        if (d < bestDistance) {
          bestDistance = d;
          best = k;
        }
      }
      assignment_[i] = best;
      extents_[best].add(i, int(i % std::size_t(width_)), alpha[i]);
    }
    return true;
  }

  // The foreground alpha of the colour's pixels, 0 elsewhere; absent when
  // cancelled.
  std::optional<std::vector<float>> colorPlane(std::size_t c) {
    const std::span<const float> alpha = foreground_.alpha;
    const std::size_t n = alpha.size();
    if (palette_.size() == 1) {
      std::vector<float> plane = pool_.take();
      for (std::size_t i = 0; i < n; i += 4096) {
        if (cancel_.isCancelledAt(i)) return std::nullopt;
        const std::size_t end = std::min(n, i + 4096);
        std::memcpy(plane.data() + i, alpha.data() + i, (end - i) * sizeof(float));
      }
      return plane;
    }
    const ColorExtent& extent = extents_[c];
    std::vector<float> plane = pool_.take();
    for (std::size_t i = extent.lo; i < extent.hi; ++i) {
      if (cancel_.isCancelledAt(i)) return std::nullopt;
      if (assignment_[i] == c) plane[i] = alpha[i];
    }
    return plane;
  }

  // The outlines of one level plane, whose values outside `bounds` are 0.
  std::vector<Contour> outline(std::span<const float> plane, const PlaneBounds& bounds) const {
    if (pixelExact_)
      return Tracer::pixelContours(plane, width_, height_, bounds, options_.threshold,
                                   options_.minArea, cancel_);
    const std::vector<PointLoop> loops = extractContours(
        plane, width_, height_, bounds, scale_, options_.threshold, options_.minArea, cancel_);
    const CurveFitter fitter{options_.tolerance, options_.cornerAngle, 1.0 / scale_};
    std::vector<Contour> contours;
    contours.reserve(loops.size());
    for (const PointLoop& loop : loops) {
      // A cancelled trace is dropped whole by the builder's last check.
      if (cancel_.isCancelled()) break;
      contours.push_back(fitter.fit(loop, cancel_));
    }
    return contours;
  }

  const ImageBitmap& bitmap_;
  const TraceOptions& options_;
  const int scale_;
  const int width_;
  const int height_;
  const ForegroundAlpha& foreground_;
  const CancelToken& cancel_;
  std::vector<Color3> palette_;
  std::vector<ColorExtent> extents_;
  std::vector<std::uint32_t> assignment_;
  PlanePool pool_;
  std::size_t minSolid_ = 4;
  bool pixelExact_ = false;
};

}  // namespace

std::vector<TracedLayer> layers(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
                                const CancelToken& cancel, ForegroundAlpha* foreground) {
  std::optional<ForegroundAlpha> alpha = foregroundAlpha(bitmap, cancel);
  if (!alpha) return {};
  std::vector<TracedLayer> result = Builder(bitmap, options, scale, *alpha, cancel).run();
  if (foreground) *foreground = std::move(*alpha);
  return result;
}

}  // namespace sketchloom::ColorLayers
