#include "sketchloom/Palette.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "sketchloom/NearestColor.h"

namespace sketchloom::ColorLayers {

namespace {

constexpr float kSeedSeparation = 24;
constexpr float kRareSeparation = 96;
constexpr float kBlendDistance = 24;
constexpr int kIterations = 10;

// A sample list held in memory.
struct ListSamples {
  std::span<const Color3> list;

  template <class Visit>
  bool forEach(const CancelToken& cancel, Visit&& visit) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (cancel.isCancelledAt(i)) return false;
      visit(list[i]);
    }
    return true;
  }
};

// The qualifying pixels of an image, visited in place; the sample index, not
// the pixel index, decides where cancellation is polled, as for a list.
struct StreamedSamples {
  const PixelSamples& pixels;

  template <class Visit>
  bool forEach(const CancelToken& cancel, Visit&& visit) const {
    const std::size_t n = pixels.alpha.size();
    const float cut = pixels.cut;
    std::size_t sample = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(pixels.alpha[i] >= cut)) continue;
      if (cancel.isCancelledAt(sample)) return false;
      visit(Color3{pixels.red[i], pixels.green[i], pixels.blue[i]});
      ++sample;
    }
    return true;
  }
};

bool fartherThan(const std::vector<Color3>& seeds, const Color3& c, float separation) {
  return std::all_of(seeds.begin(), seeds.end(),
                     [&](const Color3& s) { return distance(c, s) > separation; });
}

std::vector<Color3> automaticSeeds(const ColorHistogram& histogram, std::size_t sampleCount,
                                   int maxColors) {
  const std::vector<ColorBucket> buckets = sortedBuckets(histogram);
  const std::size_t cap = std::size_t(std::max(maxColors, 0));
  const auto minCount =
      std::max<std::int64_t>(4, std::int64_t(std::floor(0.002 * double(sampleCount))));
  std::vector<Color3> seeds;
  for (const ColorBucket& bucket : buckets) {
    if (bucket.count < minCount) break;
    const Color3 mean = bucket.mean();
    if (fartherThan(seeds, mean, kSeedSeparation)) seeds.push_back(mean);
  }
  if (seeds.size() > cap) seeds.resize(cap);
  if (seeds.empty()) seeds.push_back(buckets.front().mean());
  if (seeds.size() >= cap) return seeds;

  // Rare colours join only when clearly different and not a blend of two
  // chosen ones, so anti-aliased edges do not become colours of their own.
  const auto minSmall =
      std::max<std::int64_t>(4, std::int64_t(std::floor(1e-4 * double(sampleCount))));
  for (const ColorBucket& bucket : buckets) {
    if (bucket.count >= minCount) continue;
    if (bucket.count < minSmall) break;
    const Color3 mean = bucket.mean();
    if (fartherThan(seeds, mean, kRareSeparation) && !isBlend(seeds, mean)) {
      seeds.push_back(mean);
      if (seeds.size() >= cap) break;
    }
  }
  return seeds;
}

std::vector<Color3> fixedSeeds(const ColorHistogram& histogram, int colorCount) {
  const std::size_t k = std::size_t(std::max(colorCount, 1));
  std::vector<Color3> seeds;
  for (const ColorBucket& bucket : firstBuckets(histogram, k)) seeds.push_back(bucket.mean());
  return seeds;
}

bool sameBits(const Color3& a, const Color3& b) {
  return std::bit_cast<std::uint32_t>(a.r) == std::bit_cast<std::uint32_t>(b.r) &&
         std::bit_cast<std::uint32_t>(a.g) == std::bit_cast<std::uint32_t>(b.g) &&
         std::bit_cast<std::uint32_t>(a.b) == std::bit_cast<std::uint32_t>(b.b);
}

class DistinctCollector {
 public:
  // Beyond this many distinct colours the samples are mostly distinct anyway:
  // rounds over them would save little, and the table would grow with the
  // image (a photograph streamed pixel by pixel).
  static constexpr std::size_t kMaxColors = std::size_t(1) << 16;
  static constexpr std::size_t kFirstColors = 64;

