#include "sketchloom/OpacityLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "PlaneMemory.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr int kBins = 16;
constexpr float kBinWidth = 16;
constexpr std::size_t kManyBinned = 800;
constexpr std::size_t kFewFaint = 16;
constexpr std::size_t kManyFaint = 32;
constexpr std::size_t kMinHaloInterior = 16;

struct Histogram {
  std::array<std::size_t, kBins> count{};
  std::array<float, kBins> maximum{};
  std::size_t binnedCount = 0;
  std::size_t faintCount = 0;
  float faintMax = 0;
};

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

std::vector<float> opacityLevels(std::span<const float> plane, int maxLevels, int width,
                                 PixelRange range, int& budget, float maxAlpha,
                                 const CancelToken& cancel) {
  const std::size_t hi = std::min(range.hi, plane.size());
  Histogram h;
  for (std::size_t p = range.lo; p < hi; ++p) {
    if (cancel.isCancelledAt(p)) return {maxAlpha};
    const float v = plane[p];
    if (!(v > 0)) continue;
    if (v < kBinWidth) {
      ++h.faintCount;
      h.faintMax = std::max(h.faintMax, v);
      continue;
    }
    const int bin = std::min(int(v) / int(kBinWidth), kBins - 1);
    ++h.count[bin];
    h.maximum[bin] = std::max(h.maximum[bin], v);
    ++h.binnedCount;
  }

  // Well-populated bins, most populous first; at equal counts the more opaque.
  const std::size_t minBin = leastCount(h.binnedCount);
  std::vector<int> candidates;
  for (int bin = kBins - 1; bin >= 0; --bin)
    if (h.count[bin] >= minBin) candidates.push_back(bin);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](int a, int b) { return h.count[a] > h.count[b]; });

  const float separation = maxLevels >= 5 ? 24 : 48;
  std::vector<float> levels;
  for (const int bin : candidates) {
    if (levels.size() >= std::size_t(std::max(maxLevels, 0))) break;
    const float m = h.maximum[bin];
    const bool distinct = std::all_of(levels.begin(), levels.end(),
                                      [&](float l) { return std::abs(m - l) >= separation; });
    if (distinct) levels.push_back(m);
  }
  // A colour with one level keeps its largest alpha rather than its bin's.
  if (levels.size() < 2) levels.assign(1, maxAlpha);

  const auto w = std::size_t(std::max(width, 0));
  const std::size_t height = w > 0 ? plane.size() / w : 0;
  const bool haloCandidate =
      budget > 0 && h.faintCount >= leastCount(h.binnedCount) && h.faintMax > 0 &&
      std::all_of(levels.begin(), levels.end(), [&](float l) { return l > 2 * h.faintMax; }) &&
      w >= 3 && height >= 3;
  if (haloCandidate) {
    const std::optional<std::size_t> interior =
        interiorFaintPixels(plane, w, height, {range.lo, hi}, cancel);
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
      std::size_t nearest = 0;
      float nearestDistance = std::abs(v - levels[0]);
      for (std::size_t k = 1; k < levels.size(); ++k) {
        const float d = std::abs(v - levels[k]);
        if (d < nearestDistance) {
          nearestDistance = d;
          nearest = k;
        }
      }
      const float coverage = std::min(v / levels[nearest], 1.0f);
      result[nearest].coverage[p] = coverage;
      sums[nearest] += double(coverage);
      if (coverage > 0.5f) ++result[nearest].solidCount;
    }
  }
  for (std::size_t k = 0; k < result.size(); ++k) result[k].coverageSum = float(sums[k]);
  return result;
}

}  // namespace sketchloom::ColorLayers
