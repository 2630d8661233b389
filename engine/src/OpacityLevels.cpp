#include "sketchloom/OpacityLevels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "BoxPlane.h"
#include "PlaneMemory.h"
#include "WorkerPool.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr int kBins = AlphaHistogram::kBins;
constexpr float kBinWidth = 16;
constexpr std::size_t kManyBinned = 800;
constexpr std::size_t kFewFaint = 16;
constexpr std::size_t kManyFaint = 32;
constexpr std::size_t kMinHaloInterior = 16;

using Histogram = AlphaHistogram;

bool isFaint(float v) { return v > 0 && v < kBinWidth; }

// The least count of a bin worth a level, and of faint pixels worth a halo:
// 2 % of the binned pixels once there are many, else 16.
std::size_t leastCount(std::size_t binnedCount) {
  return binnedCount >= kManyBinned ? binnedCount / 50 : kFewFaint;
}

// Counts the interior faint pixels: faint, with four faint neighbours. Only
// rows that meet the colour's range can hold one, since the plane is 0
// outside it. Absent when cancelled.
std::optional<std::size_t> interiorFaintPixels(std::span<const float> plane, std::size_t width,
                                               std::size_t height, PixelRange range,
                                               const CancelToken& cancel) {
  if (range.hi <= range.lo) return 0;
  const std::size_t firstRow = std::max<std::size_t>(1, range.lo / width);
  const std::size_t lastRow = std::min(height - 2, (range.hi - 1) / width);
  std::size_t interior = 0;
  for (std::size_t y = firstRow; y <= lastRow; ++y) {
    if (cancel.isCancelled()) return std::nullopt;
    const std::size_t row = y * width;
    for (std::size_t x = 1; x + 1 < width; ++x) {
      const std::size_t i = row + x;
      if (isFaint(plane[i]) && isFaint(plane[i - 1]) && isFaint(plane[i + 1]) &&
          isFaint(plane[i - width]) && isFaint(plane[i + width]))
        ++interior;
    }
  }
  return interior;
}

}  // namespace

namespace {

// The levels the histogram asks for, highest first, with the faint halo level
// when `interiorFaint` (absent when cancelled) finds enough faint pixels
// inside the faint area.
template <class InteriorFaint>
std::vector<float> chooseLevels(const Histogram& h, int maxLevels, int& budget, float maxAlpha,
                                bool haloPossible, InteriorFaint interiorFaint) {
  // Well-populated bins, most populous first; at equal counts the more opaque.
  const std::size_t minBin = leastCount(h.binnedCount);
  // Sixteen bins at most, sorted in place: an insertion sort keeps bins of
  // equal count in their order, as a stable sort does, and a small trace of
  // many colours allocates nothing for it.
  std::array<int, kBins> candidates{};
  std::size_t candidateCount = 0;
  for (int bin = kBins - 1; bin >= 0; --bin)
    if (h.count[bin] >= minBin) candidates[candidateCount++] = bin;
  for (std::size_t i = 1; i < candidateCount; ++i) {
    const int bin = candidates[i];
    std::size_t j = i;
    for (; j > 0 && h.count[bin] > h.count[candidates[j - 1]]; --j)
      candidates[j] = candidates[j - 1];
    candidates[j] = bin;
  }

  const float separation = maxLevels >= 5 ? 24 : 48;
  std::vector<float> levels;
  for (std::size_t k = 0; k < candidateCount; ++k) {
    const int bin = candidates[k];
    if (levels.size() >= std::size_t(std::max(maxLevels, 0))) break;
    const float m = h.maximum[bin];
    const bool distinct = std::all_of(levels.begin(), levels.end(),
                                      [&](float l) { return std::abs(m - l) >= separation; });
    if (distinct) levels.push_back(m);
  }
  // A colour with one level keeps its largest alpha rather than its bin's.
  if (levels.size() < 2) levels.assign(1, maxAlpha);

  const bool haloCandidate =
      budget > 0 && h.faintCount >= leastCount(h.binnedCount) && h.faintMax > 0 &&
      std::all_of(levels.begin(), levels.end(), [&](float l) { return l > 2 * h.faintMax; }) &&
      haloPossible;
  if (haloCandidate) {
    const std::optional<std::size_t> interior = interiorFaint();
    if (interior) {
      const std::size_t needed = h.faintCount < kManyFaint ? kMinHaloInterior : h.faintCount / 2;
      if (*interior >= needed) {
        levels.push_back(h.faintMax);
        --budget;
      }
    }
  }
  std::sort(levels.begin(), levels.end(), std::greater<float>());
  return levels;
}

// The level a pixel's alpha is drawn at: the nearest one, the first of equals.
std::size_t nearestLevel(float v, std::span<const float> levels) {
  std::size_t nearest = 0;
  float nearestDistance = std::abs(v - levels[0]);
  for (std::size_t k = 1; k < levels.size(); ++k) {
    const float d = std::abs(v - levels[k]);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = k;
    }
  }
  return nearest;
}

