#include "sketchloom/ForegroundAlpha.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ForegroundPlane.h"
#include "PlaneMemory.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr std::size_t kPollStride = 4096;
constexpr float kFarDistance = 32;
constexpr float kFlatDistance = 16;
constexpr float kSolidSeparation = 24;
constexpr std::size_t kMaxSolidColors = 8;
constexpr float kMattingTie = 4;

// Runs body(begin, end) over 0...n in blocks that start at the poll indices,
// so the inner loops stay free of the poll. False when cancelled.
template <class Body>
bool forEachBlock(std::size_t n, const CancelToken& cancel, Body&& body) {
  for (std::size_t start = 0; start < n; start += kPollStride) {
    if (cancel.isCancelled()) return false;
    body(start, std::min(n, start + kPollStride));
  }
  return true;
}

Color3 pixelColor(std::span<const float> red, std::span<const float> green,
                  std::span<const float> blue, std::size_t i) {
  return {red[i], green[i], blue[i]};
}

// A neighbour is "like" a pixel below an RGB distance of 16. For the squared
// distance s, sqrt(s) < 16 exactly when s < 256 (sqrt is correctly rounded and
// the float below 256 has its root below 16), so the root is not needed.
bool isNear(const Color3& a, const Color3& b) {
  return squaredDistance(a, b) < kFlatDistance * kFlatDistance;
}

ForegroundPlane ownAlpha(bool hasRealAlpha) { return ForegroundPlane{{{}, hasRealAlpha}, true}; }

ForegroundPlane keyedAlpha(std::vector<float> plane) {
  return ForegroundPlane{{std::move(plane), false}, false};
}

// Unmixes each pixel into a blend of the background and one solid colour and
// writes 255 × the blend factor over the distance plane.
bool matte(const ImageBitmap& bitmap, const Color3& background, const std::vector<Color3>& solids,
           std::vector<float>& plane, const CancelToken& cancel) {
  struct Direction {
    Color3 d;
    float lengthSquared;
  };
  std::vector<Direction> directions;
  for (const Color3& s : solids) {
    const Color3 d{s.r - background.r, s.g - background.g, s.b - background.b};
    const float lengthSquared = (d.r * d.r + d.g * d.g) + d.b * d.b;
    if (lengthSquared > 1e-6f) directions.push_back({d, lengthSquared});
  }
  const auto red = bitmap.red();
  const auto green = bitmap.green();
  const auto blue = bitmap.blue();
  // Alpha depends on the colour alone, and flat areas repeat one colour.
  Color3 lastColor{background};
  float lastAlpha = 0;
  return forEachBlock(plane.size(), cancel, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (!(plane[i] > 0)) continue;
      const Color3 c = pixelColor(red, green, blue, i);
      if (c == lastColor) {
        plane[i] = lastAlpha;
        continue;
      }
      const float pr = c.r - background.r;
      const float pg = c.g - background.g;
      const float pb = c.b - background.b;
      float bestT = 0;
      float bestErr = std::numeric_limits<float>::infinity();
      for (const Direction& dir : directions) {
        const Color3& d = dir.d;
        const float t = ((pr * d.r + pg * d.g) + pb * d.b) / dir.lengthSquared;
        const float tc = t > 0 ? std::min(t, 1.0f) : 0.0f;  // a NaN gives 0
        const float er = pr - tc * d.r;
        const float eg = pg - tc * d.g;
        const float eb = pb - tc * d.b;
        const float err = (er * er + eg * eg) + eb * eb;
        if (err < bestErr - kMattingTie) {
          bestT = tc;
          bestErr = err;
        } else if (std::abs(err - bestErr) <= kMattingTie) {
          // Within the tie tolerance the more opaque reading wins.
          if (tc > bestT) bestErr = err;
          bestT = std::max(tc, bestT);
        }
      }
      lastColor = c;
      lastAlpha = 255.0f * bestT;
      plane[i] = lastAlpha;
    }
  });
}

