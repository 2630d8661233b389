#include <algorithm>
#include <cmath>
#include <vector>

#include "ContourGrid.h"
#include "Lanes.h"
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

// Four or eight values side by side; each lane does exactly what the
// one-value code does, so the lanes' results are that code's to the bit.
using Floats = float __attribute__((vector_size(4 * sizeof(float))));
// The eight-lane sums are always inlined into the functions below, so no
// eight-lane value crosses a call and the note about their calling
// convention without AVX is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
using Floats8 = float __attribute__((vector_size(8 * sizeof(float))));

template <class F>
constexpr std::int64_t kLanes = lanes::countOf<F>;

using lanes::load;
using lanes::store;

// Every sum of a blur starts at +0 and adds its terms in tap order. Such a
// sum is never -0 (only -0 + -0 gives -0), so adding a term w × 0 = +0 leaves
// it exactly as it is: a term that is skipped and a term of a zero taken from
// a padded row give the same bits. The blocks below add all taps of four
// vectors of outputs in registers instead of passing over the row once per
// tap; `source(j)` is where tap j's inputs for the block's first output are.
template <class F, class Source>
[[gnu::always_inline]] inline void sumBlock(Source source, const float* w, std::int64_t taps,
                                            float* out) {
  constexpr std::int64_t n = kLanes<F>;
  F a{}, b{}, c{}, d{};
  for (std::int64_t j = 0; j < taps; ++j) {
    const float* p = source(j);
    a = a + w[j] * load<F>(p);
    b = b + w[j] * load<F>(p + n);
    c = c + w[j] * load<F>(p + 2 * n);
    d = d + w[j] * load<F>(p + 3 * n);
  }
  store(out, a);
  store(out + n, b);
  store(out + 2 * n, c);
  store(out + 3 * n, d);
}

template <class F, class Source>
[[gnu::always_inline]] inline void sumVector(Source source, const float* w, std::int64_t taps,
                                             float* out) {
  F a{};
  for (std::int64_t j = 0; j < taps; ++j) a = a + w[j] * load<F>(source(j));
  store(out, a);
}

// Outputs x ..< end: blocks of 32 and vectors of 8 where the processor has
// AVX, then blocks of 16 and vectors of 4, then one at a time.
template <class Source>
[[gnu::always_inline]] inline void sumOutputs(Source source, const float* w, std::int64_t taps,
                                              std::int64_t x, std::int64_t end, float* out,
                                              bool wide) {
  const auto at = [&](std::int64_t from) {
    return [&, from](std::int64_t j) { return source(j) + from; };
  };
  if (wide) {
    for (; x + 32 <= end; x += 32) sumBlock<Floats8>(at(x), w, taps, out + x);
    for (; x + 8 <= end; x += 8) sumVector<Floats8>(at(x), w, taps, out + x);
  }
  for (; x + 16 <= end; x += 16) sumBlock<Floats>(at(x), w, taps, out + x);
  for (; x + 4 <= end; x += 4) sumVector<Floats>(at(x), w, taps, out + x);
  for (; x < end; ++x) {
    float sum = 0.0f;
    for (std::int64_t j = 0; j < taps; ++j) sum += w[j] * source(j)[x];
    out[x] = sum;
  }
}

thread_local std::vector<float> padded;

// The sums of outputs 0 ..< count, made for AVX2 and for the plain
// instruction set; the first runs where the processor has AVX2.
const bool kWideSums = [] {
  __builtin_cpu_init();
  return bool(__builtin_cpu_supports("avx2"));
}();

// The row pass: output i's first tap reads src[i].
[[gnu::target("avx2")]] void rowSumsWide(const float* src, const float* w, std::int64_t taps,
                                         std::int64_t count, float* out) {
  sumOutputs([&](std::int64_t j) { return src + j; }, w, taps, 0, count, out, true);
}

void rowSums(const float* src, const float* w, std::int64_t taps, std::int64_t count, float* out) {
  if (kWideSums) return rowSumsWide(src, w, taps, count, out);
  sumOutputs([&](std::int64_t j) { return src + j; }, w, taps, 0, count, out, false);
}