// Hands visit(pixel, level, coverage) the pixels [begin, end) of `pixels`
// with some alpha, in their order, each with the level it is drawn at (the
// nearest) and its coverage there; only those of level `only` when it is
// given. False when cancelled.
template <class Visit>
bool forEachCoverage(std::span<const std::uint32_t> pixels, std::size_t begin, std::size_t end,
                     std::span<const float> alpha, std::span<const float> levels,
                     std::optional<std::size_t> only, const CancelToken& cancel, Visit&& visit) {
  const bool alone = levels.size() == 1;
  for (std::size_t i = begin; i < end; ++i) {
    if (cancel.isCancelledAt(i)) return false;
    const std::uint32_t p = pixels[i];
    const float v = alpha[p];
    if (!(v > 0)) continue;
    const std::size_t k = alone ? 0 : nearestLevel(v, levels);
    if (only && k != *only) continue;
    visit(p, k, std::min(v / levels[k], 1.0f));
  }
  return true;
}

}  // namespace

std::vector<float> opacityLevels(std::span<const float> plane, int maxLevels, int width,
                                 PixelRange range, int& budget, float maxAlpha,
                                 const CancelToken& cancel) {
  const std::size_t hi = std::min(range.hi, plane.size());
  Histogram h;
  for (std::size_t p = range.lo; p < hi; ++p) {
    if (cancel.isCancelledAt(p)) return {maxAlpha};
    h.add(plane[p]);
  }
  const auto w = std::size_t(std::max(width, 0));
  const std::size_t height = w > 0 ? plane.size() / w : 0;
  return chooseLevels(h, maxLevels, budget, maxAlpha, w >= 3 && height >= 3, [&] {
    return interiorFaintPixels(plane, w, height, {range.lo, hi}, cancel);
  });
}

void AlphaHistogram::add(float v) {
  if (!(v > 0)) return;
  if (v < kBinWidth) {
    ++faintCount;
    faintMax = std::max(faintMax, v);
    return;
  }
  const int bin = std::min(int(v) / int(kBinWidth), kBins - 1);
  ++count[bin];
  maximum[bin] = std::max(maximum[bin], v);
  ++binnedCount;
}

void AlphaHistogram::join(const AlphaHistogram& other) {
  // Alphas above 0 are never NaN, so the maxima are those of one pass.
  for (int bin = 0; bin < kBins; ++bin) {
    count[bin] += other.count[bin];
    maximum[bin] = std::max(maximum[bin], other.maximum[bin]);
  }
  binnedCount += other.binnedCount;
  faintCount += other.faintCount;
  faintMax = std::max(faintMax, other.faintMax);
}

AlphaHistogram alphaHistogram(std::span<const std::uint32_t> pixels, std::span<const float> alpha) {
  AlphaHistogram h;
  for (const std::uint32_t p : pixels) h.add(alpha[p]);
  return h;
}

