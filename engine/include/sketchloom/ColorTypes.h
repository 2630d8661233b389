#pragma once

// The colour form of the colour-layer stage and its histogram cells.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sketchloom {

// A colour on the 0...255 scale in 32-bit floats: background, foreground,
// palette and sample colours. Widened to RGB only when a layer is made.
struct Color3 {
  float r = 0;
  float g = 0;
  float b = 0;

  friend bool operator==(const Color3&, const Color3&) = default;
};

// (dr² + dg²) + db² in 32-bit floats, bracketed as the thresholds expect.
inline float squaredDistance(const Color3& a, const Color3& b) {
  const float dr = a.r - b.r;
  const float dg = a.g - b.g;
  const float db = a.b - b.b;
  return (dr * dr + dg * dg) + db * db;
}

// Euclidean distance of red, green and blue in 32-bit floats.
inline float distance(const Color3& a, const Color3& b) { return std::sqrt(squaredDistance(a, b)); }

namespace ColorLayers {

// Whole part of a channel limited to 0...255; a channel that is not a number gives 0.
inline int wholeChannel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return int(v);
}

// A channel rounded to a whole number with halves away from zero, limited to 0...255.
inline int roundedChannel(float v) {
  const int i = wholeChannel(v);
  // v − i is exact here, so this avoids the rounding slip of int(v + 0.5f).
  return (i < 255 && v - float(i) >= 0.5f) ? i + 1 : i;
}

// 512 cells of 32 levels per channel.
inline std::uint32_t coarseColorKey(const Color3& c) {
  return std::uint32_t((wholeChannel(c.r) / 32) * 64 + (wholeChannel(c.g) / 32) * 8 +
                       wholeChannel(c.b) / 32);
}

// R × 65536 + G × 256 + B of the rounded channels.
inline std::uint32_t exactColorKey(const Color3& c) {
  return std::uint32_t(roundedChannel(c.r) * 65536 + roundedChannel(c.g) * 256 +
                       roundedChannel(c.b));
}

// Channel sums of many colours. They are kept in 64-bit: a 32-bit sum stops
// being exact past 2^24, so a large flat area would average to the wrong colour.
struct ColorSum {
  double r = 0;
  double g = 0;
  double b = 0;

  void add(const Color3& c) {
    r += double(c.r);
    g += double(c.g);
    b += double(c.b);
  }

  // sum ÷ count per channel, stored as 32-bit floats; count must be above 0.
  Color3 mean(std::int64_t count) const {
    const double n = double(count);
    return {float(r / n), float(g / n), float(b / n)};
  }
};

// One histogram cell: the colours whose key is `key`.
struct ColorBucket {
  std::uint32_t key = 0;   // coarse or exact colour key
  ColorSum sum;            // channel sums of the colours added
  std::int64_t count = 0;  // colours added

  void add(const Color3& c) {
    sum.add(c);
    ++count;
  }
  // Adds another bucket's sums and count, as though its colours had been
  // added here after these (exactly so while the sums are exact).
  void join(const ColorBucket& other) {
    sum.r += other.sum.r;
    sum.g += other.sum.g;
    sum.b += other.sum.b;
    count += other.count;
  }
  Color3 mean() const { return sum.mean(count); }
};

enum class ColorKeyKind { coarse, exact };

// A map from colour key to bucket. Coarse keys live in a flat table of 512
// cells; exact keys in an open-addressing table, since an image may have
// millions of distinct colours.
class ColorHistogram {
 public:
  explicit ColorHistogram(ColorKeyKind kind);

  ColorKeyKind kind() const { return kind_; }

  // Adds the colour to the bucket of its key.
  void add(const Color3& c) {
    add(kind_ == ColorKeyKind::coarse ? coarseColorKey(c) : exactColorKey(c), c);
  }

  // Adds the colour to the bucket of a key the caller already computed.
  void add(std::uint32_t key, const Color3& c) {
    ColorBucket& b = bucket(key);
    if (b.count == 0) ++size_;
    b.add(c);
  }

  // Adds `count` samples of one colour at once, as that many calls of
  // add(key, c) would while every sum they form is exact (whole-number
  // channels, as of colours decoded from 8-bit channels).
  void add(std::uint32_t key, const Color3& c, std::int64_t count) {
    ColorBucket& b = bucket(key);
    if (b.count == 0) ++size_;
    const double n = double(count);
    b.sum.r += double(c.r) * n;
    b.sum.g += double(c.g) * n;
    b.sum.b += double(c.b) * n;
    b.count += count;
  }

  // Number of keys that have a bucket.
  std::size_t size() const { return size_; }

  // The buckets in no particular order, empty ones left out.
  std::vector<ColorBucket> buckets() const;

 private:
  ColorBucket& bucket(std::uint32_t key) {
    if (kind_ == ColorKeyKind::coarse) return buckets_[key % kCoarseCells];
    // Flat areas ask for the key just asked for: no call for those.
    return key == lastKey_ ? buckets_[lastIndex_] : exactBucket(key);
  }
  ColorBucket& exactBucket(std::uint32_t key);
  void grow();

  static constexpr std::uint32_t kEmpty = 0xffffffffu;
  static constexpr std::size_t kCoarseCells = 512;

  ColorKeyKind kind_;
  std::size_t size_ = 0;
  std::vector<ColorBucket> buckets_;  // coarse: indexed by key; exact: dense
  std::vector<std::uint32_t> slots_;  // exact: bucket index + 1 per slot, 0 when free
  std::uint32_t lastKey_ = kEmpty;    // exact: flat areas hit the same key again and again
  std::size_t lastIndex_ = 0;
};

// Bucket order: count descending, then key ascending. Keys are distinct, so
// the order is total and the list depends only on what was added.
bool bucketOrder(const ColorBucket& a, const ColorBucket& b);

// The histogram's buckets in bucket order.
std::vector<ColorBucket> sortedBuckets(const ColorHistogram& histogram);

// Only the first `k` buckets in bucket order, without sorting the rest.
std::vector<ColorBucket> firstBuckets(const ColorHistogram& histogram, std::size_t k);

}  // namespace ColorLayers
}  // namespace sketchloom
