#include "sketchloom/ColorQuantizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

#include "WorkerPool.h"
#include "sketchloom/Palette.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr std::size_t kPollStride = 4096;
constexpr float kOpaqueAlpha = 250;
constexpr std::size_t kSampleTarget = 40000;
constexpr std::size_t kMaxExactColors = 256;
constexpr std::size_t kExactPixelBudget = 8000000;
constexpr std::size_t kLargeImage = 1000000;
constexpr std::size_t kHugeImage = 4000000;

struct Planes {
  std::span<const float> red, green, blue, alpha;

  Color3 color(std::size_t i) const { return {red[i], green[i], blue[i]}; }
};

// Pixel indices first ..< last: one run of them without a pool, else the
// runs its threads share, in chunks of whole kPollStride blocks.
struct PixelRun {
  std::size_t first = 0;
  std::size_t last = 0;
};

std::vector<PixelRun> pixelRuns(std::size_t n, WorkerPool* pool) {
  if (!pool) return {PixelRun{0, n}};
  const auto blocks = std::int64_t((n + kPollStride - 1) / kPollStride);
  std::vector<PixelRun> runs;
  for (const RowBand& band : pool->bands(blocks, std::int64_t(kPollStride)))
    runs.push_back(
        {std::size_t(band.first) * kPollStride, std::min(n, std::size_t(band.last) * kPollStride)});
  return runs;
}

// A single run is called directly: handing it to the pool as a
// std::function would cost more than counting a small image.
template <class Body>
void inRuns(WorkerPool* pool, std::size_t count, const Body& body) {
  if (pool && count > 1) {
    pool->forEach(count, body);
    return;
  }
  for (std::size_t r = 0; r < count; ++r) body(r);
}

// Four alphas compared side by side; a comparison's lanes are 0 or -1.
using Alphas = float __attribute__((vector_size(4 * sizeof(float))));
using Tally = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));

// How many of alpha[first ..< last] reach `cut`, and how many reach
// kOpaqueAlpha (at most kPollStride of them, so no lane overflows).
void countAlphas(const float* alpha, std::size_t first, std::size_t last, float cut,
                 std::size_t& above, std::size_t& opaque) {
  Tally aboveLanes{}, opaqueLanes{};
  std::size_t i = first;
  for (; i + 4 <= last; i += 4) {
    Alphas v;
    std::memcpy(&v, alpha + i, sizeof v);
    aboveLanes -= v >= cut;  // NaN compares false, as one at a time
    opaqueLanes -= v >= kOpaqueAlpha;
  }
  for (std::size_t l = 0; l < 4; ++l) {
    above += std::size_t(aboveLanes[l]);
    opaque += std::size_t(opaqueLanes[l]);
  }
  for (; i < last; ++i) {
    above += alpha[i] >= cut;
    opaque += alpha[i] >= kOpaqueAlpha;
  }
}

enum class ExactOutcome { found, tooManyColors, cancelled };

// Counts the exact colours of the qualifying pixels first ..< last into
// `histogram`, stopping at the 257th distinct colour. `leastExponent`, when
// given, receives the least binary exponent of a colour channel above 0.
ExactOutcome countExactColors(const Planes& planes, float cut, std::size_t first, std::size_t last,
                              ColorHistogram& histogram, const CancelToken& cancel,
                              int* leastExponent = nullptr) {
  // Runs of one colour keep its key: the rounding is the costly part.
  Color3 previous{NAN, NAN, NAN};
  std::uint32_t previousKey = 0;
  const float* const alpha = planes.alpha.data();
  const float* const red = planes.red.data();
  const float* const green = planes.green.data();
  const float* const blue = planes.blue.data();
  for (std::size_t i = first; i < last;) {
    // Polled at every index that is a multiple of kPollStride, before it;
    // the indices up to the next one need no test.
    if (cancel.isCancelledAt(i)) return ExactOutcome::cancelled;
    const std::size_t stop = std::min(last, i + kPollStride - (i & (kPollStride - 1)));
    for (; i < stop; ++i) {
      if (!(alpha[i] >= cut)) continue;
      const Color3 c{red[i], green[i], blue[i]};
      if (!(c.r == previous.r && c.g == previous.g && c.b == previous.b)) {
        previous = c;
        previousKey = exactColorKey(c);
        if (leastExponent) {
          // A channel below 0 or not finite is never joined.
          for (const float v : {c.r, c.g, c.b})
            if (!(v >= 0 && v < std::numeric_limits<float>::infinity()))
              *leastExponent = std::numeric_limits<int>::min() / 2;
            else if (v != 0)
              *leastExponent = std::min(*leastExponent, std::ilogb(v));
        }
      }
      histogram.add(previousKey, c);
      if (histogram.size() > kMaxExactColors) return ExactOutcome::tooManyColors;
    }
  }
  return ExactOutcome::found;
}