  DistinctCollector() : slots_(1024, 0) {
    // Small images have a few dozen colours: no growing for those.
    out_.colors.reserve(kFirstColors);
    out_.counts.reserve(kFirstColors);
  }

  // True once there are too many distinct colours; later colours are then
  // not collected.
  bool full() const { return full_; }

  // Adds `count` samples of colour `c`.
  void add(const Color3& c, std::int64_t count = 1) {
    if (full_) return;
    out_.total += std::size_t(count);
    if (!out_.colors.empty() && sameBits(c, out_.colors[last_])) {
      out_.counts[last_] += count;
      return;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash(c) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) {
        if (out_.colors.size() >= kMaxColors) {
          full_ = true;
          out_ = {};
          slots_ = {};
          return;
        }
        last_ = out_.colors.size();
        out_.colors.push_back(c);
        out_.counts.push_back(count);
        slots_[slot] = std::uint32_t(last_ + 1);
        if (2 * out_.colors.size() > slots_.size()) grow();
        return;
      }
      if (sameBits(out_.colors[held - 1], c)) {
        last_ = held - 1;
        out_.counts[last_] += count;
        return;
      }
    }
  }

  DistinctColors take() { return std::move(out_); }

 private:
  static std::size_t hash(const Color3& c) {
    const std::uint32_t h = (std::bit_cast<std::uint32_t>(c.r) * 0x9E3779B1u) ^
                            (std::bit_cast<std::uint32_t>(c.g) * 0x85EBCA77u) ^
                            (std::bit_cast<std::uint32_t>(c.b) * 0xC2B2AE3Du);
    return h ^ (h >> 16);
  }

  void grow() {
    std::vector<std::uint32_t> bigger(slots_.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::size_t i = 0; i < out_.colors.size(); ++i) {
      std::size_t slot = hash(out_.colors[i]) & mask;
      while (bigger[slot] != 0) slot = (slot + 1) & mask;
      bigger[slot] = std::uint32_t(i + 1);
    }
    slots_.swap(bigger);
  }

  std::vector<std::uint32_t> slots_;  // colour index + 1, 0 when free
  DistinctColors out_;
  std::size_t last_ = 0;
  bool full_ = false;
};

}  // namespace

bool sumsAreExact(const DistinctColors& d) {
  int lowest = 1000, highest = -1000;
  for (const Color3& c : d.colors) {
    for (const float v : {c.r, c.g, c.b}) {
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(v) & 0x7fffffffu;
      if (bits == 0) continue;
      const int exponent = int(bits >> 23);
      if (exponent == 0 || exponent == 0xff) return false;  // subnormal, infinite or NaN
      lowest = std::min(lowest, exponent);
      highest = std::max(highest, exponent);
    }
  }
  if (highest < lowest) return true;  // only zeros
  // A float is a 24-bit whole number times 2^(exponent − 150); the total
  // stays below 2^(bit_width(total) + highest − 126).
  return (highest - lowest) + int(std::bit_width(d.total)) <= 29;
}

namespace {

// The distinct colours channel by channel, padded to whole blocks, so the
// nearest seeds of a block of colours are found side by side.
constexpr std::size_t kBlock = 8;
using FloatBlock = float __attribute__((vector_size(kBlock * sizeof(float))));
using IndexBlock = std::int32_t __attribute__((vector_size(kBlock * sizeof(std::int32_t))));

struct ChannelColumns {
  // Plain floats, read a block at a time without any claim on alignment: the
  // blocks are read by code built with and without AVX.
  std::vector<float> r, g, b;
  std::size_t blocks = 0;

