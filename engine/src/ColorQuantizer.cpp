#include "sketchloom/ColorQuantizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

enum class ExactOutcome { found, tooManyColors, cancelled };

// The image's own colours, most frequent first, while there are at most 256
// of them; stops at the 257th distinct colour instead of counting them all.
ExactOutcome exactPalette(const Planes& planes, float cut, std::vector<Color3>& palette,
                          const CancelToken& cancel) {
  const std::size_t n = planes.alpha.size();
  ColorHistogram histogram(ColorKeyKind::exact);
  // Runs of one colour keep its key: the rounding is the costly part.
  Color3 previous{NAN, NAN, NAN};
  std::uint32_t previousKey = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (cancel.isCancelledAt(i)) return ExactOutcome::cancelled;
    if (!(planes.alpha[i] >= cut)) continue;
    const Color3 c = planes.color(i);
    if (!(c.r == previous.r && c.g == previous.g && c.b == previous.b)) {
      previous = c;
      previousKey = exactColorKey(c);
    }
    histogram.add(previousKey, c);
    if (histogram.size() > kMaxExactColors) return ExactOutcome::tooManyColors;
  }
  const std::size_t maxColors =
      n <= kLargeImage ? std::min(kExactPixelBudget / n, kMaxExactColors) : 8;
  for (const ColorBucket& bucket : sortedBuckets(histogram)) {
    if (palette.size() >= maxColors) break;
    const Color3 mean = bucket.mean();
    const bool known = std::any_of(palette.begin(), palette.end(),
                                   [&](const Color3& c) { return squaredDistance(c, mean) == 0; });
    if (!known) palette.push_back(mean);
  }
  return ExactOutcome::found;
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
                                                std::size_t stride, const CancelToken& cancel) {
  const Planes planes{red, green, blue, alpha};
  stride = std::max<std::size_t>(stride, 1);
  std::vector<Color3> samples;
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

Quantization quantize(std::span<const float> red, std::span<const float> green,
                      std::span<const float> blue, std::span<const float> alpha, bool hasRealAlpha,
                      int colorCount, float maxAlpha, bool automatic, bool pixelExact,
                      const CancelToken& cancel) {
  const std::size_t n = alpha.size();
  if (n == 0) return {};
  float cut = alphaCut(maxAlpha, hasRealAlpha);

  std::size_t above = 0;
  std::size_t opaque = 0;
  for (std::size_t start = 0; start < n; start += kPollStride) {
    if (cancel.isCancelled()) return {};
    const std::size_t end = std::min(n, start + kPollStride);
    for (std::size_t i = start; i < end; ++i) {
      above += alpha[i] >= cut;
      opaque += alpha[i] >= kOpaqueAlpha;
    }
  }
  if (above == 0) return {};
  std::size_t qualifying = above;
  // A keyed image with fully opaque pixels takes its colours from those alone.
  if (!hasRealAlpha && opaque > 0) {
    cut = kOpaqueAlpha;
    qualifying = opaque;
  }

  const Planes planes{red, green, blue, alpha};
  Quantization result;
  std::size_t stride = 1;
  if (!pixelExact) {
    stride = sampleStride(qualifying);
  } else if (!automatic) {
    result.exactColors = true;
  } else {
    switch (exactPalette(planes, cut, result.palette, cancel)) {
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
    const auto samples = sampleColors(red, green, blue, alpha, cut, stride, cancel);
    if (!samples) return {};
    result.palette =
        palette(*samples, colorCount, automatic, result.exactColors, maxColors, cancel);
  }
  if (result.palette.empty()) return {};
  return result;
}

}  // namespace sketchloom::ColorLayers
