#pragma once

// The palette builder: a colour histogram proposes well-populated, mutually
// distinct colours (and rare but clearly different ones that are no blend of
// two chosen ones), and k-means moves each to the mean of its samples.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/ColorTypes.h"

namespace sketchloom::ColorLayers {

// Every pixel whose alpha is at least `cut`, in pixel order, taken as a
// sample where a list of them would be as large as the image.
struct PixelSamples {
  std::span<const float> red;
  std::span<const float> green;
  std::span<const float> blue;
  std::span<const float> alpha;  // foreground alpha, 0...255
  float cut = 0;                 // least alpha of a sample
};

// The palette of the samples, in seed order. `colorCount` is read only when
// `automatic` is false; `exactKeys` keys the histogram by exact colour
// instead of coarse cells; `maxColors` caps an automatic palette. Empty only
// when cancelled (or for no samples).
std::vector<Color3> palette(std::span<const Color3> samples, int colorCount, bool automatic,
                            bool exactKeys, int maxColors, const CancelToken& cancel = {});

// The same over pixels, streamed: the result equals that of the list of
// those pixels' colours.
std::vector<Color3> palette(const PixelSamples& samples, int colorCount, bool automatic,
                            bool exactKeys, int maxColors, const CancelToken& cancel = {});

// The distinct colours of samples (told apart by their bits) in order of
// first appearance, with how often each occurs; `colors` is empty when there
// are too many to collect (more than 65,536).
struct DistinctColors {
  std::vector<Color3> colors;
  std::vector<std::int64_t> counts;
  std::size_t total = 0;  // samples
};

// The distinct colours of the pixels; absent when cancelled.
std::optional<DistinctColors> distinctColors(const PixelSamples& samples,
                                             const CancelToken& cancel = {});

// Whether every sum of the samples' channels is exact in 64-bit, in any
// order: all channels are whole multiples of the finest step among them, and
// the largest possible sum stays within 53 bits of that step. Sums of 8-bit
// colours qualify by a wide margin; a sum that might round must keep the
// samples' own order. Then a colour's samples may be added all at once.
bool sumsAreExact(const DistinctColors& distinct);

// palette(samples, ...) with the samples' distinct colours already
// collected (not empty).
std::vector<Color3> palette(const PixelSamples& samples, const DistinctColors& distinct,
                            int colorCount, bool automatic, bool exactKeys, int maxColors,
                            const CancelToken& cancel = {});

// k-means from `seeds`: ten rounds (one for a single seed), each giving every
// seed that has samples the mean of the samples nearest to it (the first of
// equally near seeds), the channel sums in 64-bit. False when cancelled.
bool refineSeeds(std::span<const Color3> samples, std::vector<Color3>& seeds,
                 const CancelToken& cancel = {});

// True when `c` lies within 24 of the segment between two palette colours:
// anti-aliasing between two colours is not a colour of its own.
bool isBlend(std::span<const Color3> palette, const Color3& c);

}  // namespace sketchloom::ColorLayers