// The buckets of the image's exact colours in bucket order, while there are
// at most 256 of them. With several runs, each counts its own colours on the
// pool's threads; their buckets join to those of one pass only when no
// channel sum can round (every channel a multiple of the least one's unit,
// every sum below 2^53 of them), else the pixels are counted again in one
// pass.
ExactOutcome exactBuckets(const Planes& planes, float cut, const std::vector<PixelRun>& runs,
                          WorkerPool* pool, const CancelToken& cancel,
                          std::vector<ColorBucket>& buckets) {
  const std::size_t n = planes.alpha.size();
  if (runs.size() > 1) {
    std::vector<ColorHistogram> counted(runs.size(), ColorHistogram(ColorKeyKind::exact));
    std::vector<ExactOutcome> outcomes(runs.size(), ExactOutcome::found);
    std::vector<int> exponents(runs.size(), std::numeric_limits<int>::max());
    inRuns(pool, runs.size(), [&](std::size_t r) {
      outcomes[r] = countExactColors(planes, cut, runs[r].first, runs[r].last, counted[r], cancel,
                                     &exponents[r]);
    });
    // Any run's 257 colours are the image's too.
    for (const ExactOutcome outcome : outcomes)
      if (outcome == ExactOutcome::cancelled) return outcome;
    for (const ExactOutcome outcome : outcomes)
      if (outcome == ExactOutcome::tooManyColors) return outcome;
    std::unordered_map<std::uint32_t, std::size_t> at;
    std::vector<ColorBucket> joined;
    for (const ColorHistogram& histogram : counted) {
      for (const ColorBucket& bucket : histogram.buckets()) {
        const auto [where, added] = at.try_emplace(bucket.key, joined.size());
        if (added) joined.push_back({bucket.key, {}, 0});
        joined[where->second].join(bucket);
      }
      if (joined.size() > kMaxExactColors) return ExactOutcome::tooManyColors;
    }
    const int least = *std::min_element(exponents.begin(), exponents.end());
    double largest = 0;
    for (const ColorBucket& bucket : joined)
      largest = std::max({largest, bucket.sum.r, bucket.sum.g, bucket.sum.b});
    if (least == std::numeric_limits<int>::max() ||
        largest * (1 + 1e-6) + 1 < std::ldexp(1.0, 53 + least - 23)) {
      std::sort(joined.begin(), joined.end(), bucketOrder);
      buckets = std::move(joined);
      return ExactOutcome::found;
    }
  }
  ColorHistogram histogram(ColorKeyKind::exact);
  const ExactOutcome outcome = countExactColors(planes, cut, 0, n, histogram, cancel);
  if (outcome == ExactOutcome::found) buckets = sortedBuckets(histogram);
  return outcome;
}

// The palette of the image's own colours from their buckets in bucket
// order: the most frequent first, as many as the image's size allows.
void exactColorsOf(const std::vector<ColorBucket>& buckets, std::size_t n,
                   std::vector<Color3>& palette) {
  const std::size_t maxColors =
      n <= kLargeImage ? std::min(kExactPixelBudget / n, kMaxExactColors) : 8;
  palette.reserve(std::min(buckets.size(), maxColors));
  for (const ColorBucket& bucket : buckets) {
    if (palette.size() >= maxColors) break;
    const Color3 mean = bucket.mean();
    const bool known = std::any_of(palette.begin(), palette.end(),
                                   [&](const Color3& c) { return squaredDistance(c, mean) == 0; });
    if (!known) palette.push_back(mean);
  }
}

// The image's own colours, most frequent first, while there are at most 256
// of them; stops at the 257th distinct colour instead of counting them all.
ExactOutcome exactPalette(const Planes& planes, float cut, const std::vector<PixelRun>& runs,
                          WorkerPool* pool, std::vector<Color3>& palette,
                          const CancelToken& cancel) {
  std::vector<ColorBucket> buckets;
  const ExactOutcome outcome = exactBuckets(planes, cut, runs, pool, cancel, buckets);
  if (outcome != ExactOutcome::found) return outcome;
  exactColorsOf(buckets, planes.alpha.size(), palette);
  return ExactOutcome::found;
}

