#pragma once

// The opacity levels of one palette colour in an image with transparency of
// its own: a few clearly distinct alpha values (a solid shape, its shadow, a
// highlight) plus at most one faint halo level for a soft glow.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"

namespace sketchloom::ColorLayers {

// Pixel indices lo up to (not including) hi that hold every pixel of a colour.
struct PixelRange {
  std::size_t lo = 0;
  std::size_t hi = 0;

  friend bool operator==(const PixelRange&, const PixelRange&) = default;
};

// The levels of a colour plane (the colour's foreground alpha 0...255 at its
// pixels, 0 elsewhere and everywhere outside `range`), at least one, sorted
// from highest to lowest. `maxLevels` is 4 or 8; `budget` is the trace's halo
// budget, lowered by one when a halo level is added; `maxAlpha` is the
// colour's largest alpha, above 0. Cancelled while counting: {maxAlpha};
// cancelled while looking for a halo: the levels without it.
std::vector<float> opacityLevels(std::span<const float> plane, int maxLevels, int width,
                                 PixelRange range, int& budget, float maxAlpha,
                                 const CancelToken& cancel = {});

// One level's share of a colour plane.
struct LevelPlane {
  std::vector<float> coverage;  // 0...1 per pixel, 0 off the level
  float coverageSum = 0;        // summed in 64-bit, stored as the layer weight
  std::size_t solidCount = 0;   // pixels of coverage above 0.5
};

// Splits a colour plane among its levels (highest first), each pixel going to
// the nearest level at coverage v ÷ level, at most 1. A single level reuses
// the plane itself. Absent when cancelled.
std::optional<std::vector<LevelPlane>> levelPlanes(std::vector<float> plane, PixelRange range,
                                                   std::span<const float> levels,
                                                   const CancelToken& cancel = {});

}  // namespace sketchloom::ColorLayers
