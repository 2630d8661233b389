#pragma once

// The quantiser chooses the palette of a trace from the pixels that are
// clearly subject, so that anti-aliased edges and faint shadows do not become
// colours of their own.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/ColorTypes.h"

namespace sketchloom::ColorLayers {

class WorkerPool;

struct Quantization {
  std::vector<Color3> palette;  // in palette order; empty when nothing qualifies or cancelled
  bool exactColors = false;     // the palette is the image's own colours: keep even tiny layers
};

// The palette of the pixels whose foreground alpha reaches the alpha cut.
// `colorCount` is read only when `automatic` (no colour count chosen) is false.
// With a pool, the counting and sampling passes run in runs of pixels on its
// threads; the palette is the same.
Quantization quantize(std::span<const float> red, std::span<const float> green,
                      std::span<const float> blue, std::span<const float> alpha, bool hasRealAlpha,
                      int colorCount, float maxAlpha, bool automatic, bool pixelExact,
                      const CancelToken& cancel = {}, WorkerPool* pool = nullptr);

// The least foreground alpha of a palette pixel, before the keyed rule that
// prefers pixels of alpha 250 and above.
float alphaCut(float maxAlpha, bool hasRealAlpha);

// Every h-th qualifying pixel is sampled, so that fewer than 80,000 samples
// reach the palette builder: 1 below 40,000 qualifying pixels, else j ÷ 40,000.
std::size_t sampleStride(std::size_t qualifying);

// The colours of the first qualifying pixel (alpha at least `cut`) and every
// `stride`-th after it, in pixel order; absent when cancelled. With a pool,
// runs of pixels are sampled on its threads, each from its place in the count
// of qualifying pixels.
std::optional<std::vector<Color3>> sampleColors(std::span<const float> red,
                                                std::span<const float> green,
                                                std::span<const float> blue,
                                                std::span<const float> alpha, float cut,
                                                std::size_t stride, const CancelToken& cancel = {},
                                                WorkerPool* pool = nullptr);

}  // namespace sketchloom::ColorLayers
