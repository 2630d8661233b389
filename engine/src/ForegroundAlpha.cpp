#include "sketchloom/ForegroundAlpha.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ForegroundPlane.h"
#include "PlaneMemory.h"
#include "WorkerPool.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr std::size_t kPollStride = 4096;
constexpr float kFarDistance = 32;
constexpr float kFlatDistance = 16;
constexpr float kSolidSeparation = 24;
constexpr std::size_t kMaxSolidColors = 8;
constexpr float kMattingTie = 4;
// Planes up to this many values are selected in without radix passes.
constexpr std::size_t kGatheredSelect = 16384;

// Runs body(begin, end) over first ..< last in blocks of the poll stride, so
// the inner loops stay free of the poll. False when cancelled.
template <class Body>
bool forEachBlock(std::size_t first, std::size_t last, const CancelToken& cancel, Body&& body) {
  for (std::size_t start = first; start < last; start += kPollStride) {
    if (cancel.isCancelled()) return false;
    body(start, std::min(last, start + kPollStride));
  }
  return true;
}

template <class Body>
bool forEachBlock(std::size_t n, const CancelToken& cancel, Body&& body) {
  return forEachBlock(0, n, cancel, std::forward<Body>(body));
}

// Runs pass(begin, end) over the pixel indices of bands of whole rows, on the
// pool's threads when there is one; each pass returns false when cancelled.
// Every pass below computes a pixel's value from that pixel alone, or a
// tally whose parts join exactly (counts, minima, maxima), so the bands
// change nothing.
template <class Pass>
bool inBands(std::size_t width, std::size_t height, WorkerPool* pool, Pass&& pass) {
  // A pool without workers would run its one band here, after a hand-off
  // that costs more than a small image's pass.
  if (!pool || !pool->parallel()) return pass(std::size_t(0), width * height);
  std::atomic<bool> finished = true;
  pool->forEachBand(std::int64_t(height), std::int64_t(width), [&](const RowBand& band) {
    if (!pass(std::size_t(band.first) * width, std::size_t(band.last) * width)) finished = false;
  });
  return finished;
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

// A colour whose channels are all whole numbers below 2^24: sums of millions
// of them in 64 bits are exact in any order.
bool isWhole(const Color3& c) {
  const auto whole = [](float v) { return v >= 0 && v < 16777216.0f && v == std::floor(v); };
  return whole(c.r) && whole(c.g) && whole(c.b);
}

// Writes the distances of pixels [begin, end) from the background to `out`
// and adds them to the tallies: the largest distance, the smallest far one,
// and (returned) how many are far. Four pixels at a time where the processor
// has the lanes: every lane does a pixel's arithmetic in the scalar order,
// and the tallies are a count, a maximum and a minimum, which do not depend
// on the order their values come in (a NaN distance counts in none of them).
std::size_t measureDistances(const float* red, const float* green, const float* blue,
                             const Color3& background, float* out, std::size_t begin,
                             std::size_t end, float& maxDistance, float& minFar) {
  std::size_t i = begin;
  std::size_t far = 0;
  float most = maxDistance;
  float leastFar = minFar;
#if defined(__SSE2__)
  if (end - begin >= 4) {
    const __m128 br = _mm_set1_ps(background.r);
    const __m128 bg = _mm_set1_ps(background.g);
    const __m128 bb = _mm_set1_ps(background.b);
    const __m128 farDistance = _mm_set1_ps(kFarDistance);
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 mostLanes = _mm_set1_ps(most);
    __m128 leastFarLanes = _mm_set1_ps(leastFar);
    __m128i farLanes = _mm_setzero_si128();
    for (; i + 4 <= end; i += 4) {
      const __m128 dr = _mm_sub_ps(_mm_loadu_ps(red + i), br);
      const __m128 dg = _mm_sub_ps(_mm_loadu_ps(green + i), bg);
      const __m128 db = _mm_sub_ps(_mm_loadu_ps(blue + i), bb);
      const __m128 squared =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db));
      const __m128 d = _mm_sqrt_ps(squared);
      _mm_storeu_ps(out + i, d);
      mostLanes = _mm_max_ps(d, mostLanes);  // d > most ? d : most
      const __m128 isFar = _mm_cmpgt_ps(d, farDistance);
      farLanes = _mm_sub_epi32(farLanes, _mm_castps_si128(isFar));
      const __m128 farOnly = _mm_or_ps(_mm_and_ps(isFar, d), _mm_andnot_ps(isFar, infinity));
      leastFarLanes = _mm_min_ps(farOnly, leastFarLanes);  // d < least ? d : least
    }
    alignas(16) float mosts[4];
    alignas(16) float leasts[4];
    alignas(16) std::int32_t fars[4];
    _mm_store_ps(mosts, mostLanes);
    _mm_store_ps(leasts, leastFarLanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(fars), farLanes);
    for (int lane = 0; lane < 4; ++lane) {
      most = mosts[lane] > most ? mosts[lane] : most;
      leastFar = leasts[lane] < leastFar ? leasts[lane] : leastFar;
      far += std::size_t(std::uint32_t(fars[lane]));
    }
  }