std::vector<float> opacityLevels(const AlphaHistogram& histogram,
                                 std::span<const std::uint32_t> pixels,
                                 std::span<const float> alpha, int width, int height, int maxLevels,
                                 int& budget, float maxAlpha, const CancelToken& cancel) {
  return chooseLevels(histogram, maxLevels, budget, maxAlpha, width >= 3 && height >= 3,
                      [&]() -> std::optional<std::size_t> {
                        // Only the colour's own pixels are other than 0 in its plane, so only
                        // they can be faint, and a neighbour is faint only when it is one of
                        // them. Pixels ascend, and so do the pixels above and below them:
                        // two cursors find those among the colour's pixels. Pixels on the
                        // image's rim have no four neighbours.
                        const std::size_t n = pixels.size();
                        const auto w = std::uint32_t(width);
                        const auto faint = [&](std::size_t at, std::uint32_t q) {
                          return at < n && pixels[at] == q && isFaint(alpha[q]);
                        };
                        std::size_t above = 0, below = 0;
                        std::size_t interior = 0;
                        for (std::size_t i = 0; i < n; ++i) {
                          if (cancel.isCancelledAt(i)) return std::nullopt;
                          const std::uint32_t p = pixels[i];
                          if (!isFaint(alpha[p])) continue;
                          const std::uint32_t x = p % w, y = p / w;
                          if (x < 1 || y < 1 || x + 1 >= w || int(y) + 1 >= height) continue;
                          if (!(i > 0 && faint(i - 1, p - 1)) || !faint(i + 1, p + 1)) continue;
                          while (above < n && pixels[above] < p - w) ++above;
                          if (!faint(above, p - w)) continue;
                          while (below < n && pixels[below] < p + w) ++below;
                          if (faint(below, p + w)) ++interior;
                        }
                        return interior;
                      });
}

std::optional<std::vector<LevelPlane>> levelPlanes(std::vector<float> plane, PixelRange range,
                                                   std::span<const float> levels,
                                                   const CancelToken& cancel) {
  const std::size_t n = plane.size();
  const std::size_t hi = std::min(range.hi, n);
  std::vector<LevelPlane> result(levels.size());
  if (levels.empty()) return result;
  // Sums in 64-bit: a large area of partial coverage would drift in 32-bit.
  std::vector<double> sums(levels.size(), 0.0);

  if (levels.size() == 1) {
    const float level = levels[0];
    LevelPlane& only = result[0];
    for (std::size_t p = range.lo; p < hi; ++p) {
      if (cancel.isCancelledAt(p)) return std::nullopt;
      const float v = plane[p];
      if (!(v > 0)) {
        plane[p] = 0;
        continue;
      }
      const float coverage = std::min(v / level, 1.0f);
      plane[p] = coverage;
      sums[0] += double(coverage);
      if (coverage > 0.5f) ++only.solidCount;
    }
    only.coverage = std::move(plane);
  } else {
    for (LevelPlane& level : result) level.coverage = newPlane(n);
    for (std::size_t p = range.lo; p < hi; ++p) {
      if (cancel.isCancelledAt(p)) return std::nullopt;
      const float v = plane[p];
      if (!(v > 0)) continue;
      const std::size_t nearest = nearestLevel(v, levels);
      const float coverage = std::min(v / levels[nearest], 1.0f);
      result[nearest].coverage[p] = coverage;
      sums[nearest] += double(coverage);
      if (coverage > 0.5f) ++result[nearest].solidCount;
    }
  }
  for (std::size_t k = 0; k < result.size(); ++k) result[k].coverageSum = float(sums[k]);
  return result;
}

namespace {

// Where image pixel indices, taken in ascending order, lie among a box
// plane's values: BoxPlane::at's place, with a division only when a pixel
// starts a later row.
class BoxOffsets {
 public:
  BoxOffsets(const PlaneBounds& box, std::int64_t boxWidth, int width)
      : box_(box), boxWidth_(boxWidth), width_(std::uint64_t(width)) {}

