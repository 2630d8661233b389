#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "BoxPlane.h"
#include "ForegroundPlane.h"
#include "OutlineQueue.h"
#include "PlaneBuffer.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/OpacityLevels.h"
#include "sketchloom/PixelContours.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::ColorLayers {

namespace {

// Planes and work grids of layers being outlined at the same time may hold
// this much memory beyond the trace's own planes.
constexpr std::size_t kOutlineMemoryBudget = std::size_t(96) << 20;

// Below this many work-grid points a trace outlines on the caller's thread:
// starting workers would cost more than it saves.
constexpr std::size_t kParallelGridPoints = std::size_t(1) << 16;

// Where one palette colour's pixels lie: its largest alpha, the index range
// lo ..< hi, the columns x0 ..< x1 they span and how many there are.
struct ColorExtent {
  float maxAlpha = 0;
  std::size_t lo = 0;
  std::size_t hi = 0;
  int x0 = std::numeric_limits<int>::max();
  int x1 = 0;
  std::size_t count = 0;

  void add(std::size_t i, int x, float alpha) {
    if (alpha > maxAlpha) maxAlpha = alpha;
    if (i < lo) lo = i;
    hi = i + 1;
    if (x < x0) x0 = x;
    if (x >= x1) x1 = x + 1;
    ++count;
  }

  // The rectangle outside which the colour's planes hold only zeros.
  PlaneBounds bounds(int width) const {
    if (hi <= lo) return {};
    return {x0, int(lo / std::size_t(width)), x1, int((hi - 1) / std::size_t(width)) + 1};
  }
};

// The memory one outlining job holds while it waits and runs: its level plane
// and the work grids of the window round its pixels.
std::size_t outlineBytes(const PlaneBounds& b, int scale) {
  const std::size_t s = std::size_t(scale);
  const std::size_t bw = std::size_t(b.x1 - b.x0), bh = std::size_t(b.y1 - b.y0);
  const std::size_t w = bw * s + 16, h = bh * s + 16;
  return bw * bh * sizeof(float) + w * h * sizeof(float);
}

class Builder {
 public:
  Builder(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
          std::span<const float> alpha, bool hasRealAlpha, const CancelToken& cancel,
          const Parallelism& threads)
      : bitmap_(bitmap),
        options_(options),
        scale_(scale),
        width_(bitmap.width()),
        height_(bitmap.height()),
        alpha_(alpha),
        hasRealAlpha_(hasRealAlpha),
        cancel_(cancel),
        threads_(threads) {}

  std::vector<TracedLayer> run() {
    const std::span<const float> alpha = alpha_;
    const std::size_t n = bitmap_.pixelCount();
    if (alpha.size() != n) return {};
    const float maxAlpha = alpha.empty() ? 0.0f : *std::max_element(alpha.begin(), alpha.end());

    Quantization quantization = quantize(bitmap_.red(), bitmap_.green(), bitmap_.blue(), alpha,
                                         hasRealAlpha_, options_.colorCount.value_or(0), maxAlpha,
                                         !options_.colorCount, options_.pixelExact, cancel_);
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
    OutlineQueue queue(workerCount(), threads_.memoryBudget.value_or(kOutlineMemoryBudget),
                       threads_.startThread);
    std::vector<LayerItem> items;
    std::vector<std::size_t> results;  // each item's place among the queue's results
    const std::uint32_t* pixels = pixels_.as<std::uint32_t>();
    std::size_t start = 0;
    std::size_t lastColor = 0;
    for (std::size_t c = 0; c < palette_.size(); ++c)
      if (extents_[c].maxAlpha > 0) lastColor = c;
    for (std::size_t c = 0; c < palette_.size(); ++c) {
      const ColorExtent& extent = extents_[c];
      const std::span<const std::uint32_t> own(pixels + start, extent.count);
      start += extent.count;
      if (!(extent.maxAlpha > 0)) continue;
      if (cancel_.isCancelled()) return {};
      const PlaneBounds bounds = extent.bounds(width_);
      BoxPlane plane = zeroBoxPlane(bounds);
      for (const std::uint32_t p : own) plane.at(p, width_) = alpha[p];
      const std::vector<float> levels =
          hasRealAlpha_ ? opacityLevels(plane, own, alpha, width_, height_, maxLevels, budget,
                                        extent.maxAlpha, cancel_)
                        : std::vector<float>{extent.maxAlpha};
      if (cancel_.isCancelled()) return {};
      std::optional<std::vector<BoxLevel>> planes =
          levelPlanes(std::move(plane), own, alpha, width_, levels, cancel_);
      if (!planes) return {};
      if (c == lastColor) pixels_ = {};  // its memory can serve the outlining
      const Color3& color = palette_[c];
      for (std::size_t k = 0; k < planes->size() && k < levels.size(); ++k) {
        BoxLevel& level = (*planes)[k];
        if (level.solidCount < minSolid_) continue;
        items.push_back(LayerItem{
            RGB{color.r, color.g, color.b}, {}, level.coverageSum, double(levels[k] / 255.0f)});
        auto coverage = std::make_shared<BoxPlane>(std::move(level.coverage));
        results.push_back(queue.submit(
            [this, coverage]() mutable {
              std::vector<Contour> contours = outline(*coverage);
              coverage.reset();  // back to the store before the next job takes memory
              return contours;
            },
            outlineBytes(bounds, scale_)));
      }
    }
    std::vector<std::vector<Contour>> contours = queue.finish();
    if (cancel_.isCancelled()) return {};
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i].contours = std::move(contours[results[i]]);