  explicit ChannelColumns(const std::vector<Color3>& colors)
      : blocks((colors.size() + kBlock - 1) / kBlock) {
    r.assign(blocks * kBlock, 0.0f);
    g.assign(blocks * kBlock, 0.0f);
    b.assign(blocks * kBlock, 0.0f);
    for (std::size_t i = 0; i < colors.size(); ++i) {
      r[i] = colors[i].r;
      g[i] = colors[i].g;
      b[i] = colors[i].b;
    }
  }
};

// The nearest seed of every distinct colour (padding lanes included), each
// lane asking the seeds in order with nearestColor's arithmetic and
// comparison: lanes are independent, so their width changes no answer.
[[gnu::target_clones("avx2", "default")]] bool nearestSeeds(const ChannelColumns& columns,
                                                            const std::vector<Color3>& seeds,
                                                            std::vector<std::int32_t>& nearest,
                                                            const CancelToken& cancel) {
  nearest.resize(columns.blocks * kBlock);
  for (std::size_t block = 0; block < columns.blocks; ++block) {
    if (cancel.isCancelledAt(block * kBlock)) return false;
    // No helper function: a vector this wide crosses calls differently with
    // and without AVX, and a helper would not be cloned with its caller.
    FloatBlock r, g, b;
    std::memcpy(&r, columns.r.data() + block * kBlock, sizeof r);
    std::memcpy(&g, columns.g.data() + block * kBlock, sizeof g);
    std::memcpy(&b, columns.b.data() + block * kBlock, sizeof b);
    FloatBlock bestDistance;
    IndexBlock best{};
    for (std::size_t s = 0; s < seeds.size(); ++s) {
      const FloatBlock dr = r - seeds[s].r, dg = g - seeds[s].g, db = b - seeds[s].b;
      const FloatBlock dist = (dr * dr + dg * dg) + db * db;
      if (s == 0) {
        bestDistance = dist;
        continue;
      }
      const IndexBlock closer = dist < bestDistance;
      bestDistance = closer ? dist : bestDistance;
      best = closer ? IndexBlock{} + std::int32_t(s) : best;
    }
    std::memcpy(nearest.data() + block * kBlock, &best, sizeof best);
  }
  return true;
}

// Adds (`sign` 1) or takes away (-1) one distinct colour's samples in the
// sums of seed `s`. Under sumsAreExact every sum of colour × count terms is
// exact, so taking away the terms of a colour that moved to another seed
// leaves the very sum that adding up the ones that stayed gives.
void account(const DistinctColors& d, std::size_t i, std::size_t s, double sign,
             std::vector<ColorSum>& sums, std::vector<std::int64_t>& counts) {
  const Color3& c = d.colors[i];
  const double count = sign * double(d.counts[i]);
  sums[s].r += double(c.r) * count;
  sums[s].g += double(c.g) * count;
  sums[s].b += double(c.b) * count;
  counts[s] += sign > 0 ? d.counts[i] : -d.counts[i];
}

// One k-means round's sums over distinct colours: colour × count is exact, so
// under sumsAreExact these equal the sums over the samples one by one. After
// the first round only the colours whose nearest seed changed are moved
// between the sums; `previous` holds each colour's seed of the round before
// (empty before the first).
bool distinctRound(const DistinctColors& d, const ChannelColumns& columns,
                   const std::vector<Color3>& seeds, std::vector<std::int32_t>& nearest,
                   std::vector<std::int32_t>& previous, std::vector<ColorSum>& sums,
                   std::vector<std::int64_t>& counts, const CancelToken& cancel) {
  if (!nearestSeeds(columns, seeds, nearest, cancel)) return false;
  if (previous.empty()) {
    std::fill(sums.begin(), sums.end(), ColorSum{});
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t i = 0; i < d.colors.size(); ++i)
      account(d, i, std::size_t(nearest[i]), 1, sums, counts);
  } else {
    for (std::size_t i = 0; i < d.colors.size(); ++i) {
      if (nearest[i] == previous[i]) continue;
      account(d, i, std::size_t(previous[i]), -1, sums, counts);
      account(d, i, std::size_t(nearest[i]), 1, sums, counts);
    }
  }
  previous.swap(nearest);
  return true;
}