// The buckets of the exact colours among distinct colours whose sums are
// exact (sumsAreExact), in bucket order: the buckets of counting pixel by
// pixel, since every sum of them is exact in any order.
ExactOutcome exactBuckets(const DistinctColors& distinct, std::vector<ColorBucket>& buckets) {
  ColorHistogram histogram(ColorKeyKind::exact);
  for (std::size_t i = 0; i < distinct.colors.size(); ++i) {
    const Color3& c = distinct.colors[i];
    histogram.add(exactColorKey(c), c, distinct.counts[i]);
    if (histogram.size() > kMaxExactColors) return ExactOutcome::tooManyColors;
  }
  buckets = sortedBuckets(histogram);
  return ExactOutcome::found;
}

// The samples of sampleColors, each run taking those whose place among the
// qualifying pixels (`qualifying` holds each run's count; unread for a
// single run) falls in it.
std::optional<std::vector<Color3>> sampleRuns(const Planes& planes, float cut, std::size_t stride,
                                              const std::vector<PixelRun>& runs,
                                              const std::vector<std::size_t>& qualifying,
                                              const CancelToken& cancel, WorkerPool* pool) {
  stride = std::max<std::size_t>(stride, 1);
  const std::span<const float> alpha = planes.alpha;
  if (runs.size() <= 1) {
    std::vector<Color3> samples;
    // How many there will be, when the count of qualifying pixels is known.
    if (qualifying.size() == 1 && qualifying[0] > 0)
      samples.reserve((qualifying[0] - 1) / stride + 1);
    std::size_t skip = 0;  // qualifying pixels still to pass over before the next sample
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      if (cancel.isCancelledAt(i)) return std::nullopt;
      if (!(alpha[i] >= cut)) continue;
      if (skip == 0) {
        samples.push_back(planes.color(i));
        skip = stride;
      }
      --skip;
    }
    return samples;
  }
  // The k-th qualifying pixel is a sample when k is a multiple of the stride.
  std::vector<std::size_t> before(runs.size());
  std::size_t total = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    before[r] = total;
    total += qualifying[r];
  }
  std::vector<Color3> samples(total == 0 ? 0 : (total - 1) / stride + 1);
  std::atomic<bool> stopped = false;
  inRuns(pool, runs.size(), [&](std::size_t r) {
    std::size_t next = (before[r] + stride - 1) / stride;  // the run's first sample
    std::size_t skip = next * stride - before[r];
    for (std::size_t i = runs[r].first; i < runs[r].last; ++i) {
      if (cancel.isCancelledAt(i)) {
        stopped = true;
        return;
      }
      if (!(alpha[i] >= cut)) continue;
      if (skip == 0) {
        samples[next++] = planes.color(i);
        skip = stride;
      }
      --skip;
    }
  });
  if (stopped) return std::nullopt;
  return samples;
}
}  // namespace

float alphaCut(float maxAlpha, bool hasRealAlpha) {
  if (maxAlpha > 0 && maxAlpha < 255)
    return hasRealAlpha ? std::max(maxAlpha * 0.125f, 1.0f) : maxAlpha * 200.0f / 255.0f;
  return hasRealAlpha ? 31.875f : 200.0f;
}

std::size_t sampleStride(std::size_t qualifying) {
  return qualifying < kSampleTarget ? 1 : qualifying / kSampleTarget;
}

std::optional<std::vector<Color3>> sampleColors(std::span<const float> red,
                                                std::span<const float> green,
                                                std::span<const float> blue,
                                                std::span<const float> alpha, float cut,
                                                std::size_t stride, const CancelToken& cancel,
                                                WorkerPool* pool) {
  const Planes planes{red, green, blue, alpha};
  const std::vector<PixelRun> runs = pixelRuns(alpha.size(), pool);
  std::vector<std::size_t> qualifying(runs.size(), 0);
  if (runs.size() > 1) {
    std::atomic<bool> stopped = false;
    inRuns(pool, runs.size(), [&](std::size_t r) {
      std::size_t count = 0;
      for (std::size_t i = runs[r].first; i < runs[r].last; ++i) {
        if (cancel.isCancelledAt(i)) {
          stopped = true;
          return;
        }
        count += alpha[i] >= cut;
      }
      qualifying[r] = count;
    });
    if (stopped) return std::nullopt;
  }
  return sampleRuns(planes, cut, stride, runs, qualifying, cancel, pool);
}