    sortForPainting(items);
    std::vector<RGB> colors;
    colors.reserve(items.size());
    for (const LayerItem& item : items) colors.push_back(item.color);
    return makeLayers(layerIDs(colors), std::move(items));
  }

 private:
  unsigned workerCount() const {
    const std::size_t points = bitmap_.pixelCount() * std::size_t(scale_) * std::size_t(scale_);
    if (threads_.workers) return std::max(1u, *threads_.workers);
    if (points < kParallelGridPoints) return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  }

  // Every subject pixel joins its nearest palette colour (a one-colour
  // palette needs no choice); then the pixels are grouped by colour, each
  // group in ascending order.
  bool assignPixels(float maxAlpha) {
    const std::size_t n = bitmap_.pixelCount();
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const std::span<const float> alpha = alpha_;
    extents_.assign(palette_.size(), ColorExtent{0, n, n});
    if (palette_.size() == 1) {
      // The whole image is the colour's range; its planes can differ from
      // zero only where the foreground does.
      ColorExtent& only = extents_[0];
      for (std::size_t i = 0; i < n; ++i)
        if (alpha[i] > 0) only.add(i, int(i % std::size_t(width_)), alpha[i]);
      only.maxAlpha = maxAlpha;
      pixels_ = PlaneBuffer::of<std::uint32_t>(only.count);
      std::uint32_t* out = pixels_.as<std::uint32_t>();
      for (std::size_t i = 0; i < n; ++i)
        if (alpha[i] > 0) *out++ = std::uint32_t(i);
      return true;
    }
    if (palette_.size() <= 256) return assignAndGroup<std::uint8_t>();
    if (palette_.size() <= 65536) return assignAndGroup<std::uint16_t>();
    return assignAndGroup<std::uint32_t>();
  }

  template <class Index>
  bool assignAndGroup() {
    const std::size_t n = bitmap_.pixelCount();
    const std::span<const float> alpha = alpha_;
    const std::span<const float> red = bitmap_.red(), green = bitmap_.green(),
                                 blue = bitmap_.blue();
    PlaneBuffer assignment = PlaneBuffer::of<Index>(n);
    Index* nearest = assignment.as<Index>();
    const std::uint32_t count = std::uint32_t(palette_.size());
    // Neighbouring pixels are often the same colour: the answer for the
    // previous pixel stands for a pixel equal to it.
    Color3 previous{NAN, NAN, NAN};
    std::uint32_t previousBest = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (cancel_.isCancelledAt(i)) return false;
      if (!(alpha[i] > 0)) continue;
      const Color3 pixel{red[i], green[i], blue[i]};
      std::uint32_t best = previousBest;
      if (!(pixel.r == previous.r && pixel.g == previous.g && pixel.b == previous.b)) {
        best = 0;
        float bestDistance = squaredDistance(pixel, palette_[0]);
        for (std::uint32_t k = 1; k < count; ++k) {
          const float d = squaredDistance(pixel, palette_[k]);
          if (d < bestDistance) {
            bestDistance = d;
            best = k;
          }
        }
        previous = pixel;
        previousBest = best;
      }
      nearest[i] = Index(best);
      extents_[best].add(i, int(i % std::size_t(width_)), alpha[i]);
    }
    std::vector<std::size_t> next(palette_.size());
    std::size_t total = 0;
    for (std::size_t c = 0; c < palette_.size(); ++c) {
      next[c] = total;
      total += extents_[c].count;
    }
    pixels_ = PlaneBuffer::of<std::uint32_t>(total);
    std::uint32_t* out = pixels_.as<std::uint32_t>();
    for (std::size_t i = 0; i < n; ++i)
      if (alpha[i] > 0) out[next[nearest[i]]++] = std::uint32_t(i);
    return true;
  }

  // The outlines of one level plane.
  std::vector<Contour> outline(const BoxPlane& plane) const {
    if (pixelExact_)
      return Tracer::pixelContours(plane, width_, height_, options_.threshold, options_.minArea,
                                   cancel_);
    const std::vector<PointLoop> loops = extractContours(
        plane, width_, height_, scale_, options_.threshold, options_.minArea, cancel_);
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
  const std::span<const float> alpha_;
  const bool hasRealAlpha_;
  const CancelToken& cancel_;
  const Parallelism threads_;
  std::vector<Color3> palette_;
  std::vector<ColorExtent> extents_;
  PlaneBuffer pixels_;  // subject pixel indices, grouped by colour
  std::size_t minSolid_ = 4;
  bool pixelExact_ = false;
};

}  // namespace

std::vector<TracedLayer> layers(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
                                const CancelToken& cancel, ForegroundAlpha* foreground) {
  return layers(bitmap, options, scale, Parallelism{}, cancel, foreground);
}

std::vector<TracedLayer> layers(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
                                const Parallelism& threads, const CancelToken& cancel,
                                ForegroundAlpha* foreground) {
  const PlaneBuffer::Session session;
  std::optional<ForegroundPlane> alpha = foregroundPlane(bitmap, cancel);
  if (!alpha) return {};
  std::vector<TracedLayer> result =
      Builder(bitmap, options, scale, alpha->alpha(bitmap), alpha->hasRealAlpha(), cancel, threads)
          .run();
  if (foreground) *foreground = std::move(*alpha).release(bitmap);
  return result;
}

}  // namespace sketchloom::ColorLayers