// Alpha rises with the distance up to the 75th percentile of the far
// distances and stays 255 beyond it.
bool ramp(std::vector<float>& plane, std::size_t farCount, float minFar, float maxDistance,
          const CancelToken& cancel) {
  const auto k = std::size_t(std::floor(double(farCount - 1) * 0.75));
  const std::optional<float> kth = kthSmallest(plane, k, minFar, maxDistance, cancel);
  if (!kth) return false;
  const float top = *kth;
  return forEachBlock(plane.size(), cancel, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const float d = plane[i];
      plane[i] = d / top < 1.0f ? 255.0f * d / top : 255.0f;
    }
  });
}

}  // namespace

ForegroundAlpha ForegroundPlane::release(const ImageBitmap& bitmap) && {
  if (lendsOwnAlpha) return ForegroundAlpha{copyPlane(bitmap.alpha()), keyed.hasRealAlpha};
  return std::move(keyed);
}

std::optional<ForegroundAlpha> foregroundAlpha(const ImageBitmap& bitmap,
                                               const CancelToken& cancel) {
  std::optional<ForegroundPlane> plane = foregroundPlane(bitmap, cancel);
  if (!plane) return std::nullopt;
  return std::move(*plane).release(bitmap);
}

std::optional<ForegroundPlane> foregroundPlane(const ImageBitmap& bitmap,
                                               const CancelToken& cancel) {
  const std::size_t n = bitmap.pixelCount();
  const auto alpha = bitmap.alpha();

  bool hasRealAlpha = false;
  for (std::size_t start = 0; start < n && !hasRealAlpha; start += kPollStride) {
    if (cancel.isCancelled()) return std::nullopt;
    const std::size_t end = std::min(n, start + kPollStride);
    for (std::size_t i = start; i < end; ++i) {
      if (alpha[i] < 255) {
        hasRealAlpha = true;
        break;
      }
    }
  }
  if (hasRealAlpha) return ownAlpha(true);

  const Color3 background = backgroundColor(bitmap);
  if (cancel.isCancelled()) return std::nullopt;

  const auto red = bitmap.red();
  const auto green = bitmap.green();
  const auto blue = bitmap.blue();
  std::vector<float> plane = newPlane(n);
  float maxDistance = 0;
  std::size_t farCount = 0;
  float minFar = std::numeric_limits<float>::infinity();
  const bool measured = forEachBlock(n, cancel, [&](std::size_t begin, std::size_t end) {
    float* out = plane.data();
    for (std::size_t i = begin; i < end; ++i)
      out[i] = distance(pixelColor(red, green, blue, i), background);
    // The tallies run over the block while it is still in cache, in locals
    // that stay in registers.
    float blockMax = maxDistance;
    float blockMinFar = minFar;
    std::size_t blockFar = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const float d = out[i];
      blockMax = d > blockMax ? d : blockMax;
      if (d > kFarDistance) {
        ++blockFar;
        blockMinFar = d < blockMinFar ? d : blockMinFar;
      }
    }
    maxDistance = blockMax;
    minFar = blockMinFar;
    farCount += blockFar;
  });
  if (!measured || cancel.isCancelled()) return std::nullopt;

  if (farCount == 0) {
    // Nothing stands out from the border colour: a one-colour image is all
    // subject, an image of near-background shades has none.
    if (maxDistance == 0) return ownAlpha(false);
    std::fill(plane.begin(), plane.end(), 0.0f);
    return keyedAlpha(std::move(plane));
  }

  const std::optional<std::vector<Color3>> solids =
      solidForegroundColors(bitmap.width(), bitmap.height(), red, green, blue, plane, cancel);
  if (!solids || cancel.isCancelled()) return std::nullopt;

  const bool keyed = solids->size() >= 2 ? matte(bitmap, background, *solids, plane, cancel)
                                         : ramp(plane, farCount, minFar, maxDistance, cancel);
  if (!keyed) return std::nullopt;
  return keyedAlpha(std::move(plane));
}

Color3 backgroundColor(int width, int height, std::span<const float> red,
                       std::span<const float> green, std::span<const float> blue) {
  if (width <= 0 || height <= 0) return {};
  const auto w = std::size_t(width);
  const auto h = std::size_t(height);
  std::vector<std::size_t> border;
  border.reserve(2 * w + 2 * h);
  for (std::size_t x = 0; x < w; ++x) {
    border.push_back(x);
    border.push_back((h - 1) * w + x);
  }
  for (std::size_t y = 0; y < h; ++y) {
    border.push_back(y * w);
    border.push_back(y * w + w - 1);
  }
  return {median(red, border), median(green, border), median(blue, border)};
}

