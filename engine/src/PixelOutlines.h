#pragma once

// The pixel-exact outlines of one level of a colour, found from the colour's
// own pixels rather than by looking at every pixel of its box.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "BoxPlane.h"
#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"

namespace sketchloom::Tracer {

// pixelContours of a box plane that can be other than 0 only at `pixels`
// (indices into the width × height image in ascending order, all inside the
// plane's box): the same outlines, at a cost that follows the pixels and the
// walks rather than the box.
std::vector<Contour> pixelContours(const BoxPlane& plane, std::span<const std::uint32_t> pixels,
                                   int width, int height, double threshold, double minArea,
                                   const CancelToken& cancel);

// The same outlines of a level kept as its mask of inside pixels; the mask's
// memory goes with the call. `pixels`, when given, hold every inside pixel
// (ascending, inside the mask's box, in an image `width` wide); when they are
// few beside the box only they are looked at, else (and without them) the
// box is scanned.
std::vector<Contour> pixelContours(ColorLayers::PixelMask mask,
                                   std::optional<std::span<const std::uint32_t>> pixels, int width,
                                   double minArea, const CancelToken& cancel);

}  // namespace sketchloom::Tracer