  std::int64_t operator()(std::uint32_t p) {
    if (p >= nextRow_) {
      const std::uint64_t y = p / width_;
      rowStart_ = y * width_;
      nextRow_ = rowStart_ + width_;
      rowOffset_ = (std::int64_t(y) - box_.y0) * boxWidth_ - box_.x0;
    }
    return rowOffset_ + std::int64_t(p - rowStart_);
  }

 private:
  PlaneBounds box_;
  std::int64_t boxWidth_;
  std::uint64_t width_;
  std::uint64_t rowStart_ = 0;
  std::uint64_t nextRow_ = 0;
  std::int64_t rowOffset_ = 0;
};

}  // namespace

std::optional<std::vector<BoxLevel>> levelPlanes(BoxPlane plane,
                                                 std::span<const std::uint32_t> pixels,
                                                 std::span<const float> alpha, int width,
                                                 std::span<const float> levels,
                                                 const CancelToken& cancel) {
  std::vector<BoxLevel> result(levels.size());
  if (levels.empty()) return result;
  // Pixels in ascending order, like the whole-image pass: the 64-bit sums
  // add the same terms in the same order.
  std::vector<double> sums(levels.size(), 0.0);
  BoxOffsets offsetOf(plane.box, plane.boxWidth(), width);
  if (levels.size() == 1) {
    const float level = levels[0];
    BoxLevel& only = result[0];
    float* values = plane.values.data();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (cancel.isCancelledAt(i)) return std::nullopt;
      const std::uint32_t p = pixels[i];
      const float v = alpha[p];
      if (!(v > 0)) {
        values[offsetOf(p)] = 0;
        continue;
      }
      const float coverage = std::min(v / level, 1.0f);
      values[offsetOf(p)] = coverage;
      sums[0] += double(coverage);
      if (coverage > 0.5f) ++only.solidCount;
    }
    only.coverage = std::move(plane);
  } else {
    const std::size_t area = std::size_t(plane.boxWidth() * plane.boxHeight());
    for (BoxLevel& level : result) level.coverage = BoxPlane{plane.box, PlaneBuffer::zeros(area)};
    const bool finished =
        forEachCoverage(pixels, 0, pixels.size(), alpha, levels, std::nullopt, cancel,
                        [&](std::uint32_t p, std::size_t k, float coverage) {
                          result[k].coverage.values.data()[offsetOf(p)] = coverage;
                          sums[k] += double(coverage);
                          if (coverage > 0.5f) ++result[k].solidCount;
                        });
    if (!finished) return std::nullopt;
  }
  for (std::size_t k = 0; k < result.size(); ++k) result[k].coverageSum = float(sums[k]);
  return result;
}