// The column pass: tap j reads rows[j] from column `first` on.
[[gnu::target("avx2")]] void columnSumsWide(const float* const* rows, std::int64_t first,
                                            const float* w, std::int64_t taps, std::int64_t count,
                                            float* out) {
  sumOutputs([&](std::int64_t j) { return rows[j] + first; }, w, taps, 0, count, out, true);
}

void columnSums(const float* const* rows, std::int64_t first, const float* w, std::int64_t taps,
                std::int64_t count, float* out) {
  if (kWideSums) return columnSumsWide(rows, first, w, taps, count, out);
  sumOutputs([&](std::int64_t j) { return rows[j] + first; }, w, taps, 0, count, out, false);
}

// The outputs of `range` widened to whole vectors of eight where the row has
// room for them, so that no output is summed one lane at a time. Every output
// added sums only zeros and is +0, as the row holds there.
ColumnRange wholeVectors(ColumnRange range, std::int64_t count) {
  const std::int64_t length = (range.hi - range.lo + 7) / 8 * 8;
  if (length > count) return range;
  const std::int64_t lo = std::min(range.lo, count - length);
  return {lo, lo + length};
}

}  // namespace

ColumnRange blurRow(const float* in, ColumnRange nonZero, float* out, std::int64_t count,
                    std::span<const float> taps) {
  const std::int64_t radius = std::int64_t(taps.size() / 2);
  nonZero = {std::max<std::int64_t>(0, nonZero.lo), std::min(count, nonZero.hi)};
  if (nonZero.empty()) return {};
  const ColumnRange reach{std::max<std::int64_t>(0, nonZero.lo - radius),
                          std::min(count, nonZero.hi + radius)};
  const ColumnRange outputs = wholeVectors(reach, count);
  // The input from outputs.lo − radius on, zero outside the non-zero run.
  const std::int64_t origin = outputs.lo - radius;
  const std::int64_t length = outputs.hi - outputs.lo + 2 * radius;
  if (padded.size() < std::size_t(length)) padded.resize(std::size_t(length));
  float* const head = padded.data() + (nonZero.lo - origin);
  float* const tail = std::copy(in + nonZero.lo, in + nonZero.hi, head);
  std::fill(padded.data(), head, 0.0f);
  std::fill(tail, padded.data() + length, 0.0f);
  // Output outputs.lo + i's first tap is the padded copy's value i.
  rowSums(padded.data(), taps.data(), std::int64_t(taps.size()), outputs.hi - outputs.lo,
          out + outputs.lo);
  return reach;
}

ColumnRange blurPaddedRow(const float* padded, ColumnRange nonZero, float* out, ColumnRange held,
                          std::int64_t count, std::span<const float> taps) {
  const std::int64_t radius = std::int64_t(taps.size() / 2);
  nonZero = {std::max<std::int64_t>(0, nonZero.lo), std::min(count, nonZero.hi)};
  if (nonZero.empty()) {
    clearOutside(out, held, {});
    return {};
  }
  const ColumnRange reach{std::max<std::int64_t>(0, nonZero.lo - radius),
                          std::min(count, nonZero.hi + radius)};
  const ColumnRange outputs = wholeVectors(reach, count);
  // Every output in `outputs` is written, the ones outside `reach` with +0.
  clearOutside(out, held, outputs);
  // Output x's first tap is the row's value x − radius, padded[x].
  rowSums(padded + outputs.lo, taps.data(), std::int64_t(taps.size()), outputs.hi - outputs.lo,
          out + outputs.lo);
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
  return sumColumns(sources.data(), weights.data(), std::int64_t(sources.size()), all, out, count);
}

ColumnRange sumColumns(const float* const* sources, const float* weights, std::int64_t n,
                       ColumnRange all, float* out, std::int64_t count) {
  if (n == 0 || all.empty()) {
    std::fill(out, out + count, 0.0f);
    return {};
  }
  const ColumnRange outputs = wholeVectors(all, count);
  std::fill(out, out + outputs.lo, 0.0f);
  std::fill(out + outputs.hi, out + count, 0.0f);
  // A source row holds zeros outside its range, and a zero term leaves a sum
  // that started at +0 as it is: each output adds the terms of the taps
  // whose ranges hold it, in tap order, as if the others were skipped.
  columnSums(sources, outputs.lo, weights, n, outputs.hi - outputs.lo, out + outputs.lo);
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