// The samples' distinct colours; empty when there are too many to collect.
// Absent when cancelled.
template <class Samples>
std::optional<DistinctColors> distinctColors(const Samples& samples, const CancelToken& cancel) {
  DistinctCollector collector;
  if (!samples.forEach(cancel, [&](const Color3& c) { collector.add(c); })) return std::nullopt;
  if (collector.full()) return DistinctColors{};
  return collector.take();
}

// `known`: the samples' distinct colours when already collected.
template <class Samples>
bool kMeans(const Samples& samples, std::vector<Color3>& seeds, const CancelToken& cancel,
            const DistinctColors* known = nullptr) {
  const int iterations = seeds.size() == 1 ? 1 : kIterations;
  // Images repeat few colours many times: rounds over the distinct colours
  // cost what those are, not what the samples are.
  DistinctColors collected;
  if (iterations > 1 && !known) {
    std::optional<DistinctColors> found = distinctColors(samples, cancel);
    if (!found) return false;
    collected = std::move(*found);
  }
  const DistinctColors& distinct = known ? *known : collected;
  const bool exact = iterations > 1 && !distinct.colors.empty() && sumsAreExact(distinct);
  const ChannelColumns columns(exact ? distinct.colors : std::vector<Color3>{});
  std::vector<ColorSum> sums(seeds.size());
  std::vector<std::int64_t> counts(seeds.size());
  std::vector<std::int32_t> nearest, previous;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    if (exact) {
      if (!distinctRound(distinct, columns, seeds, nearest, previous, sums, counts, cancel))
        return false;
    } else {
      std::fill(sums.begin(), sums.end(), ColorSum{});
      std::fill(counts.begin(), counts.end(), 0);
      // Flat areas repeat one colour many times; its nearest seed is the same.
      Color3 last{};
      std::size_t lastSeed = nearestColor(seeds, last);
      const bool done = samples.forEach(cancel, [&](const Color3& c) {
        if (!(c == last)) {
          last = c;
          lastSeed = nearestColor(seeds, c);
        }
        sums[lastSeed].add(c);
        ++counts[lastSeed];
      });
      if (!done) return false;
    }
    bool moved = false;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
      if (counts[s] == 0) continue;
      const Color3 mean = sums[s].mean(counts[s]);
      moved = moved || !sameBits(mean, seeds[s]);
      seeds[s] = mean;
    }
    // From unchanged seeds every further round would repeat this one exactly.
    if (!moved) break;
  }
  return true;
}

// `known`: the samples' distinct colours when already collected.
template <class Samples>
std::vector<Color3> buildPalette(const Samples& samples, int colorCount, bool automatic,
                                 bool exactKeys, int maxColors, const CancelToken& cancel,
                                 const DistinctColors* known = nullptr) {
  // The distinct colours k-means goes over serve the histogram too: while
  // every sum is exact, a colour's samples can be added all at once.
  std::optional<DistinctColors> collected;
  if (!known) {
    collected = distinctColors(samples, cancel);
    if (!collected) return {};
  }
  const DistinctColors* const distinct = known ? known : &*collected;
  ColorHistogram histogram(exactKeys ? ColorKeyKind::exact : ColorKeyKind::coarse);
  std::size_t sampleCount = 0;
  if (!distinct->colors.empty() && sumsAreExact(*distinct)) {
    for (std::size_t i = 0; i < distinct->colors.size(); ++i) {
      const Color3& c = distinct->colors[i];
      histogram.add(exactKeys ? exactColorKey(c) : coarseColorKey(c), c, distinct->counts[i]);
    }
    sampleCount = distinct->total;
  } else {
    const bool counted = samples.forEach(cancel, [&](const Color3& c) {
      histogram.add(c);
      ++sampleCount;
    });
    if (!counted) return {};
  }
  if (sampleCount == 0) return {};
  std::vector<Color3> seeds = automatic ? automaticSeeds(histogram, sampleCount, maxColors)
                                        : fixedSeeds(histogram, colorCount);
  if (!kMeans(samples, seeds, cancel, distinct)) return {};
  return seeds;
}

}  // namespace