std::optional<BoxLevel> levelPlane(const PlaneBounds& box, std::span<const std::uint32_t> pixels,
                                   std::span<const float> alpha, int width,
                                   std::span<const float> levels, std::size_t k,
                                   const CancelToken& cancel, WorkerPool* pool) {
  const std::int64_t boxWidth = std::int64_t(box.x1) - box.x0;
  const std::int64_t boxHeight = std::int64_t(box.y1) - box.y0;
  const std::size_t area = std::size_t(boxWidth * boxHeight);
  const std::vector<RowBand> bands =
      pool ? pool->bands(boxHeight, boxWidth) : std::vector<RowBand>{{0, boxHeight}};
  if (bands.size() <= 1) {
    BoxLevel out{BoxPlane{box, PlaneBuffer::zeros(area)}};
    float* values = out.coverage.values.data();
    BoxOffsets offsetOf(box, boxWidth, width);
    double sum = 0;
    const bool finished = forEachCoverage(pixels, 0, pixels.size(), alpha, levels, k, cancel,
                                          [&](std::uint32_t p, std::size_t, float coverage) {
                                            values[offsetOf(p)] = coverage;
                                            sum += double(coverage);
                                            if (coverage > 0.5f) ++out.solidCount;
                                          });
    if (!finished) return std::nullopt;
    out.coverageSum = float(sum);
    return out;
  }

  // Bands of the box's rows are zeroed and take their share of the pixels
  // (ascending, so one run of them), each summing its own.
  BoxLevel out{BoxPlane{box, PlaneBuffer::uninitialized(area)}};
  float* values = out.coverage.values.data();
  struct Share {
    double sum = 0;
    std::size_t solid = 0;
    int leastExponent = std::numeric_limits<int>::max();  // of the terms above 0
  };
  std::vector<Share> shares(bands.size());
  std::atomic<bool> stopped = false;
  pool->forEach(bands.size(), [&](std::size_t b) {
    const RowBand& band = bands[b];
    std::fill(values + band.first * boxWidth, values + band.last * boxWidth, 0.0f);
    const auto rowStart = [&](std::int64_t y) {
      return std::uint32_t(std::size_t(box.y0 + y) * std::size_t(width));
    };
    const auto first = std::lower_bound(pixels.begin(), pixels.end(), rowStart(band.first));
    const auto last = band.last == boxHeight
                          ? pixels.end()
                          : std::lower_bound(first, pixels.end(), rowStart(band.last));
    BoxOffsets offsetOf(box, boxWidth, width);
    Share& share = shares[b];
    const bool finished = forEachCoverage(
        pixels, std::size_t(first - pixels.begin()), std::size_t(last - pixels.begin()), alpha,
        levels, k, cancel, [&](std::uint32_t p, std::size_t, float coverage) {
          values[offsetOf(p)] = coverage;
          share.sum += double(coverage);
          if (coverage > 0.5f) ++share.solid;
          if (coverage > 0)
            share.leastExponent = std::min(share.leastExponent, std::ilogb(coverage));
        });
    if (!finished) stopped = true;
  });
  if (stopped) return std::nullopt;
  double total = 0;
  int leastExponent = std::numeric_limits<int>::max();
  for (const Share& share : shares) {
    total += share.sum;
    out.solidCount += share.solid;
    leastExponent = std::min(leastExponent, share.leastExponent);
  }
  // Every term is a float of at most 24 significant bits, so a multiple of
  // 2^(e - 23) for its exponent e. While the sum stays below 2^53 such
  // units, every partial sum in any order is exact: the bands' sums then
  // join to the sum in pixel order. (The bound allows for the rounding the
  // bands' sums would carry were they not exact.)
  const bool exact = leastExponent == std::numeric_limits<int>::max() ||
                     total * (1 + 1e-6) + 1 < std::ldexp(1.0, 53 + leastExponent - 23);
  if (!exact) {
    // Otherwise the terms are added again in pixel order; pixels of other
    // levels hold 0 here, which adds exactly nothing.
    BoxOffsets offsetOf(box, boxWidth, width);
    total = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (cancel.isCancelledAt(i)) return std::nullopt;
      total += double(values[offsetOf(pixels[i])]);
    }
  }
  out.coverageSum = float(total);
  return out;
}

namespace {

// A colour split among at most this many levels keeps each level's sum,
// count and cells in locals while its pixels are shared out (a colour has at
// most eight levels and a halo).
constexpr std::size_t kLocalLevels = 16;

// A mask of no inside pixels over `box`, with a word's room after its cells
// for the outlines' scan to read whole words to the end.
PixelMask emptyMask(const PlaneBounds& box) {
  const std::size_t size =
      (std::size_t(box.x1 - box.x0) + 2) * (std::size_t(box.y1 - box.y0) + 2) + 8;
  PixelMask mask{box, PlaneBuffer::of<std::uint8_t>(size)};
  std::memset(mask.cells.data(), 0, size);
  return mask;
}

}  // namespace