#endif
  for (; i < end; ++i) {
    const float d = distance(Color3{red[i], green[i], blue[i]}, background);
    out[i] = d;
    most = d > most ? d : most;
    if (d > kFarDistance) {
      ++far;
      leastFar = d < leastFar ? d : leastFar;
    }
  }
  maxDistance = most;
  minFar = leastFar;
  return far;
}

// The element at the middle position of the values' sorted order; only it
// is needed. Reorders the values.
float selectMiddle(std::vector<float>& values) {
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Three colour planes from one row on.
struct RowPlanes {
  const float* red;
  const float* green;
  const float* blue;
};

// out[x] = 1 when pixel x of `a` is like pixel x of `b`, else 0, for x below
// n; four at a time where the processor has the lanes, each lane in the
// scalar order of isNear.
void nearFlags(const RowPlanes& a, const RowPlanes& b, std::size_t n, std::uint8_t* out) {
  std::size_t x = 0;
#if defined(__SSE2__)
  // The four flags of each lane mask, as bytes in memory order.
  static constexpr auto kSpread = [] {
    std::array<std::uint32_t, 16> spread{};
    for (std::uint32_t m = 0; m < 16; ++m)
      for (std::uint32_t bit = 0; bit < 4; ++bit)
        if (m & (1u << bit)) spread[m] |= 1u << (8 * bit);
    return spread;
  }();
  const __m128 limit = _mm_set1_ps(kFlatDistance * kFlatDistance);
  for (; x + 4 <= n; x += 4) {
    const __m128 dr = _mm_sub_ps(_mm_loadu_ps(a.red + x), _mm_loadu_ps(b.red + x));
    const __m128 dg = _mm_sub_ps(_mm_loadu_ps(a.green + x), _mm_loadu_ps(b.green + x));
    const __m128 db = _mm_sub_ps(_mm_loadu_ps(a.blue + x), _mm_loadu_ps(b.blue + x));
    const __m128 squared =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db));
    const std::uint32_t bytes = kSpread[unsigned(_mm_movemask_ps(_mm_cmplt_ps(squared, limit)))];
    std::memcpy(out + x, &bytes, 4);  // the table is built for a little-endian processor
  }
#endif
  for (; x < n; ++x)
    out[x] = isNear({a.red[x], a.green[x], a.blue[x]}, {b.red[x], b.green[x], b.blue[x]});
}

constexpr std::size_t kCells = 512;

// The coarse cells that flat pixels fall in, kept in the order they were
// first met (bucket order is total, so a sort makes any order the same).
class FlatHistogram {
 public:
  FlatHistogram() { buckets_.reserve(kCells); }

  void add(std::size_t cell, const Color3& c) {
    bucket(cell).add(c);
    ++flatCount_;
  }
  // Adds another histogram's sums and counts, cell by cell.
  void join(const FlatHistogram& other) {
    for (const ColorBucket& part : other.buckets_) bucket(part.key).join(part);
    flatCount_ += other.flatCount_;
  }
  std::int64_t flatCount() const { return flatCount_; }
  const std::vector<ColorBucket>& buckets() const { return buckets_; }

 private:
  ColorBucket& bucket(std::size_t cell) {
    std::uint16_t& slot = slots_[cell];
    if (slot == 0) {
      buckets_.push_back(ColorBucket{std::uint32_t(cell), {}, 0});
      slot = std::uint16_t(buckets_.size());
    }
    return buckets_[slot - 1];
  }

