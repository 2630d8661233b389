#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "BoxPlane.h"
#include "ContourGrid.h"
#include "ForegroundPlane.h"
#include "OutlineQueue.h"
#include "PixelOutlines.h"
#include "PlaneBuffer.h"
#include "PlaneMemory.h"
#include "WorkerPool.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/NearestColor.h"
#include "sketchloom/OpacityLevels.h"
#include "sketchloom/PixelContours.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::ColorLayers {

namespace {

// Planes and work grids of layers being outlined at the same time may hold
// this much memory beyond the trace's own planes.
constexpr std::size_t kOutlineMemoryBudget = std::size_t(160) << 20;

// A pixel-exact level is outlined in one pass over its mask, a byte a pixel:
// this lets three masks of a 3000-pixel image (more box area than 96 MB of
// float planes did) run side by side; a fourth gains little and would add
// its whole mask to the trace's peak.
constexpr std::size_t kPixelExactMemoryBudget = std::size_t(32) << 20;

// Below this many work-grid points (an image of up to about 362 × 362 at
// scale 2) a trace runs on the caller's thread: a 256-pixel logo traces in a
// few milliseconds, and starting workers and handing every colour's passes
// to them cost more than they save, most of all for the many small layers of
// a pixel-exact trace.
constexpr std::size_t kParallelGridPoints = std::size_t(1) << 19;

// From this many pixels on (2048 × 2048), a trace first gives the heap's
// freed memory back: its planes are large enough to peak above what an
// earlier image left, and its own first touches cost little beside its
// work. Smaller images keep the warm memory a batch of them reuses.
constexpr std::size_t kTrimPixels = std::size_t(1) << 22;

// A colour's pixels counted for its alpha histogram in one piece of work.
constexpr std::size_t kHistogramRun = std::size_t(1) << 16;

// Values compared side by side when finding the largest alpha.
constexpr std::size_t kLanes = 4;  // one SSE register: wider vectors spill without AVX
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
using LaneMask = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// Cancellation is polled at pixel indices that are multiples of this.
constexpr std::size_t kPollStride = 4096;

// Loop points fitted in one piece of work on one thread.
constexpr std::size_t kFitPoints = 4096;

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

  // Adds `count` pixels of one row, the first at index i and column x, the
  // last at index i + (xLast − x), the largest alpha among them `alpha`: the
  // same extent as adding them one by one, since only its ends, count and
  // largest alpha (all above 0, so no signed zero or NaN to order) change.
  void addRun(std::size_t i, int x, int xLast, std::size_t count, float alpha) {
    if (alpha > maxAlpha) maxAlpha = alpha;
    if (i < lo) lo = i;
    hi = i + std::size_t(xLast - x) + 1;
    if (x < x0) x0 = x;
    if (xLast >= x1) x1 = xLast + 1;
    this->count += count;
  }

  // Takes in the pixels of `later`, all of which come after this one's.
  void join(const ColorExtent& later) {
    if (later.count == 0) return;
    if (later.maxAlpha > maxAlpha) maxAlpha = later.maxAlpha;
    if (later.lo < lo) lo = later.lo;
    hi = later.hi;
    if (later.x0 < x0) x0 = later.x0;
    if (later.x1 > x1) x1 = later.x1;
    count += later.count;
  }

  // The rectangle outside which the colour's planes hold only zeros.
  PlaneBounds bounds(int width) const {
    if (hi <= lo) return {};
    return {x0, int(lo / std::size_t(width)), x1, int((hi - 1) / std::size_t(width)) + 1};
  }
};

// The memory one colour's job holds while it waits and runs: its level
// planes (the colour plane becomes them) and the bands of the work grid of
// the window round its pixels.
std::size_t colorBytes(const PlaneBounds& b, std::size_t levels, int scale) {
  const std::size_t s = std::size_t(scale);
  const std::size_t bw = std::size_t(b.x1 - b.x0), bh = std::size_t(b.y1 - b.y0);
  const std::size_t w = bw * s + 16, h = bh * s + 16;
  // The work grid is made in bands; those in flight hold about a quarter of
  // it at a time.
  return bw * bh * sizeof(float) * std::max<std::size_t>(levels, 1) + w * h * sizeof(float) / 4;
}

