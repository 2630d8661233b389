#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

namespace {

// Four values side by side; each lane does exactly what the one-value code
// does, so the lanes' results are that code's to the bit.
using Floats = float __attribute__((vector_size(4 * sizeof(float))));

inline Floats load(const float* p) {
  Floats v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store(float* p, Floats v) { std::memcpy(p, &v, sizeof v); }

// Every sum of a blur starts at +0 and adds its terms in tap order. Such a
// sum is never -0 (only -0 + -0 gives -0), so adding a term w × 0 = +0 leaves
// it exactly as it is: a term that is skipped and a term of a zero taken from
// a padded row give the same bits. The blocks below add all taps of sixteen
// outputs in registers instead of passing over the row once per tap.
thread_local std::vector<float> padded;

}  // namespace

ColumnRange blurRow(const float* in, ColumnRange nonZero, float* out, std::int64_t count,
                    std::span<const float> taps) {
  const std::int64_t radius = std::int64_t(taps.size() / 2);
  nonZero = {std::max<std::int64_t>(0, nonZero.lo), std::min(count, nonZero.hi)};
  if (nonZero.empty()) return {};
  const ColumnRange reach{std::max<std::int64_t>(0, nonZero.lo - radius),
                          std::min(count, nonZero.hi + radius)};
  // The input from reach.lo − radius on, zero outside the non-zero run.
  const std::int64_t origin = reach.lo - radius;
  const std::int64_t length = reach.hi - reach.lo + 2 * radius;
  if (padded.size() < std::size_t(length)) padded.resize(std::size_t(length));
  float* const head = padded.data() + (nonZero.lo - origin);
  float* const tail = std::copy(in + nonZero.lo, in + nonZero.hi, head);
  std::fill(padded.data(), head, 0.0f);
  std::fill(tail, padded.data() + length, 0.0f);
  const std::int64_t tapCount = std::int64_t(taps.size());
  const float* w = taps.data();
  std::int64_t x = reach.lo;
  for (; x + 16 <= reach.hi; x += 16) {
    const float* src = padded.data() + (x - origin) - radius;
    Floats a{}, b{}, c{}, d{};
    for (std::int64_t j = 0; j < tapCount; ++j) {
      const float* p = src + j;
      a = a + w[j] * load(p);
      b = b + w[j] * load(p + 4);
      c = c + w[j] * load(p + 8);
      d = d + w[j] * load(p + 12);
    }
    store(out + x, a);
    store(out + x + 4, b);
    store(out + x + 8, c);
    store(out + x + 12, d);
  }
  for (; x + 4 <= reach.hi; x += 4) {
    const float* src = padded.data() + (x - origin) - radius;
    Floats a{};
    for (std::int64_t j = 0; j < tapCount; ++j) a = a + w[j] * load(src + j);
    store(out + x, a);
  }
  for (; x < reach.hi; ++x) {
    const float* src = padded.data() + (x - origin) - radius;
    float sum = 0.0f;
    for (std::int64_t j = 0; j < tapCount; ++j) sum += w[j] * src[j];
    out[x] = sum;
  }
  return reach;
}

ColumnRange blurColumn(std::span<const float* const> rows, std::span<const ColumnRange> ranges,
                       float* out, std::int64_t count, std::span<const float> taps) {
  // The taps that add anything, in tap order, and the columns they reach.
  thread_local std::vector<const float*> sources;
  thread_local std::vector<float> weights;
  sources.clear();
  weights.clear();
  ColumnRange all{count, 0};
  for (std::size_t j = 0; j < taps.size(); ++j) {
    const std::int64_t lo = std::max<std::int64_t>(0, ranges[j].lo);
    const std::int64_t hi = std::min(count, ranges[j].hi);
    if (!rows[j] || lo >= hi) continue;
    all = {std::min(all.lo, lo), std::max(all.hi, hi)};
    sources.push_back(rows[j]);
    weights.push_back(taps[j]);
  }
  if (all.empty()) {
    std::fill(out, out + count, 0.0f);
    return {};
  }
  std::fill(out, out + all.lo, 0.0f);
  std::fill(out + all.hi, out + count, 0.0f);
  // A source row holds zeros outside its range, and a zero term leaves a sum
  // that started at +0 as it is: each output adds the terms of the taps
  // whose ranges hold it, in tap order, as if the others were skipped.
  const std::size_t n = sources.size();
  const float* const* src = sources.data();
  const float* w = weights.data();
  std::int64_t x = all.lo;
  for (; x + 16 <= all.hi; x += 16) {
    Floats a{}, b{}, c{}, d{};
    for (std::size_t j = 0; j < n; ++j) {
      const float* p = src[j] + x;
      a = a + w[j] * load(p);
      b = b + w[j] * load(p + 4);
      c = c + w[j] * load(p + 8);
      d = d + w[j] * load(p + 12);
    }
    store(out + x, a);
    store(out + x + 4, b);
    store(out + x + 8, c);
    store(out + x + 12, d);
  }
  for (; x + 4 <= all.hi; x += 4) {
    Floats a{};
    for (std::size_t j = 0; j < n; ++j) a = a + w[j] * load(src[j] + x);
    store(out + x, a);
  }
  for (; x < all.hi; ++x) {
    float sum = 0.0f;
    for (std::size_t j = 0; j < n; ++j) sum += w[j] * src[j][x];
    out[x] = sum;
  }
  return all;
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