  std::array<std::uint16_t, kCells> slots_{};  // 1 + the bucket's index; 0: none yet
  std::vector<ColorBucket> buckets_;
  std::int64_t flatCount_ = 0;
};

// Whether any of alpha[begin ..< end] is below 255, sixteen at a time where
// the processor has the lanes.
bool anyTranslucent(const float* alpha, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
#if defined(__SSE2__)
  const __m128 opaque = _mm_set1_ps(255.0f);
  for (; i + 16 <= end; i += 16) {
    const __m128 below = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(alpha + i), opaque),
                                             _mm_cmplt_ps(_mm_loadu_ps(alpha + i + 4), opaque)),
                                   _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(alpha + i + 8), opaque),
                                             _mm_cmplt_ps(_mm_loadu_ps(alpha + i + 12), opaque)));
    if (_mm_movemask_ps(below) != 0) return true;
  }
#endif
  for (; i < end; ++i)
    if (alpha[i] < 255) return true;
  return false;
}

ForegroundPlane ownAlpha(bool hasRealAlpha) { return ForegroundPlane{{{}, hasRealAlpha}, true}; }

ForegroundPlane keyedAlpha(std::vector<float> plane) {
  return ForegroundPlane{{std::move(plane), false}, false};
}

// The matte's answers for colours seen before, told apart by their bits; an
// evicted colour is simply worked out again.
class MatteCache {
 public:
  // Trivial, so that the table starts as one block of zeros: all empty.
  struct Entry {
    std::uint32_t r, g, b;
    float alpha;
    bool filled;

    bool holds(const Color3& c) const {
      return filled && r == std::bit_cast<std::uint32_t>(c.r) &&
             g == std::bit_cast<std::uint32_t>(c.g) && b == std::bit_cast<std::uint32_t>(c.b);
    }
    void hold(const Color3& c, float a) {
      r = std::bit_cast<std::uint32_t>(c.r);
      g = std::bit_cast<std::uint32_t>(c.g);
      b = std::bit_cast<std::uint32_t>(c.b);
      alpha = a;
      filled = true;
    }
  };

  // `pixels`: about how many pixels will ask, to size the table.
  explicit MatteCache(std::size_t pixels)
      : entries_(std::clamp<std::size_t>(std::bit_ceil(std::max<std::size_t>(pixels / 8, 1)), 64,
                                         2048)) {}

  Entry& entry(const Color3& c) {
    std::uint32_t hash = (std::bit_cast<std::uint32_t>(c.r) * 0x9E3779B1u) ^
                         (std::bit_cast<std::uint32_t>(c.g) * 0x85EBCA77u) ^
                         (std::bit_cast<std::uint32_t>(c.b) * 0xC2B2AE3Du);
    hash ^= hash >> 15;
    return entries_[hash & (entries_.size() - 1)];
  }

 private:
  std::vector<Entry> entries_;
};

// Unmixes a colour into a blend of the background and one solid colour: the
// blend factor along the direction that explains the colour best.
class Unmixing {
 public:
  Unmixing(const Color3& background, const std::vector<Color3>& solids) : background_(background) {
    for (const Color3& s : solids) {
      const Color3 d{s.r - background.r, s.g - background.g, s.b - background.b};
      const float lengthSquared = (d.r * d.r + d.g * d.g) + d.b * d.b;
      if (!(lengthSquared > 1e-6f) || count_ == kMaxSolidColors) continue;
      dr_[count_] = d.r;
      dg_[count_] = d.g;
      db_[count_] = d.b;
      lengthSquared_[count_] = lengthSquared;
      ++count_;
    }
  }