// The bytes of `levels` pixel masks over a colour's box.
std::size_t maskBytes(const PlaneBounds& b, std::size_t levels) {
  return (std::size_t(b.x1 - b.x0) + 2) * (std::size_t(b.y1 - b.y0) + 2) *
         std::max<std::size_t>(levels, 1);
}

// One level of a colour once split and outlined.
struct LevelShare {
  float coverageSum = 0;
  std::size_t solidCount = 0;
  std::vector<Contour> contours;
  bool cancelled = false;  // its own job's: the levels of a colour run apart
};

// One colour's levels and what its job made of them.
struct ColorOutcome {
  std::size_t color = 0;
  std::vector<float> levels;
  std::vector<LevelShare> shares;
  bool cancelled = false;
};

// The trace's workers: none below kParallelGridPoints work-grid points,
// unless the caller chose their number.
unsigned workerCount(const ImageBitmap& bitmap, int scale, const Parallelism& threads) {
  const std::size_t points = bitmap.pixelCount() * std::size_t(scale) * std::size_t(scale);
  if (threads.workers) return std::max(1u, *threads.workers);
  if (points < kParallelGridPoints) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

class Builder {
 public:
  Builder(const ImageBitmap& bitmap, const TraceOptions& options, int scale,
          std::span<const float> alpha, bool hasRealAlpha, const CancelToken& cancel,
          const Parallelism& threads, WorkerPool& pool)
      : bitmap_(bitmap),
        options_(options),
        scale_(scale),
        width_(bitmap.width()),
        height_(bitmap.height()),
        alpha_(alpha),
        hasRealAlpha_(hasRealAlpha),
        cancel_(cancel),
        threads_(threads),
        pool_(pool) {}

  std::vector<TracedLayer> run() {
    const std::span<const float> alpha = alpha_;
    const std::size_t n = bitmap_.pixelCount();
    if (alpha.size() != n) return {};
    const float maxAlpha = largestAlpha();

    Quantization quantization =
        quantize(bitmap_.red(), bitmap_.green(), bitmap_.blue(), alpha, hasRealAlpha_,
                 options_.colorCount.value_or(0), maxAlpha, !options_.colorCount,
                 options_.pixelExact, cancel_, &pool_);
    if (cancel_.isCancelled() || quantization.palette.empty()) return {};
    palette_ = std::move(quantization.palette);
    if (!assignPixels(maxAlpha)) return {};

    const bool single = palette_.size() == 1;
    const int maxLevels = single ? 8 : 4;
    minSolid_ = (single || quantization.exactColors) ? 1 : 4;
    int budget = n > 8'000'000 ? 0 : int(8'000'000 / std::max<std::size_t>(n, 1));

    // Levels are found colour by colour, in palette order, since the colours
    // share the halo budget; splitting a colour among its levels and
    // outlining them is independent of the other colours and runs on the
    // workers. A one-colour image splits on this thread, so that its pixel
    // list can go before the outlining takes memory.
    // The outcomes outlive the queue, whose end waits for every job.
    std::vector<ColorOutcome> outcomes;
    outcomes.reserve(palette_.size());  // the jobs hold pointers into it
    pixelExact_ = options_.pixelExact || n == 1;
    OutlineQueue queue(pool_, threads_.memoryBudget.value_or(pixelExact_ ? kPixelExactMemoryBudget
                                                                         : kOutlineMemoryBudget));
    const std::uint32_t* pixels = pixels_.as<std::uint32_t>();
    std::vector<AlphaHistogram> histograms;
    if (hasRealAlpha_ && !alphaHistograms(histograms)) return {};
    // With workers, each level of a colour is split off and outlined in a job
    // of its own, which makes its plane only once it runs: a colour's levels
    // and the next colours' are outlined side by side, and no job waits
    // holding a plane.
    const bool byLevel = pool_.parallel() && !single;
    // The pixel-exact outlines only ask which pixels reach the threshold: a
    // level is kept as a byte a pixel rather than as its plane. Zeros are
    // inside at a threshold of 0 or below; those outlines need the planes.
    const float inside = contour::planeLevel(options_.threshold);
    masks_ = pixelExact_ && inside > 0;
    std::size_t start = 0;
    for (std::size_t c = 0; c < palette_.size(); ++c) {
      const ColorExtent& extent = extents_[c];
      const std::span<const std::uint32_t> own(pixels + start, extent.count);
      start += extent.count;
      if (!(extent.maxAlpha > 0)) continue;
      if (cancel_.isCancelled()) return {};
      const PlaneBounds bounds = extent.bounds(width_);
      std::vector<float> levels = hasRealAlpha_
                                      ? opacityLevels(histograms[c], own, alpha, width_, height_,
                                                      maxLevels, budget, extent.maxAlpha, cancel_)
                                      : std::vector<float>{extent.maxAlpha};
      if (cancel_.isCancelled()) return {};
      outcomes.push_back(ColorOutcome{c, std::move(levels), {}, false});
      ColorOutcome* outcome = &outcomes.back();
      if (byLevel) {
        outcome->shares.resize(outcome->levels.size());
        for (std::size_t k = 0; k < outcome->levels.size(); ++k)
          queue.submit(
              [this, outcome, own, bounds, k, inside] {
                if (masks_)
                  outlineMaskLevel(*outcome, own, bounds, k, inside);
                else
                  outlineLevel(*outcome, own, bounds, k);
              },
              masks_ ? maskBytes(bounds, 1) : colorBytes(bounds, 1, scale_));
        continue;
      }
      if (masks_) {
        const std::size_t bytes = maskBytes(bounds, outcome->levels.size());
        queue.waitForRoom(bytes);
        std::optional<std::vector<MaskLevel>> levelSet =
            levelMasks(bounds, own, alpha, width_, outcome->levels, inside, cancel_);
        if (!levelSet) return {};
        auto shared = std::make_shared<std::vector<MaskLevel>>(std::move(*levelSet));
        if (single) {
          pixels_ = {};  // its memory can serve the outlining
          queue.submit([this, outcome, shared]() mutable { outlineColor(*outcome, *shared); },
                       bytes);
        } else {
          queue.submit(
              [this, outcome, shared, own]() mutable { outlineColor(*outcome, *shared, own); },
              bytes);
        }
        continue;
      }
      const std::size_t bytes = colorBytes(bounds, outcome->levels.size(), scale_);
      if (single && pool_.parallel()) {
        // Each level is made in bands of rows on the threads, straight from
        // the pixels: no colour plane is held beside the levels.
        if (pixelExact_) queue.waitForRoom(bytes);
        auto planes = std::make_shared<std::vector<BoxLevel>>();
        for (std::size_t k = 0; k < outcome->levels.size(); ++k) {
          std::optional<BoxLevel> level =
              levelPlane(bounds, own, alpha, width_, outcome->levels, k, cancel_, &pool_);
          if (!level) return {};
          planes->push_back(std::move(*level));
        }
        pixels_ = {};  // its memory can serve the outlining
        queue.submit([this, outcome, planes]() mutable { outlineColor(*outcome, *planes); }, bytes);
        continue;
      }
      // A pixel-exact colour's plane is its largest memory: it is made only
      // once the jobs in flight leave room for it.
      if (pixelExact_) queue.waitForRoom(colorBytes(bounds, 1, scale_));
      auto plane = std::make_shared<BoxPlane>(colorPlane(bounds, own));
      if (single) {
        std::optional<std::vector<BoxLevel>> planes =
            levelPlanes(std::move(*plane), own, alpha, width_, outcome->levels, cancel_);
        if (!planes) return {};
        plane.reset();
        pixels_ = {};  // its memory can serve the outlining
        auto shared = std::make_shared<std::vector<BoxLevel>>(std::move(*planes));
        queue.submit([this, outcome, shared]() mutable { outlineColor(*outcome, *shared); }, bytes);
      } else {
        queue.submit(
            [this, outcome, plane, own]() mutable {
              std::optional<std::vector<BoxLevel>> planes =
                  levelPlanes(std::move(*plane), own, alpha_, width_, outcome->levels, cancel_);
              plane.reset();
              if (!planes) {
                outcome->cancelled = true;
                return;
              }
              outlineColor(*outcome, *planes, own);
            },
            bytes);
      }
    }
    queue.finish();
    if (cancel_.isCancelled()) return {};
    std::vector<LayerItem> items;
    for (ColorOutcome& outcome : outcomes) {
      if (outcome.cancelled) return {};
      const Color3& color = palette_[outcome.color];
      for (std::size_t k = 0; k < outcome.shares.size(); ++k) {
        LevelShare& share = outcome.shares[k];
        if (share.cancelled) return {};
        if (share.solidCount < minSolid_) continue;
        items.push_back(LayerItem{RGB{color.r, color.g, color.b}, std::move(share.contours),
                                  share.coverageSum, double(outcome.levels[k] / 255.0f)});
      }
    }

    sortForPainting(items);
    std::vector<RGB> colors;
    colors.reserve(items.size());
    for (const LayerItem& item : items) colors.push_back(item.color);
    return makeLayers(layerIDs(colors), std::move(items));
  }

 private:
  // The image's rows in bands, each band's pixel indices first ..< last.
  std::vector<RowBand> imageBands() const { return pool_.bands(height_, width_); }

  // The largest foreground alpha, as std::max_element finds it.
  float largestAlpha() {
    const std::span<const float> alpha = alpha_;
    if (alpha.empty()) return 0;
    const std::vector<RowBand> bands = imageBands();
    if (bands.size() == 1) return largestOf(alpha);
    std::vector<float> largest(bands.size(), 0.0f);
    std::atomic<bool> unordered = false;
    pool_.forEach(bands.size(), [&](std::size_t b) {
      const float* p = alpha.data() + std::size_t(bands[b].first) * std::size_t(width_);
      const float* end = alpha.data() + std::size_t(bands[b].last) * std::size_t(width_);
      float m = *p;
      bool nan = false;
      for (; p < end; ++p) {
        m = m < *p ? *p : m;
        nan |= std::isnan(*p);
      }
      largest[b] = m;
      if (nan) unordered = true;
    });
    // Only without NaNs does the largest of the bands' largest equal one
    // pass's answer.
    if (unordered) return *std::max_element(alpha.begin(), alpha.end());
    float m = largest[0];
    for (const float v : largest) m = m < v ? v : m;
    return m;
  }

  // std::max_element's answer, four values side by side: without NaNs the
  // largest is one value whatever the order it is found in, except among
  // zeros of both signs, where the first one counts; those, and NaNs, take
  // the plain pass.
  static float largestOf(std::span<const float> alpha) {
    const std::size_t n = alpha.size();
    const float* const p = alpha.data();
    float m = p[0];
    bool unordered = false;
    std::size_t i = 0;
    if (n >= kLanes) {
      // Selections spelt as masks: the plain instruction set has no blend.
      Lanes lanes;
      LaneMask nan{};
      std::memcpy(&lanes, p, sizeof lanes);
      for (i = kLanes; i + kLanes <= n; i += kLanes) {
        Lanes v;
        std::memcpy(&v, p + i, sizeof v);
        const LaneMask larger = lanes < v;
        lanes = Lanes((LaneMask(v) & larger) | (LaneMask(lanes) & ~larger));
        nan |= v != v;
      }
      for (std::size_t l = 0; l < kLanes; ++l) {
        m = m < lanes[l] ? lanes[l] : m;
        unordered |= nan[l] != 0 || lanes[l] != lanes[l];
      }
    }
    for (; i < n; ++i) {
      m = m < p[i] ? p[i] : m;
      unordered |= p[i] != p[i];
    }
    if (unordered || m == 0) return *std::max_element(alpha.begin(), alpha.end());
    return m;
  }

  // The colour's plane over its box: its pixels' alpha, 0 elsewhere.
  BoxPlane colorPlane(const PlaneBounds& bounds, std::span<const std::uint32_t> own) {
    const std::span<const float> alpha = alpha_;
    if (palette_.size() == 1) {
      // Every subject pixel is the colour's: the box is the alpha where it
      // is above 0.
      BoxPlane plane{bounds, PlaneBuffer::uninitialized(std::size_t(bounds.x1 - bounds.x0) *
                                                        std::size_t(bounds.y1 - bounds.y0))};
      const std::int64_t bw = plane.boxWidth();
      pool_.forEachBand(plane.boxHeight(), bw, [&](const RowBand& band) {
        for (std::int64_t y = band.first; y < band.last; ++y) {
          const float* in = alpha.data() + std::size_t(bounds.y0 + y) * std::size_t(width_) +
                            std::size_t(bounds.x0);
          float* out = plane.values.data() + y * bw;
          for (std::int64_t x = 0; x < bw; ++x) out[x] = in[x] > 0 ? in[x] : 0.0f;
        }
      });
      return plane;
    }
    // Each band of the box's rows is zeroed and takes its share of the
    // colour's pixels (ascending, so a band's share is one run of them).
    BoxPlane plane{bounds, PlaneBuffer::uninitialized(std::size_t(bounds.x1 - bounds.x0) *
                                                      std::size_t(bounds.y1 - bounds.y0))};
    const std::int64_t bw = plane.boxWidth();
    pool_.forEachBand(plane.boxHeight(), bw, [&](const RowBand& band) {
      std::fill(plane.values.data() + band.first * bw, plane.values.data() + band.last * bw, 0.0f);
      const auto rowStart = [&](std::int64_t y) {
        return std::uint32_t(std::size_t(bounds.y0 + y) * std::size_t(width_));
      };
      const auto first = std::lower_bound(own.begin(), own.end(), rowStart(band.first));
      const auto last = band.last == plane.boxHeight()
                            ? own.end()
                            : std::lower_bound(first, own.end(), rowStart(band.last));
      for (auto p = first; p != last; ++p) plane.at(*p, width_) = alpha[*p];
    });
    return plane;
  }

  // Every subject pixel joins its nearest palette colour (a one-colour
  // palette needs no choice); then the pixels are grouped by colour, each
  // group in ascending order. Bands of rows find their pixels' colours and
  // extents and write their share of each group at its place, so the groups
  // come out as one pass over the image would make them.
  bool assignPixels(float maxAlpha) {
    const std::size_t n = bitmap_.pixelCount();
    if (n > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const std::span<const float> alpha = alpha_;
    extents_.assign(palette_.size(), ColorExtent{0, n, n});
    if (palette_.size() == 1) {
      // The whole image is the colour's range; its planes can differ from
      // zero only where the foreground does.
      const std::vector<RowBand> bands = imageBands();
      std::vector<ColorExtent> parts(bands.size(), ColorExtent{0, n, n});
      const std::size_t w = std::size_t(width_);
      pool_.forEach(bands.size(), [&](std::size_t b) {
        ColorExtent& part = parts[b];
        for (std::int64_t y = bands[b].first; y < bands[b].last; ++y)
          for (std::size_t x = 0, i = std::size_t(y) * w; x < w; ++x, ++i)
            if (alpha[i] > 0) part.add(i, int(x), alpha[i]);
      });
      ColorExtent& only = extents_[0];
      std::vector<std::size_t> next(bands.size());
      for (std::size_t b = 0; b < bands.size(); ++b) {
        next[b] = only.count;
        only.join(parts[b]);
      }
      only.maxAlpha = maxAlpha;
      pixels_ = PlaneBuffer::of<std::uint32_t>(only.count);
      std::uint32_t* out = pixels_.as<std::uint32_t>();
      pool_.forEach(bands.size(), [&](std::size_t b) {
        std::uint32_t* to = out + next[b];
        const std::size_t last = std::size_t(bands[b].last) * w;
        for (std::size_t i = std::size_t(bands[b].first) * w; i < last; ++i)
          if (alpha[i] > 0) *to++ = std::uint32_t(i);
      });
      return true;
    }
    if (palette_.size() <= 256) return assignAndGroup<std::uint8_t>();
    if (palette_.size() <= 65536) return assignAndGroup<std::uint16_t>();
    return assignAndGroup<std::uint32_t>();
  }

  template <class Index>
  bool assignAndGroup() {
    const std::size_t n = bitmap_.pixelCount();
    const std::size_t w = std::size_t(width_);
    const std::size_t colors = palette_.size();
    PlaneBuffer assignment = PlaneBuffer::of<Index>(n);
    Index* const nearest = assignment.as<Index>();
    const std::vector<RowBand> bands = imageBands();
    // Each band's extents of every colour, band after band.
    std::vector<ColorExtent> parts(bands.size() * colors, ColorExtent{0, n, n});
    std::atomic<bool> stopped = false;
    const auto assignBand = [&](std::size_t b) {
      if (!assignRows(bands[b], nearest, parts.data() + b * colors)) stopped = true;
    };
    // One band, as on the caller's thread, is called directly.
    if (bands.size() == 1)
      assignBand(0);
    else
      pool_.forEach(bands.size(), assignBand);
    if (stopped) return false;
    // Each band's share of each group starts after the earlier bands' share.
    std::vector<std::size_t> next(bands.size() * colors);
    std::size_t total = 0;
    for (std::size_t c = 0; c < colors; ++c) {
      for (std::size_t b = 0; b < bands.size(); ++b) {
        const ColorExtent& part = parts[b * colors + c];
        next[b * colors + c] = total;
        total += part.count;
        extents_[c].join(part);
      }
    }
    pixels_ = PlaneBuffer::of<std::uint32_t>(total);
    std::uint32_t* const out = pixels_.as<std::uint32_t>();
    const float* const alpha = alpha_.data();
    const auto groupBand = [&](std::size_t b) {
      std::size_t* const at = next.data() + b * colors;
      const std::size_t last = std::size_t(bands[b].last) * w;
      for (std::size_t i = std::size_t(bands[b].first) * w; i < last; ++i)
        if (alpha[i] > 0) out[at[nearest[i]]++] = std::uint32_t(i);
    };
    if (bands.size() == 1)
      groupBand(0);
    else
      pool_.forEach(bands.size(), groupBand);
    return true;
  }

  // Assigns the subject pixels of a band of rows to their nearest palette
  // colours and adds them to the band's `extents`; false when cancelled.
  template <class Index>
  bool assignRows(const RowBand& band, Index* const out, ColorExtent* const extents) {
    // Plain locals: the byte stores below may alias anything reached
    // through a reference, which would have it loaded again every pixel.
    const float* const a = alpha_.data();
    const float* const r = bitmap_.red().data();
    const float* const g = bitmap_.green().data();
    const float* const bl = bitmap_.blue().data();
    const std::size_t w = std::size_t(width_);
    const CancelToken& cancel = cancel_;
    // Neighbouring pixels are often the same colour: the answer for the
    // previous pixel stands for a pixel equal to it.
    Color3 previous{NAN, NAN, NAN};
    std::uint32_t previousBest = 0;
    NearestColorCache cache(palette_, std::size_t(band.last - band.first) * w);
    for (std::int64_t y = band.first; y < band.last; ++y) {
      const std::size_t rowStart = std::size_t(y) * w;
      // The row's pixels of one colour, gaps allowed, go into its extent at
      // once.
      std::uint32_t runColor = 0;
      int runFirst = -1, runLast = 0;
      std::size_t runCount = 0;
      float runMax = 0;
      for (std::size_t x = 0; x < w;) {
        // Cancellation is polled at every pixel index that is a multiple of
        // kPollStride, before that pixel; the pixels up to the next such
        // index need no test.
        if (cancel.isCancelledAt(rowStart + x)) return false;
        const std::size_t stop =
            std::min(w, x + kPollStride - ((rowStart + x) & (kPollStride - 1)));
        for (; x < stop; ++x) {
          const std::size_t i = rowStart + x;
          const float value = a[i];
          if (!(value > 0)) continue;
          const Color3 pixel{r[i], g[i], bl[i]};
          if (!(pixel.r == previous.r && pixel.g == previous.g && pixel.b == previous.b)) {
            previousBest = cache.nearest(pixel);
            previous = pixel;
          }
          out[i] = Index(previousBest);
          if (previousBest != runColor || runFirst < 0) {
            if (runFirst >= 0)
              extents[runColor].addRun(rowStart + std::size_t(runFirst), runFirst, runLast,
                                       runCount, runMax);
            runColor = previousBest;
            runFirst = int(x);
            runCount = 0;
            runMax = value;
          }
          runLast = int(x);
          ++runCount;
          runMax = value > runMax ? value : runMax;
        }
      }
      if (runFirst >= 0)
        extents[runColor].addRun(rowStart + std::size_t(runFirst), runFirst, runLast, runCount,
                                 runMax);
    }
    return true;
  }

  // The alpha histogram of each palette colour's pixels, in runs of them on
  // the threads; false when cancelled.
  bool alphaHistograms(std::vector<AlphaHistogram>& histograms) {
    struct Run {
      std::size_t color, first, last;
    };
    // One run a colour without workers; else runs small enough to share.
    const std::size_t most =
        pool_.parallel() ? kHistogramRun : std::numeric_limits<std::size_t>::max();
    std::vector<Run> runs;
    std::size_t start = 0;
    for (std::size_t c = 0; c < palette_.size(); ++c) {
      const std::size_t end = start + extents_[c].count;
      for (std::size_t first = start; first < end; first += std::min(most, end - first))
        runs.push_back({c, first, first + std::min(most, end - first)});
      start = end;
    }
    const std::uint32_t* pixels = pixels_.as<std::uint32_t>();
    std::vector<AlphaHistogram> parts(runs.size());
    std::atomic<bool> stopped = false;
    pool_.forEach(runs.size(), [&](std::size_t r) {
      if (cancel_.isCancelled()) {
        stopped = true;
        return;
      }
      parts[r] = alphaHistogram({pixels + runs[r].first, runs[r].last - runs[r].first}, alpha_);
    });
    if (stopped) return false;
    histograms.assign(palette_.size(), AlphaHistogram{});
    for (std::size_t r = 0; r < runs.size(); ++r) histograms[runs[r].color].join(parts[r]);
    return true;
  }

  // Splits level k off a colour and outlines it when it has enough solid
  // pixels.
  void outlineLevel(ColorOutcome& outcome, std::span<const std::uint32_t> own,
                    const PlaneBounds& bounds, std::size_t k) {
    outlineShare(outcome, k, own,
                 levelPlane(bounds, own, alpha_, width_, outcome.levels, k, cancel_, &pool_));
  }

  // outlineLevel for a pixel-exact level kept as its mask.
  void outlineMaskLevel(ColorOutcome& outcome, std::span<const std::uint32_t> own,
                        const PlaneBounds& bounds, std::size_t k, float inside) {
    outlineShare(outcome, k, own,
                 levelMask(bounds, own, alpha_, width_, outcome.levels, k, inside, cancel_));
  }

  // Records level k's share of its colour (cancelled when the level is
  // missing) and outlines the level when it has enough solid pixels.
  template <class Level>
  void outlineShare(ColorOutcome& outcome, std::size_t k, std::span<const std::uint32_t> own,
                    std::optional<Level> level) {
    LevelShare& share = outcome.shares[k];
    if (!level) {
      share.cancelled = true;
      return;
    }
    share.coverageSum = level->coverageSum;
    share.solidCount = level->solidCount;
    if (share.solidCount >= minSolid_) share.contours = outline(*level, own);
  }

  // Outlines the levels of one colour that have enough solid pixels, side by
  // side on the idle threads.
  // `own`: the colour's pixels, when they are still at hand.
  template <class Level>
  void outlineColor(ColorOutcome& outcome, std::vector<Level>& planes,
                    std::optional<std::span<const std::uint32_t>> own = std::nullopt) {
    const std::size_t count = std::min(planes.size(), outcome.levels.size());
    outcome.shares.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
      LevelShare& share = outcome.shares[k];
      share.coverageSum = planes[k].coverageSum;
      share.solidCount = planes[k].solidCount;
    }
    std::vector<std::size_t> outlined;
    for (std::size_t k = 0; k < count; ++k)
      if (outcome.shares[k].solidCount >= minSolid_) outlined.push_back(k);
    pool_.forEach(outlined.size(), [&](std::size_t i) {
      const std::size_t k = outlined[i];
      outcome.shares[k].contours = outline(planes[k], own);
    });
  }

  std::vector<Contour> outline(BoxLevel& level, std::optional<std::span<const std::uint32_t>> own) {
    std::vector<Contour> contours = outline(level.coverage, own);
    level.coverage = {};  // back to the store before another level takes memory
    return contours;
  }

  std::vector<Contour> outline(MaskLevel& level,
                               std::optional<std::span<const std::uint32_t>> own) {
    return Tracer::pixelContours(std::move(level.mask), own, width_, options_.minArea, cancel_);
  }

  // The outlines of one level plane; `own`, when given, holds every pixel
  // where it can be other than 0.
  std::vector<Contour> outline(const BoxPlane& plane,
                               std::optional<std::span<const std::uint32_t>> own) {
    if (pixelExact_) {
      // A colour's pixels are often a small part of its box.
      if (own)
        return Tracer::pixelContours(plane, *own, width_, height_, options_.threshold,
                                     options_.minArea, cancel_);
      return Tracer::pixelContours(plane, width_, height_, options_.threshold, options_.minArea,
                                   cancel_);
    }
    const std::vector<PointLoop> loops = extractContours(
        plane, width_, height_, scale_, options_.threshold, options_.minArea, cancel_, &pool_);
    const CurveFitter fitter{options_.tolerance, options_.cornerAngle, 1.0 / scale_};
    // Loops are fitted each on its own, in runs of about kFitPoints points
    // shared among the threads; a cancelled trace is dropped whole by the
    // builder's last check.
    std::vector<std::size_t> runEnds;
    std::size_t points = 0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      points += loops[i].size();
      if (points >= kFitPoints || i + 1 == loops.size()) {
        runEnds.push_back(i + 1);
        points = 0;
      }
    }
    std::vector<Contour> contours(loops.size());
    pool_.forEach(runEnds.size(), [&](std::size_t run) {
      for (std::size_t i = run == 0 ? 0 : runEnds[run - 1]; i < runEnds[run]; ++i) {
        if (cancel_.isCancelled()) return;
        contours[i] = fitter.fit(loops[i], cancel_);
      }
    });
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
  WorkerPool& pool_;
  std::vector<Color3> palette_;
  std::vector<ColorExtent> extents_;
  PlaneBuffer pixels_;  // subject pixel indices, grouped by colour
  std::size_t minSolid_ = 4;
  bool pixelExact_ = false;
  bool masks_ = false;  // pixel-exact levels kept as masks of their inside pixels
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
  if (bitmap.pixelCount() >= kTrimPixels) returnFreedMemory();
  WorkerPool pool(workerCount(bitmap, scale, threads), threads.startThread, threads.bandRows);
  std::optional<ForegroundPlane> alpha = foregroundPlane(bitmap, cancel, &pool);
  if (!alpha) return {};
  std::vector<TracedLayer> result = Builder(bitmap, options, scale, alpha->alpha(bitmap),
                                            alpha->hasRealAlpha(), cancel, threads, pool)
                                        .run();
  if (foreground) *foreground = std::move(*alpha).release(bitmap);
  return result;
}

}  // namespace sketchloom::ColorLayers