std::optional<std::vector<MaskLevel>> levelMasks(const PlaneBounds& box,
                                                 std::span<const std::uint32_t> pixels,
                                                 std::span<const float> alpha, int width,
                                                 std::span<const float> levels, float inside,
                                                 const CancelToken& cancel) {
  std::vector<MaskLevel> result(levels.size());
  if (levels.empty()) return result;
  for (MaskLevel& level : result) level.mask = emptyMask(box);
  const std::int64_t mw = std::int64_t(box.x1) - box.x0 + 2;
  // The same terms in the same order as levelPlanes. A pixel's cell sits
  // one row and one column further in than its place in the box, past the
  // rim. Every cell starts outside and each pixel is met once, so its flag
  // is written whatever it is.
  BoxOffsets offsetOf(box, mw, width);
  const float* const a = alpha.data();
  if (levels.size() == 1) {
    // The sum, the count and the cells in locals: the flag stores may alias
    // anything reached through memory, which would have them read and
    // written again for every pixel.
    std::uint8_t* const cells = result[0].mask.cells.as<std::uint8_t>() + mw + 1;
    const float level = levels[0];
    double sum = 0;
    std::size_t solid = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (cancel.isCancelledAt(i)) return std::nullopt;
      const std::uint32_t p = pixels[i];
      const float v = a[p];
      if (!(v > 0)) continue;
      const float coverage = std::min(v / level, 1.0f);
      cells[offsetOf(p)] = coverage >= inside ? 1 : 0;
      sum += double(coverage);
      solid += coverage > 0.5f ? 1 : 0;
    }
    result[0].coverageSum = float(sum);
    result[0].solidCount = solid;
    return result;
  }
  if (levels.size() <= kLocalLevels) {
    std::array<std::uint8_t*, kLocalLevels> cells{};
    std::array<double, kLocalLevels> sums{};
    std::array<std::size_t, kLocalLevels> solid{};
    for (std::size_t k = 0; k < levels.size(); ++k)
      cells[k] = result[k].mask.cells.as<std::uint8_t>() + mw + 1;
    const bool finished =
        forEachCoverage(pixels, 0, pixels.size(), alpha, levels, std::nullopt, cancel,
                        [&](std::uint32_t p, std::size_t k, float coverage) {
                          cells[k][offsetOf(p)] = coverage >= inside ? 1 : 0;
                          sums[k] += double(coverage);
                          solid[k] += coverage > 0.5f ? 1 : 0;
                        });
    if (!finished) return std::nullopt;
    for (std::size_t k = 0; k < result.size(); ++k) {
      result[k].coverageSum = float(sums[k]);
      result[k].solidCount = solid[k];
    }
    return result;
  }
  std::vector<double> sums(levels.size(), 0.0);
  const bool finished =
      forEachCoverage(pixels, 0, pixels.size(), alpha, levels, std::nullopt, cancel,
                      [&](std::uint32_t p, std::size_t k, float coverage) {
                        MaskLevel& level = result[k];
                        if (coverage >= inside)
                          level.mask.cells.as<std::uint8_t>()[offsetOf(p) + mw + 1] = 1;
                        sums[k] += double(coverage);
                        if (coverage > 0.5f) ++level.solidCount;
                      });
  if (!finished) return std::nullopt;
  for (std::size_t k = 0; k < result.size(); ++k) result[k].coverageSum = float(sums[k]);
  return result;
}

std::optional<MaskLevel> levelMask(const PlaneBounds& box, std::span<const std::uint32_t> pixels,
                                   std::span<const float> alpha, int width,
                                   std::span<const float> levels, std::size_t k, float inside,
                                   const CancelToken& cancel) {
  MaskLevel out{emptyMask(box)};
  std::uint8_t* cells = out.mask.cells.as<std::uint8_t>();
  const std::int64_t mw = std::int64_t(box.x1) - box.x0 + 2;
  BoxOffsets offsetOf(box, mw, width);
  // The same terms in the same order as levelPlane.
  double sum = 0;
  const bool finished = forEachCoverage(pixels, 0, pixels.size(), alpha, levels, k, cancel,
                                        [&](std::uint32_t p, std::size_t, float coverage) {
                                          if (coverage >= inside) cells[offsetOf(p) + mw + 1] = 1;
                                          sum += double(coverage);
                                          if (coverage > 0.5f) ++out.solidCount;
                                        });
  if (!finished) return std::nullopt;
  out.coverageSum = float(sum);
  return out;
}

}  // namespace sketchloom::ColorLayers