Quantization quantize(std::span<const float> red, std::span<const float> green,
                      std::span<const float> blue, std::span<const float> alpha, bool hasRealAlpha,
                      int colorCount, float maxAlpha, bool automatic, bool pixelExact,
                      const CancelToken& cancel, WorkerPool* pool) {
  const std::size_t n = alpha.size();
  if (n == 0) return {};
  float cut = alphaCut(maxAlpha, hasRealAlpha);

  // Each run counts its pixels at both cuts, so that the sampling knows where
  // its runs start whichever cut it takes.
  const std::vector<PixelRun> runs = pixelRuns(n, pool);
  std::vector<std::size_t> aboveIn(runs.size(), 0), opaqueIn(runs.size(), 0);
  std::atomic<bool> stopped = false;
  inRuns(pool, runs.size(), [&](std::size_t r) {
    std::size_t above = 0, opaque = 0;
    for (std::size_t start = runs[r].first; start < runs[r].last; start += kPollStride) {
      if (cancel.isCancelled()) {
        stopped = true;
        return;
      }
      countAlphas(alpha.data(), start, std::min(runs[r].last, start + kPollStride), cut, above,
                  opaque);
    }
    aboveIn[r] = above;
    opaqueIn[r] = opaque;
  });
  if (stopped) return {};
  std::size_t above = 0, opaque = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    above += aboveIn[r];
    opaque += opaqueIn[r];
  }
  if (above == 0) return {};
  std::size_t qualifying = above;
  const std::vector<std::size_t>* qualifyingIn = &aboveIn;
  // A keyed image with fully opaque pixels takes its colours from those alone.
  if (!hasRealAlpha && opaque > 0) {
    cut = kOpaqueAlpha;
    qualifying = opaque;
    qualifyingIn = &opaqueIn;
  }

  const Planes planes{red, green, blue, alpha};
  Quantization result;
  const int fallbackColors = pixelExact && n <= kHugeImage ? 12 : 8;
  // On the caller's thread, when every qualifying pixel is a sample, the
  // pixels' distinct colours are collected once: they give the exact colours
  // (when their sums are exact) and the palette builder's histogram and
  // rounds, instead of a pass for each and a copy of the samples.
  if (runs.size() == 1 && sampleStride(qualifying) == 1 && (!pixelExact || automatic)) {
    const PixelSamples pixels{red, green, blue, alpha, cut};
    const std::optional<DistinctColors> distinct = distinctColors(pixels, cancel);
    if (!distinct) return {};
    const bool exactSums = !distinct->colors.empty() && sumsAreExact(*distinct);
    if (pixelExact) {
      std::vector<ColorBucket> buckets;
      const ExactOutcome outcome = exactSums
                                       ? exactBuckets(*distinct, buckets)
                                       : exactBuckets(planes, cut, runs, pool, cancel, buckets);
      if (outcome == ExactOutcome::cancelled) return {};
      if (outcome == ExactOutcome::found) {
        exactColorsOf(buckets, n, result.palette);
        result.exactColors = true;
        return result;
      }
    }
    result.palette = palette(pixels, *distinct, colorCount, automatic, false,
                             pixelExact ? fallbackColors : 8, cancel);
    if (result.palette.empty()) return {};
    return result;
  }
  std::size_t stride = 1;
  if (!pixelExact) {
    stride = sampleStride(qualifying);
  } else if (!automatic) {
    result.exactColors = true;
  } else {
    switch (exactPalette(planes, cut, runs, pool, result.palette, cancel)) {
      case ExactOutcome::found:
        result.exactColors = true;
        return result;
      case ExactOutcome::cancelled:
        return {};
      case ExactOutcome::tooManyColors:
        result.palette.clear();
        stride = sampleStride(qualifying);
        break;
    }
  }

  const int maxColors = pixelExact && !result.exactColors && n <= kHugeImage ? 12 : 8;
  if (pixelExact && !automatic) {
    // Every qualifying pixel is a sample: stream them rather than copy the image.
    result.palette = palette(PixelSamples{red, green, blue, alpha, cut}, colorCount, automatic,
                             result.exactColors, maxColors, cancel);
  } else {
    const auto samples = sampleRuns(planes, cut, stride, runs, *qualifyingIn, cancel, pool);
    if (!samples) return {};
    result.palette =
        palette(*samples, colorCount, automatic, result.exactColors, maxColors, cancel);
  }
  if (result.palette.empty()) return {};
  return result;
}

}  // namespace sketchloom::ColorLayers