  float blend(const Color3& c) const {
    const float pr = c.r - background_.r;
    const float pg = c.g - background_.g;
    const float pb = c.b - background_.b;
    // Every direction's reading first, four at a time where the processor
    // has the lanes (each lane in the scalar order); then the choice, which
    // depends on the order of the directions, one after the other.
    alignas(16) std::array<float, kLanes> readings;
    alignas(16) std::array<float, kLanes> errors;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(pr);
    const __m128 g = _mm_set1_ps(pg);
    const __m128 b = _mm_set1_ps(pb);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    for (; k < count_; k += 4) {
      const __m128 dr = _mm_load_ps(&dr_[k]);
      const __m128 dg = _mm_load_ps(&dg_[k]);
      const __m128 db = _mm_load_ps(&db_[k]);
      const __m128 dot =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(r, dr), _mm_mul_ps(g, dg)), _mm_mul_ps(b, db));
      const __m128 t = _mm_div_ps(dot, _mm_load_ps(&lengthSquared_[k]));
      // t > 0 ? min(t, 1) : 0; a NaN gives 0 (+0, as the scalar 0.0f).
      const __m128 tc = _mm_and_ps(_mm_cmpgt_ps(t, zero), _mm_min_ps(t, one));
      const __m128 er = _mm_sub_ps(r, _mm_mul_ps(tc, dr));
      const __m128 eg = _mm_sub_ps(g, _mm_mul_ps(tc, dg));
      const __m128 eb = _mm_sub_ps(b, _mm_mul_ps(tc, db));
      const __m128 err =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(er, er), _mm_mul_ps(eg, eg)), _mm_mul_ps(eb, eb));
      _mm_store_ps(&readings[k], tc);
      _mm_store_ps(&errors[k], err);
    }
#endif
    for (; k < count_; ++k) {
      const float t = ((pr * dr_[k] + pg * dg_[k]) + pb * db_[k]) / lengthSquared_[k];
      const float tc = t > 0 ? std::min(t, 1.0f) : 0.0f;  // a NaN gives 0
      const float er = pr - tc * dr_[k];
      const float eg = pg - tc * dg_[k];
      const float eb = pb - tc * db_[k];
      readings[k] = tc;
      errors[k] = (er * er + eg * eg) + eb * eb;
    }
    float bestT = 0;
    float bestErr = std::numeric_limits<float>::infinity();
    for (k = 0; k < count_; ++k) {
      const float tc = readings[k];
      const float err = errors[k];
      if (err < bestErr - kMattingTie) {
        bestT = tc;
        bestErr = err;
      } else if (std::abs(err - bestErr) <= kMattingTie) {
        // Within the tie tolerance the more opaque reading wins.
        if (tc > bestT) bestErr = err;
        bestT = std::max(tc, bestT);
      }
    }
    return bestT;
  }

 private:
  // Room for every solid colour, in whole groups of four lanes; lanes past
  // the last direction hold a harmless unit length and are never read.
  static constexpr std::size_t kLanes = (kMaxSolidColors + 3) / 4 * 4;

  Color3 background_;
  std::size_t count_ = 0;
  alignas(16) std::array<float, kLanes> dr_{};
  alignas(16) std::array<float, kLanes> dg_{};
  alignas(16) std::array<float, kLanes> db_{};
  alignas(16) std::array<float, kLanes> lengthSquared_ = filled(1.0f);

  static constexpr std::array<float, kLanes> filled(float v) {
    std::array<float, kLanes> a{};
    a.fill(v);
    return a;
  }
};

// Unmixes each pixel into a blend of the background and one solid colour and
// writes 255 × the blend factor over the distance plane.
bool matte(const ImageBitmap& bitmap, const Color3& background, const std::vector<Color3>& solids,
           std::vector<float>& plane, const CancelToken& cancel, WorkerPool* pool) {
  const Unmixing unmixing(background, solids);
  const auto red = bitmap.red();
  const auto green = bitmap.green();
  const auto blue = bitmap.blue();
  const auto band = [&](std::size_t first, std::size_t last) {
    // Alpha depends on the colour alone, and flat areas repeat one colour.
    Color3 lastColor{background};
    float lastAlpha = 0;
    // Anti-aliased edges repeat the same few blends all over the image:
    // their answers are remembered by colour bits in a direct-mapped table.
    MatteCache cache(last - first);
    return forEachBlock(first, last, cancel, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        if (!(plane[i] > 0)) continue;
        const Color3 c = pixelColor(red, green, blue, i);
        if (c == lastColor) {
          plane[i] = lastAlpha;
          continue;
        }
        MatteCache::Entry& known = cache.entry(c);
        if (known.holds(c)) {
          lastColor = c;
          lastAlpha = known.alpha;
          plane[i] = lastAlpha;
          continue;
        }
        const float bestT = unmixing.blend(c);
        lastColor = c;
        lastAlpha = 255.0f * bestT;
        known.hold(c, lastAlpha);
        plane[i] = lastAlpha;
      }
    });
  };
  return inBands(std::size_t(bitmap.width()), std::size_t(bitmap.height()), pool, band);
}