std::vector<Color3> palette(std::span<const Color3> samples, int colorCount, bool automatic,
                            bool exactKeys, int maxColors, const CancelToken& cancel) {
  return buildPalette(ListSamples{samples}, colorCount, automatic, exactKeys, maxColors, cancel);
}

std::vector<Color3> palette(const PixelSamples& samples, int colorCount, bool automatic,
                            bool exactKeys, int maxColors, const CancelToken& cancel) {
  return buildPalette(StreamedSamples{samples}, colorCount, automatic, exactKeys, maxColors,
                      cancel);
}

std::vector<Color3> palette(const PixelSamples& samples, const DistinctColors& distinct,
                            int colorCount, bool automatic, bool exactKeys, int maxColors,
                            const CancelToken& cancel) {
  return buildPalette(StreamedSamples{samples}, colorCount, automatic, exactKeys, maxColors, cancel,
                      &distinct);
}

std::optional<DistinctColors> distinctColors(const PixelSamples& samples,
                                             const CancelToken& cancel) {
  constexpr std::size_t kPollStride = 4096;
  const float* const alpha = samples.alpha.data();
  const float* const red = samples.red.data();
  const float* const green = samples.green.data();
  const float* const blue = samples.blue.data();
  const std::size_t n = samples.alpha.size();
  const float cut = samples.cut;
  DistinctCollector collector;
  // A run of one colour, told apart by its bits, is added at once: flat
  // areas and pixel art repeat a colour many times in a row.
  std::uint32_t r = 0, g = 0, b = 0;
  std::int64_t run = 0;
  for (std::size_t i = 0; i < n;) {
    // Polled at every pixel index that is a multiple of kPollStride.
    if (cancel.isCancelledAt(i)) return std::nullopt;
    const std::size_t stop = std::min(n, i + kPollStride - (i & (kPollStride - 1)));
    for (; i < stop; ++i) {
      if (!(alpha[i] >= cut)) continue;
      const std::uint32_t ri = std::bit_cast<std::uint32_t>(red[i]);
      const std::uint32_t gi = std::bit_cast<std::uint32_t>(green[i]);
      const std::uint32_t bi = std::bit_cast<std::uint32_t>(blue[i]);
      if (run > 0 && ri == r && gi == g && bi == b) {
        ++run;
        continue;
      }
      if (run > 0)
        collector.add({std::bit_cast<float>(r), std::bit_cast<float>(g), std::bit_cast<float>(b)},
                      run);
      r = ri, g = gi, b = bi;
      run = 1;
    }
  }
  if (run > 0)
    collector.add({std::bit_cast<float>(r), std::bit_cast<float>(g), std::bit_cast<float>(b)}, run);
  if (collector.full()) return DistinctColors{};
  return collector.take();
}

bool refineSeeds(std::span<const Color3> samples, std::vector<Color3>& seeds,
                 const CancelToken& cancel) {
  if (seeds.empty()) return true;
  return kMeans(ListSamples{samples}, seeds, cancel);
}

bool isBlend(std::span<const Color3> palette, const Color3& c) {
  if (palette.size() < 2) return false;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Color3& a = palette[i];
    const Color3 ac{c.r - a.r, c.g - a.g, c.b - a.b};
    for (std::size_t j = i + 1; j < palette.size(); ++j) {
      const Color3 d{palette[j].r - a.r, palette[j].g - a.g, palette[j].b - a.b};
      const float lengthSquared = (d.r * d.r + d.g * d.g) + d.b * d.b;
      if (lengthSquared == 0) continue;
      const float t = ((ac.r * d.r + ac.g * d.g) + ac.b * d.b) / lengthSquared;
      const float tc = t > 0 ? std::min(t, 1.0f) : 0.0f;  // a NaN gives 0
      const Color3 nearest{a.r + tc * d.r, a.g + tc * d.g, a.b + tc * d.b};
      if (distance(c, nearest) < kBlendDistance) return true;
    }
  }
  return false;
}

}  // namespace sketchloom::ColorLayers
