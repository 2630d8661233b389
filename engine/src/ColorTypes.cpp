/*
 * Counts colours into buckets and ranks them. The coarse kind gives every cell key its own bucket
 * up front. The exact kind appends a bucket for each new key, and an open-addressing slot table
 * maps keys to buckets, with a one-entry cache of the last key looked up. buckets() returns the
 * non-empty buckets, which sortedBuckets and firstBuckets rank by bucketOrder.
 */
#include "sketchloom/ColorTypes.h"

#include <algorithm>

namespace sketchloom::ColorLayers {

namespace {

// Fibonacci hashing spreads neighbouring colours over the table.
std::size_t slotOf(std::uint32_t key, std::size_t mask) {
  return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

ColorHistogram::ColorHistogram(ColorKeyKind kind) : kind_(kind) {
  if (kind_ == ColorKeyKind::coarse) {
    buckets_.resize(kCoarseCells);
    for (std::size_t k = 0; k < kCoarseCells; ++k) buckets_[k].key = std::uint32_t(k);
  } else {
    slots_.assign(1024, 0);
    buckets_.reserve(64);  // the few dozen colours of a small image, without growing
  }
}

ColorBucket& ColorHistogram::exactBucket(std::uint32_t key) {
  // Repeated lookups of the same key skip the probe.
  if (key == lastKey_) return buckets_[lastIndex_];
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
    const std::uint32_t entry = slots_[s];
    if (entry == 0) {
      // Keeps at most half the slots in use: with 1024 slots, a 513th key (2 × 513 > 1024) doubles
      // the table first, and the lookup starts over.
      if (2 * (buckets_.size() + 1) > slots_.size()) {
        grow();
        return exactBucket(key);
      }
      // Slots hold the bucket index plus one, so 0 marks an empty slot.
      slots_[s] = std::uint32_t(buckets_.size() + 1);
      buckets_.push_back(ColorBucket{key, {}, 0});
      lastKey_ = key;
      lastIndex_ = buckets_.size() - 1;
      return buckets_.back();
    }
    if (buckets_[entry - 1].key == key) {
      lastKey_ = key;
      lastIndex_ = entry - 1;
      return buckets_[entry - 1];
    }
  }
}

void ColorHistogram::grow() {
  // Doubling keeps the size a power of two, so size − 1 stays a valid mask; every key is placed
  // afresh.
  slots_.assign(slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    std::size_t s = slotOf(buckets_[i].key, mask);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = std::uint32_t(i + 1);
  }
}

std::vector<ColorBucket> ColorHistogram::buckets() const {
  std::vector<ColorBucket> out;
  for (const ColorBucket& b : buckets_)
    if (b.count > 0) out.push_back(b);
  return out;
}

bool bucketOrder(const ColorBucket& a, const ColorBucket& b) {
  // Most frequent first; equal counts fall back to the smaller key, so the order is fully
  // determined.
  if (a.count != b.count) return a.count > b.count;
  return a.key < b.key;
}

std::vector<ColorBucket> sortedBuckets(const ColorHistogram& histogram) {
  std::vector<ColorBucket> list = histogram.buckets();
  std::sort(list.begin(), list.end(), bucketOrder);
  return list;
}

std::vector<ColorBucket> firstBuckets(const ColorHistogram& histogram, std::size_t k) {
  std::vector<ColorBucket> list = histogram.buckets();
  // Clamping k keeps begin() + k inside the list when fewer buckets are counted.
  k = std::min(k, list.size());
  std::partial_sort(list.begin(), list.begin() + std::ptrdiff_t(k), list.end(), bucketOrder);
  list.resize(k);
  return list;
}

}  // namespace sketchloom::ColorLayers