// Alpha rises with the distance up to the 75th percentile of the far
// distances and stays 255 beyond it.
bool ramp(std::vector<float>& plane, std::size_t width, std::size_t height, std::size_t farCount,
          float minFar, float maxDistance, const CancelToken& cancel, WorkerPool* pool) {
  const auto k = std::size_t(std::floor(double(farCount - 1) * 0.75));
  const std::optional<float> kth =
      kthSmallest(plane, width, height, k, minFar, maxDistance, cancel, pool);
  if (!kth) return false;
  const float top = *kth;
  return inBands(width, height, pool, [&](std::size_t first, std::size_t last) {
    return forEachBlock(first, last, cancel, [&](std::size_t begin, std::size_t end) {
      std::size_t i = begin;
#if defined(__SSE2__)
      // Four at a time, each lane with the scalar's two divisions.
      const __m128 divisor = _mm_set1_ps(top);
      const __m128 full = _mm_set1_ps(255.0f);
      const __m128 one = _mm_set1_ps(1.0f);
      for (; i + 4 <= end; i += 4) {
        const __m128 d = _mm_loadu_ps(plane.data() + i);
        const __m128 below = _mm_cmplt_ps(_mm_div_ps(d, divisor), one);
        const __m128 rising = _mm_div_ps(_mm_mul_ps(full, d), divisor);
        _mm_storeu_ps(plane.data() + i,
                      _mm_or_ps(_mm_and_ps(below, rising), _mm_andnot_ps(below, full)));
      }
#endif
      for (; i < end; ++i) {
        const float d = plane[i];
        plane[i] = d / top < 1.0f ? 255.0f * d / top : 255.0f;
      }
    });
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

std::optional<ForegroundPlane> foregroundPlane(const ImageBitmap& bitmap, const CancelToken& cancel,
                                               WorkerPool* pool) {
  const std::size_t n = bitmap.pixelCount();
  const auto w = std::size_t(std::max(bitmap.width(), 0));
  const auto h = std::size_t(std::max(bitmap.height(), 0));
  const auto alpha = bitmap.alpha();

  // Any band that finds a value below 255 stops the others.
  std::atomic<bool> hasRealAlpha = false;
  const bool scanned = inBands(w, h, pool, [&](std::size_t first, std::size_t last) {
    for (std::size_t start = first; start < last && !hasRealAlpha; start += kPollStride) {
      if (cancel.isCancelled()) return false;
      const std::size_t end = std::min(last, start + kPollStride);
      if (anyTranslucent(alpha.data(), start, end)) hasRealAlpha = true;
    }
    return true;
  });
  if (hasRealAlpha) return ownAlpha(true);
  if (!scanned) return std::nullopt;

  const Color3 background = backgroundColor(bitmap);
  if (cancel.isCancelled()) return std::nullopt;

  const auto red = bitmap.red();
  const auto green = bitmap.green();
  const auto blue = bitmap.blue();
  // The bands fault the plane's pages in before it is filled with zeros.
  std::vector<float> plane = reservePlane(n);
  if (pool && pool->parallel())
    inBands(w, h, pool, [&](std::size_t first, std::size_t last) {
      populatePages(plane.data() + first, (last - first) * sizeof(float));
      return true;
    });
  plane.resize(n);
  float maxDistance = 0;
  std::size_t farCount = 0;
  float minFar = std::numeric_limits<float>::infinity();
  std::mutex tallies;
  const bool measured = inBands(w, h, pool, [&](std::size_t first, std::size_t last) {
    float bandMax = 0;
    float bandMinFar = std::numeric_limits<float>::infinity();
    std::size_t bandFar = 0;
    const bool done = forEachBlock(first, last, cancel, [&](std::size_t begin, std::size_t end) {
      bandFar += measureDistances(red.data(), green.data(), blue.data(), background, plane.data(),
                                  begin, end, bandMax, bandMinFar);
    });
    std::lock_guard lock(tallies);
    maxDistance = bandMax > maxDistance ? bandMax : maxDistance;
    minFar = bandMinFar < minFar ? bandMinFar : minFar;
    farCount += bandFar;
    return done;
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
      solidForegroundColors(bitmap.width(), bitmap.height(), red, green, blue, plane, cancel, pool);
  if (!solids || cancel.isCancelled()) return std::nullopt;

  const bool keyed = solids->size() >= 2
                         ? matte(bitmap, background, *solids, plane, cancel, pool)
                         : ramp(plane, w, h, farCount, minFar, maxDistance, cancel, pool);
  if (!keyed) return std::nullopt;
  return keyedAlpha(std::move(plane));
}

Color3 backgroundColor(int width, int height, std::span<const float> red,
                       std::span<const float> green, std::span<const float> blue) {
  if (width <= 0 || height <= 0) return {};
  const auto w = std::size_t(width);
  const auto h = std::size_t(height);
  // One buffer for the three channels, filled in the border's order, so the
  // selection sees the values just as median() would.
  std::vector<float> values(2 * w + 2 * h);
  const auto channelMedian = [&](std::span<const float> plane) {
    const float* top = plane.data();
    const float* bottom = plane.data() + (h - 1) * w;
    float* out = values.data();
    for (std::size_t x = 0; x < w; ++x) {
      *out++ = top[x];
      *out++ = bottom[x];
    }
    for (std::size_t y = 0, i = 0; y < h; ++y, i += w) {
      *out++ = plane[i];
      *out++ = plane[i + w - 1];
    }
    // A plain border (the common case) is its own median, bit for bit.
    const auto first = std::bit_cast<std::uint32_t>(values[0]);
    if (std::all_of(values.begin(), values.end(),
                    [&](float v) { return std::bit_cast<std::uint32_t>(v) == first; }))
      return values[0];
    return selectMiddle(values);
  };
  const float r = channelMedian(red);
  const float g = channelMedian(green);
  return {r, g, channelMedian(blue)};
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
  return selectMiddle(values);
}

std::optional<std::vector<Color3>> solidForegroundColors(
    int width, int height, std::span<const float> red, std::span<const float> green,
    std::span<const float> blue, std::span<const float> distances, const CancelToken& cancel) {
  return solidForegroundColors(width, height, red, green, blue, distances, cancel, nullptr);
}

std::optional<std::vector<Color3>> solidForegroundColors(
    int width, int height, std::span<const float> red, std::span<const float> green,
    std::span<const float> blue, std::span<const float> distances, const CancelToken& cancel,
    WorkerPool* pool) {
  std::vector<Color3> solids;
  if (width <= 0 || height <= 0) return solids;
  const auto w = std::size_t(width);
  const auto h = std::size_t(height);
  // Hands every flat pixel of rows [first, last) to visit(colour, its cell),
  // in pixel order; a run of one colour reuses its cell. Whether neighbours
  // are alike is worked out for whole rows first: each pair once (the
  // distance is the same both ways round), four pairs at a time. False when
  // cancelled.
  const auto forEachFlat = [&](std::size_t first, std::size_t last, auto&& visit) {
    // side[x]: pixel x − 1 is like pixel x (1 where there is none), so a
    // pixel's left and right are side[x] and side[x + 1]; up and down the
    // same for the rows above and below.
    std::vector<std::uint8_t> flags(3 * w + 1);
    std::uint8_t* side = flags.data();
    std::uint8_t* up = side + w + 1;
    std::uint8_t* down = up + w;
    side[0] = 1;
    side[w] = 1;
    const auto row = [&](std::size_t y) {
      return RowPlanes{red.data() + y * w, green.data() + y * w, blue.data() + y * w};
    };
    // Only the stretch of a row from its first far pixel to its last can
    // hold flat pixels: [lo, hi), empty when lo == hi.
    const auto farStretch = [&](std::size_t y) {
      const float* d = distances.data() + y * w;
      std::size_t lo = 0;
      std::size_t hi = w;
#if defined(__SSE2__)
      // Four at a time up to the group that holds a far one.
      const __m128 farDistance = _mm_set1_ps(kFarDistance);
      const auto anyFar = [&](std::size_t x) {
        return _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(d + x), farDistance)) != 0;
      };
      while (lo + 4 <= w && !anyFar(lo)) lo += 4;
#endif
      while (lo < w && !(d[lo] > kFarDistance)) ++lo;
#if defined(__SSE2__)
      while (hi >= lo + 4 && !anyFar(hi - 4)) hi -= 4;
#endif
      while (hi > lo && !(d[hi - 1] > kFarDistance)) --hi;
      return std::pair{lo, hi};
    };
    const auto shifted = [](const RowPlanes& p, std::size_t x) {
      return RowPlanes{p.red + x, p.green + x, p.blue + x};
    };
    auto [lo, hi] = farStretch(first);
    if (first > 0)
      nearFlags(shifted(row(first), lo), shifted(row(first - 1), lo), hi - lo, up + lo);
    else
      std::fill(up, up + w, std::uint8_t(1));
    Color3 lastColor{};
    std::size_t lastCell = coarseColorKey(lastColor) % kCells;
    std::size_t poll = (first * w + kPollStride - 1) / kPollStride * kPollStride;
    for (std::size_t y = first; y < last; ++y) {
      for (; poll < (y + 1) * w; poll += kPollStride)
        if (cancel.isCancelled()) return false;
      const RowPlanes here = row(y);
      // The flags below serve this row's stretch and, as the next row's up,
      // the next row's.
      const auto [nextLo, nextHi] = y + 1 < h ? farStretch(y + 1) : std::pair{lo, lo};
      if (y + 1 < h) {
        const std::size_t from = lo == hi ? nextLo : nextLo == nextHi ? lo : std::min(lo, nextLo);
        const std::size_t to = lo == hi ? nextHi : nextLo == nextHi ? hi : std::max(hi, nextHi);
        nearFlags(shifted(here, from), shifted(row(y + 1), from), to - from, down + from);
      } else {
        std::fill(down + lo, down + hi, std::uint8_t(1));
      }
      if (lo < hi) {
        // side[x] for x in [max(lo, 1), min(hi, w − 1)]; side[0] and side[w] stay 1.
        const std::size_t from = std::max<std::size_t>(lo, 1);
        const std::size_t to = std::min(hi, w - 1);
        if (from <= to)
          nearFlags(shifted(here, from - 1), shifted(here, from), to - from + 1, side + from);
        const float* far = distances.data() + y * w;
        const auto visitAt = [&](std::size_t x) {
          const Color3 c{here.red[x], here.green[x], here.blue[x]};
          if (!(c == lastColor)) {
            lastColor = c;
            lastCell = coarseColorKey(c) % kCells;
          }
          visit(c, lastCell);
        };
        std::size_t x = lo;
#if defined(__SSE2__)
        // Sixteen pixels at a time: a bit per flat pixel, visited in order.
        const __m128 farDistance = _mm_set1_ps(kFarDistance);
        const auto bytes = [](const std::uint8_t* p) {
          return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        for (; x + 16 <= hi; x += 16) {
          const __m128i alike = _mm_and_si128(_mm_and_si128(bytes(side + x), bytes(side + x + 1)),
                                              _mm_and_si128(bytes(up + x), bytes(down + x)));
          unsigned flat = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(alike, _mm_setzero_si128())));
          unsigned farBits = 0;
          for (unsigned q = 0; q < 4; ++q)
            farBits |=
                unsigned(_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(far + x + 4 * q), farDistance)))
                << (4 * q);
          for (flat &= farBits; flat != 0; flat &= flat - 1)
            visitAt(x + std::size_t(std::countr_zero(flat)));
        }
#endif
        for (; x < hi; ++x)
          if (far[x] > kFarDistance && (side[x] & side[x + 1] & up[x] & down[x])) visitAt(x);
      }
      std::swap(up, down);
      lo = nextLo;
      hi = nextHi;
    }
    return true;
  };
  const std::vector<RowBand> bands = pool && pool->parallel()
                                         ? pool->bands(std::int64_t(h), std::int64_t(w))
                                         : std::vector<RowBand>{{0, std::int64_t(h)}};
  FlatHistogram histogram;
  if (bands.size() == 1) {
    // One band counts in pixel order, just as the plain walk does.
    const bool finished =
        forEachFlat(0, h, [&](const Color3& c, std::size_t cell) { histogram.add(cell, c); });
    if (!finished) return std::nullopt;
  } else {
    // Whether a pixel is flat depends on it and its neighbours alone, so
    // bands find them and add them to histograms of their own. The bucket
    // sums are 64-bit: while every colour added is a whole number (as every
    // colour decoded from 8-bit channels is), each sum is exact whatever the
    // order and the bands' histograms simply add up. Otherwise the flat
    // pixels are added again one after the other, in pixel order.
    struct Tally {
      FlatHistogram histogram;
      bool whole = true;
    };
    std::vector<Tally> tallies(bands.size());
    std::atomic<bool> stopped = false;
    pool->forEach(bands.size(), [&](std::size_t b) {
      Tally& tally = tallies[b];
      Color3 lastColor{};
      const bool finished = forEachFlat(std::size_t(bands[b].first), std::size_t(bands[b].last),
                                        [&](const Color3& c, std::size_t cell) {
                                          if (tally.whole && !(c == lastColor)) {
                                            tally.whole = isWhole(c);
                                            lastColor = c;
                                          }
                                          tally.histogram.add(cell, c);
                                        });
      if (!finished) stopped = true;
    });
    if (stopped) return std::nullopt;
    const bool whole =
        w * h < (std::size_t(1) << 29) &&
        std::all_of(tallies.begin(), tallies.end(), [](const Tally& t) { return t.whole; });
    if (whole) {
      for (const Tally& tally : tallies) histogram.join(tally.histogram);
    } else {
      const bool finished =
          forEachFlat(0, h, [&](const Color3& c, std::size_t cell) { histogram.add(cell, c); });
      if (!finished) return std::nullopt;
    }
  }
  const std::int64_t flatCount = histogram.flatCount();
  if (flatCount == 0) return solids;
  std::vector<ColorBucket> listed = histogram.buckets();
  std::sort(listed.begin(), listed.end(), bucketOrder);

  const auto minCount =
      std::max<std::int64_t>(4, std::int64_t(std::floor(double(flatCount) * 0.01)));
  for (const ColorBucket& bucket : listed) {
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
  return kthSmallest(values, values.size(), 1, k, min, max, cancel, nullptr);
}

std::optional<float> kthSmallest(std::span<const float> values, std::size_t width,
                                 std::size_t height, std::size_t k, float min, float max,
                                 const CancelToken& cancel, WorkerPool* pool) {
  // Non-negative floats order like their unsigned bit patterns.
  const auto lo = std::bit_cast<std::uint32_t>(min);
  const auto hi = std::bit_cast<std::uint32_t>(max);
  if (lo == hi) return min;
  const int highestBit = 31 - std::countl_zero(lo ^ hi);
  int shift = (highestBit / 8) * 8;
  std::uint64_t prefix = std::uint64_t(lo) >> (shift + 8);
  if (values.size() < width * height) return std::nullopt;
  if ((!pool || !pool->parallel()) && width * height <= kGatheredSelect) {
    // A small plane: the values the first pass would count, gathered in one
    // pass and selected among directly. The passes only narrow that same set
    // down to the pattern of rank k in it.
    std::vector<std::uint32_t> candidates;
    candidates.reserve(width * height);
    const bool gathered =
        forEachBlock(width * height, cancel, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            const auto v = std::bit_cast<std::uint32_t>(values[i]);
            if (v >= lo && (std::uint64_t(v) >> (shift + 8)) == prefix) candidates.push_back(v);
          }
        });
    if (!gathered) return std::nullopt;
    if (k >= candidates.size()) return max;
    const auto rank = candidates.begin() + std::ptrdiff_t(k);
    std::nth_element(candidates.begin(), rank, candidates.end());
    return std::bit_cast<float>(*rank);
  }
  for (; shift >= 0; shift -= 8) {
    // Counts join exactly, whatever the bands.
    std::array<std::size_t, 256> counts{};
    std::mutex joining;
    const bool counted = inBands(width, height, pool, [&](std::size_t first, std::size_t last) {
      std::array<std::size_t, 256> bandCounts{};
      const bool done = forEachBlock(first, last, cancel, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          const auto v = std::bit_cast<std::uint32_t>(values[i]);
          if (v < lo || (std::uint64_t(v) >> (shift + 8)) != prefix) continue;
          ++bandCounts[(v >> shift) & 255u];
        }
      });
      std::lock_guard lock(joining);
      for (std::size_t d = 0; d < 256; ++d) counts[d] += bandCounts[d];
      return done;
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
