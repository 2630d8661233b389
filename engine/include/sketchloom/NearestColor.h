#pragma once

// The palette colour nearest to a pixel colour, and a cache of the answers:
// anti-aliased edges repeat the same few blends all over an image, not only
// next to each other, and a palette of exact colours may hold 256 of them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sketchloom/ColorTypes.h"

namespace sketchloom::ColorLayers {

// The index of the palette colour at the least squared distance, the first of
// equals (a distance that is not a number is never less). The palette is not
// empty.
inline std::uint32_t nearestColor(std::span<const Color3> palette, const Color3& c) {
  std::uint32_t best = 0;
  float bestDistance = squaredDistance(c, palette[0]);
  for (std::uint32_t k = 1; k < palette.size(); ++k) {
    const float d = squaredDistance(c, palette[k]);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

// The least squared distance from `c` over palette colours given channel by
// channel in `blocks` blocks of eight (padding: not-a-number colours), and the
// lowest index among equals; every value finite. Eight colours are compared
// side by side, with AVX2 where the processor has it.
std::uint32_t nearestInBlocks(const float* red, const float* green, const float* blue,
                              std::size_t blocks, const Color3& c);

// nearestColor with eight palette colours compared side by side. Each lane
// keeps the first of its least distances; the lanes then give the least
// distance and, among equals, the lowest index, which is nearestColor's
// answer whenever no distance is not a number, that is for finite colours.
class NearestColorSearch {
 public:
  static constexpr std::size_t kBlock = 8;

  explicit NearestColorSearch(std::span<const Color3> palette) : palette_(palette) {
    finite_ = std::all_of(palette.begin(), palette.end(), isFinite);
    // Only palettes of a block or more are searched in blocks.
    if (!finite_ || palette.size() < kBlock) return;
    blocks_ = (palette.size() + kBlock - 1) / kBlock;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    r_.assign(blocks_ * kBlock, nan);
    g_ = r_;
    b_ = r_;
    for (std::size_t k = 0; k < palette.size(); ++k) {
      r_[k] = palette[k].r;
      g_[k] = palette[k].g;
      b_[k] = palette[k].b;
    }
  }

  std::uint32_t nearest(const Color3& c) const {
    if (blocks_ == 0 || !isFinite(c)) return nearestColor(palette_, c);
    return nearestInBlocks(r_.data(), g_.data(), b_.data(), blocks_, c);
  }

 private:
  static bool isFinite(const Color3& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b);
  }

  std::span<const Color3> palette_;
  bool finite_ = false;
  std::size_t blocks_ = 0;
  std::vector<float> r_, g_, b_;  // channel by channel, padded to whole blocks
};

// The nearest palette colour, remembered for colours seen before (told apart
// by their bits) in a direct-mapped table; an evicted colour is simply
// looked up again.
class NearestColorCache {
 public:
  // `pixels`: about how many colours will be asked, to size the table.
  NearestColorCache(std::span<const Color3> palette, std::size_t pixels)
      : search_(palette),
        entries_(std::clamp<std::size_t>(std::bit_ceil(std::max<std::size_t>(pixels / 4, 1)), 64,
                                         4096)) {}

  std::uint32_t nearest(const Color3& c) {
    const std::uint32_t r = std::bit_cast<std::uint32_t>(c.r);
    const std::uint32_t g = std::bit_cast<std::uint32_t>(c.g);
    const std::uint32_t b = std::bit_cast<std::uint32_t>(c.b);
    std::uint32_t hash = (r * 0x9E3779B1u) ^ (g * 0x85EBCA77u) ^ (b * 0xC2B2AE3Du);
    hash ^= hash >> 15;
    Entry& e = entries_[hash & (entries_.size() - 1)];
    if (e.indexPlusOne == 0 || e.r != r || e.g != g || e.b != b)
      e = Entry{r, g, b, search_.nearest(c) + 1};
    return e.indexPlusOne - 1;
  }

 private:
  struct Entry {
    std::uint32_t r = 0, g = 0, b = 0;
    std::uint32_t indexPlusOne = 0;  // 0: empty
  };
  NearestColorSearch search_;
  std::vector<Entry> entries_;
};

}  // namespace sketchloom::ColorLayers
