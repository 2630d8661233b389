#include <algorithm>
#include <cmath>

#include "ContourGrid.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom {
namespace contour {

namespace {

// Beyond this the kernel would not fit in memory; no trace asks for it.
constexpr double maxRadius = 1 << 20;

}  // namespace

std::vector<float> gaussianKernel(double sigma) {
  const double reach = std::ceil(3 * sigma);
  if (!(reach >= 1) || reach > maxRadius) return {};
  const int radius = int(reach);
  std::vector<float> taps(std::size_t(2 * radius + 1));
  for (int k = -radius; k <= radius; ++k)
    taps[std::size_t(k + radius)] = float(std::exp(-double(k * k) / (2 * sigma * sigma)));
  float sum = 0;
  for (float w : taps) sum += w;
  for (float& w : taps) w /= sum;
  return taps;
}

ColumnRange blurRow(const float* in, ColumnRange nonZero, float* out, std::int64_t count,
                    std::span<const float> taps) {
  const std::int64_t radius = std::int64_t(taps.size() / 2);
  nonZero = {std::max<std::int64_t>(0, nonZero.lo), std::min(count, nonZero.hi)};
  if (nonZero.empty()) return {};
  const ColumnRange reach{std::max<std::int64_t>(0, nonZero.lo - radius),
                          std::min(count, nonZero.hi + radius)};
  std::fill(out + reach.lo, out + reach.hi, 0.0f);
  for (std::int64_t j = 0; j < std::int64_t(taps.size()); ++j) {
    const std::int64_t k = j - radius;
    // Outputs x whose input x + k lies inside the non-zero run.
    const std::int64_t lo = std::max(reach.lo, nonZero.lo - k);
    const std::int64_t hi = std::min(reach.hi, nonZero.hi - k);
    const float w = taps[std::size_t(j)];
    const float* src = in + k;
    for (std::int64_t x = lo; x < hi; ++x) out[x] += w * src[x];
  }
  return reach;
}

ColumnRange blurColumn(std::span<const float* const> rows, std::span<const ColumnRange> ranges,
                       float* out, std::int64_t count, std::span<const float> taps) {
  std::fill(out, out + count, 0.0f);
  ColumnRange all{count, 0};
  for (std::size_t j = 0; j < taps.size(); ++j) {
    const float* src = rows[j];
    if (!src) continue;
    const std::int64_t lo = std::max<std::int64_t>(0, ranges[j].lo);
    const std::int64_t hi = std::min(count, ranges[j].hi);
    if (lo >= hi) continue;
    all = {std::min(all.lo, lo), std::max(all.hi, hi)};
    const float w = taps[j];
    for (std::int64_t x = lo; x < hi; ++x) out[x] += w * src[x];
  }
  return all.empty() ? ColumnRange{} : all;
}

}  // namespace contour

std::vector<float> ColorLayers::gaussianBlur(std::span<const float> plane, int width, int height,
                                             double sigma) {
  if (!contour::planeFits(plane, width, height)) return {};
  const std::size_t count = std::size_t(width) * std::size_t(height);
  std::vector<float> out(plane.begin(), plane.begin() + std::ptrdiff_t(count));
  const std::vector<float> taps = contour::gaussianKernel(sigma);
  if (taps.empty()) return out;
  std::vector<float> rows(count);
  for (int y = 0; y < height; ++y) {
    const std::size_t offset = std::size_t(y) * std::size_t(width);
    contour::blurRow(plane.data() + offset, {0, width}, rows.data() + offset, width, taps);
  }
  const std::int64_t radius = std::int64_t(taps.size() / 2);
  std::vector<const float*> window(taps.size());
  const std::vector<contour::ColumnRange> ranges(taps.size(), contour::ColumnRange{0, width});
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t j = 0; j < std::int64_t(taps.size()); ++j) {
      const std::int64_t yy = y + j - radius;
      window[std::size_t(j)] = yy < 0 || yy >= height ? nullptr : rows.data() + yy * width;
    }
    contour::blurColumn(window, ranges, out.data() + y * width, width, taps);
  }
  return out;
}

}  // namespace sketchloom
