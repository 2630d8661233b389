#pragma once

// How much of each pixel is subject rather than background: the image's own
// alpha when it has transparency, else alpha keyed against the border colour.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/ColorTypes.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom {

struct ForegroundAlpha {
  std::vector<float> alpha;   // 0...255 per pixel, row-major like the bitmap
  bool hasRealAlpha = false;  // alpha is the image's own, not keyed
};

namespace ColorLayers {

// The foreground alpha of a bitmap; absent only when cancelled. Every call
// repeats the work: the trace and its accuracy measure agree by calling it
// on the same bitmap.
std::optional<ForegroundAlpha> foregroundAlpha(const ImageBitmap& bitmap,
                                               const CancelToken& cancel = {});

// Median of the colour planes over the border pixels, channel by channel.
Color3 backgroundColor(int width, int height, std::span<const float> red,
                       std::span<const float> green, std::span<const float> blue);
Color3 backgroundColor(const ImageBitmap& bitmap);

// The value at position count ÷ 2 of the plane's values at `indices`, sorted
// ascending (the upper middle for even counts). `indices` must not be empty.
float median(std::span<const float> plane, std::span<const std::size_t> indices);

// The means of the densest mutually distinct groups of flat pixels (far from
// the background and like their neighbours), at most 8; absent when cancelled.
std::optional<std::vector<Color3>> solidForegroundColors(
    int width, int height, std::span<const float> red, std::span<const float> green,
    std::span<const float> blue, std::span<const float> distances, const CancelToken& cancel = {});

// The value of rank k (from 0) among the values not below `min`, by a radix
// select over the bit patterns of non-negative floats. `max` is the largest
// value and k is below the number of values not below `min`. Absent when
// cancelled.
std::optional<float> kthSmallest(std::span<const float> values, std::size_t k, float min, float max,
                                 const CancelToken& cancel = {});

}  // namespace ColorLayers
}  // namespace sketchloom
