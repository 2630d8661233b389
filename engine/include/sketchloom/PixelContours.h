#pragma once

// Pixel-exact outlines: polygons along pixel edges that keep only their
// corner points, for the pixel-exact style.

#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::Tracer {

// The outlines of the pixels whose `mask` value reaches `threshold` (as a
// 32-bit float; beyond the bitmap everything is outside), as contours of
// straight lines through corner points only, closed by an explicit line back
// to the start, in the order of their top-most, left-most pixel. Outer
// outlines run clockwise on the screen, holes counter-clockwise; pixels that
// touch only at a corner get outlines of their own. Polygons enclosing less
// than the larger of `minArea` and 0.5 square pixels are left out. Empty when
// cancelled or when the mask does not hold width × height values.
//
// Cost follows the rectangle the inside pixels span.
std::vector<Contour> pixelContours(std::span<const float> mask, int width, int height,
                                   double threshold, double minArea,
                                   const CancelToken& cancel = {});

// The same, for a caller that already knows where the mask can differ from
// zero: every value outside `nonZero` must be 0 (the mask is then not scanned
// as long as the threshold is above 0).
std::vector<Contour> pixelContours(std::span<const float> mask, int width, int height,
                                   const PlaneBounds& nonZero, double threshold, double minArea,
                                   const CancelToken& cancel = {});

}  // namespace sketchloom::Tracer