Color3 backgroundColor(const ImageBitmap& bitmap) {
  return backgroundColor(bitmap.width(), bitmap.height(), bitmap.red(), bitmap.green(),
                         bitmap.blue());
}

float median(std::span<const float> plane, std::span<const std::size_t> indices) {
  if (indices.empty()) return 0;
  std::vector<float> values;
  values.reserve(indices.size());
  for (const std::size_t i : indices) values.push_back(plane[i]);
  // Only the element at the middle position of the sorted order is needed.
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

std::optional<std::vector<Color3>> solidForegroundColors(
    int width, int height, std::span<const float> red, std::span<const float> green,
    std::span<const float> blue, std::span<const float> distances, const CancelToken& cancel) {
  std::vector<Color3> solids;
  if (width <= 0 || height <= 0) return solids;
  const auto w = std::size_t(width);
  const auto h = std::size_t(height);
  ColorHistogram histogram(ColorKeyKind::coarse);
  std::size_t flatCount = 0;
  Color3 lastColor{};  // flat areas repeat one colour, and with it one key
  std::uint32_t lastKey = coarseColorKey(lastColor);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = y * w + x;
      if (cancel.isCancelledAt(i)) return std::nullopt;
      if (!(distances[i] > kFarDistance)) continue;
      const Color3 c = pixelColor(red, green, blue, i);
      if (x > 0 && !isNear(c, pixelColor(red, green, blue, i - 1))) continue;
      if (x + 1 < w && !isNear(c, pixelColor(red, green, blue, i + 1))) continue;
      if (y > 0 && !isNear(c, pixelColor(red, green, blue, i - w))) continue;
      if (y + 1 < h && !isNear(c, pixelColor(red, green, blue, i + w))) continue;
      if (!(c == lastColor)) {
        lastColor = c;
        lastKey = coarseColorKey(c);
      }
      histogram.add(lastKey, c);
      ++flatCount;
    }
  }
  if (flatCount == 0) return solids;

  const auto minCount =
      std::max<std::int64_t>(4, std::int64_t(std::floor(double(flatCount) * 0.01)));
  for (const ColorBucket& bucket : sortedBuckets(histogram)) {
    if (bucket.count < minCount) break;  // bucket order: all later ones are smaller
    const Color3 mean = bucket.mean();
    const bool distinct = std::all_of(solids.begin(), solids.end(), [&](const Color3& s) {
      return distance(mean, s) > kSolidSeparation;
    });
    if (distinct) solids.push_back(mean);
  }
  if (solids.size() > kMaxSolidColors) solids.resize(kMaxSolidColors);
  return solids;
}

std::optional<float> kthSmallest(std::span<const float> values, std::size_t k, float min, float max,
                                 const CancelToken& cancel) {
  // Non-negative floats order like their unsigned bit patterns.
  const auto lo = std::bit_cast<std::uint32_t>(min);
  const auto hi = std::bit_cast<std::uint32_t>(max);
  if (lo == hi) return min;
  const int highestBit = 31 - std::countl_zero(lo ^ hi);
  int shift = (highestBit / 8) * 8;
  std::uint64_t prefix = std::uint64_t(lo) >> (shift + 8);
  for (; shift >= 0; shift -= 8) {
    std::array<std::size_t, 256> counts{};
    const bool counted =
        forEachBlock(values.size(), cancel, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            const auto v = std::bit_cast<std::uint32_t>(values[i]);
            if (v < lo || (std::uint64_t(v) >> (shift + 8)) != prefix) continue;
            ++counts[(v >> shift) & 255u];
          }
        });
    if (!counted) return std::nullopt;
    std::size_t digit = 0;
    while (digit < 256 && k >= counts[digit]) k -= counts[digit++];
    // k beyond the values not below min breaks the contract; give the largest.
    if (digit == 256) return max;
    prefix = prefix * 256 + digit;
  }
  return std::bit_cast<float>(std::uint32_t(prefix));
}

}  // namespace sketchloom::ColorLayers
