#pragma once

// Smooth outlines of one coverage plane: the plane is resampled onto a finer
// work grid, blurred, contoured with marching squares at the threshold, and
// the crossings are chained into closed point loops in source pixels.

#include <cstdint>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"

namespace sketchloom {

// Half the shoelace sum of a closed polygon (the last point joins the first):
// negative for loops that run counter-clockwise on the screen (y downwards).
// 0 for an empty polygon.
double signedArea(std::span<const Vec> polygon);

// A rectangle of pixels: columns x0 ..< x1, rows y0 ..< y1.
struct PlaneBounds {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  friend bool operator==(const PlaneBounds&, const PlaneBounds&) = default;
};

namespace ColorLayers {

// A closed polygon of at least 3 points; the first point is not repeated.
using PointLoop = std::vector<Vec>;

// Two edges of the work grid joined by one marching-squares segment. Grid
// point k = row × width + column owns edge 2k (to its right neighbour) and
// edge 2k + 1 (to the point below).
struct EdgeSegment {
  std::int64_t first = 0;
  std::int64_t second = 0;

  friend bool operator==(const EdgeSegment&, const EdgeSegment&) = default;
};

// Closed loops around the places where the softened coverage reaches
// `threshold`, in source pixels (pixel edges on whole numbers), in row-major
// order of their top-most, left-most work-grid cell. `coverage` holds
// width × height values, row-major; `scale` is the work scale (1 or 2).
// Loops enclosing less than `minArea` square pixels are left out. Empty when
// cancelled or when the plane does not hold width × height values.
//
// Cost follows the part of the plane that holds values other than zero.
std::vector<PointLoop> extractContours(std::span<const float> coverage, int width, int height,
                                       int scale, double threshold, double minArea,
                                       const CancelToken& cancel = {});

// The same, for a caller that already knows where the plane can differ from
// zero: every value outside `nonZero` must be 0 (the plane is not scanned).
std::vector<PointLoop> extractContours(std::span<const float> coverage, int width, int height,
                                       const PlaneBounds& nonZero, int scale, double threshold,
                                       double minArea, const CancelToken& cancel = {});

// A Gaussian blur with `sigma` in grid cells, applied along rows and then
// along columns. Values outside the plane count as 0 and the borders are not
// normalised, so coverage fades out towards the plane's edges. Empty when the
// plane does not hold width × height values.
std::vector<float> gaussianBlur(std::span<const float> plane, int width, int height, double sigma);

// Appends the marching-squares segments of every cell of `grid` at `level`,
// cells in row-major order. False when cancelled (the segments are then
// incomplete).
bool marchingSquares(std::span<const float> grid, int width, int height, float level,
                     std::vector<EdgeSegment>& into, const CancelToken& cancel = {});

// Where `level` crosses the grid edge `edge`, in grid coordinates.
Vec edgePoint(std::int64_t edge, int width, std::span<const float> grid, float level);

// Marching squares and chaining in one: the cleaned loops of `grid` at
// `level`, in grid coordinates. Empty when cancelled.
std::vector<PointLoop> traceLoops(std::span<const float> grid, int width, int height, float level,
                                  const CancelToken& cancel = {});

}  // namespace ColorLayers
}  // namespace sketchloom
