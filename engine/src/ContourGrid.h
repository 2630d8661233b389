#pragma once

// The plane helpers both outline styles use (the threshold as a plane level,
// whether a plane fits its size, the rectangle its interesting values live
// in) and the pieces of the smooth style alone: the blur passes, the row
// ranges they keep and the loop tracer that works on a window of the work
// grid.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::ColorLayers {
class WorkerPool;
}

namespace sketchloom::contour {

// A threshold as the 32-bit level planes are compared with. Out-of-range
// values saturate instead of invoking undefined behaviour.
inline float planeLevel(double threshold) {
  if (threshold > double(FLT_MAX)) return INFINITY;
  if (threshold < -double(FLT_MAX)) return -INFINITY;
  return float(threshold);
}

// Whether a plane holds width × height values and the sizes make sense.
inline bool planeFits(std::span<const float> plane, int width, int height) {
  return width >= 1 && height >= 1 && plane.size() >= std::size_t(width) * std::size_t(height);
}

// The smallest rectangle holding every pixel for which `selected` is true;
// empty (x0 == x1) when there is none. Reads at most every value once: after
// the first and last selected rows are found, the rows between are read only
// outside the columns already covered. False when cancelled.
template <class Selected>
bool boundsWhere(std::span<const float> plane, int width, int height, Selected selected,
                 const CancelToken& cancel, PlaneBounds& bounds) {
  bounds = {};
  const auto row = [&](int y) { return plane.data() + std::size_t(y) * std::size_t(width); };
  int top = 0;
  for (; top < height; ++top) {
    if (cancel.isCancelledAt(std::size_t(top))) return false;
    const float* p = row(top);
    int x = 0;
    while (x < width && !selected(p[x])) ++x;
    if (x < width) break;
  }
  if (top == height) return true;
  int bottom = height - 1;
  while (bottom > top) {
    const float* p = row(bottom);
    int x = 0;
    while (x < width && !selected(p[x])) ++x;
    if (x < width) break;
    --bottom;
  }
  int left = width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    if (cancel.isCancelledAt(std::size_t(y - top))) return false;
    const float* p = row(y);
    for (int x = 0; x < left; ++x)
      if (selected(p[x])) {
        left = x;
        break;
      }
    for (int x = width - 1; x > right; --x)
      if (selected(p[x])) {
        right = x;
        break;
      }
  }
  bounds = PlaneBounds{left, top, right + 1, bottom + 1};
  return true;
}

inline PlaneBounds clipped(const PlaneBounds& b, int width, int height) {
  PlaneBounds c{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width),
                std::min(b.y1, height)};
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return {};
  return c;
}

inline bool isEmpty(const PlaneBounds& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

// The normalised taps of a Gaussian of `sigma` cells, 2 × radius + 1 of them;
// empty when the radius is below 1 (no blur).
std::vector<float> gaussianKernel(double sigma);

// Columns lo ..< hi of a row, outside which the row holds only zeros. Most
// rows of a colour's work grid are zero but for a short run, and a zero term
// adds exactly +0 to a sum, so the passes below skip the zeros without
// changing a bit of their results.
struct ColumnRange {
  std::int64_t lo = 0;
  std::int64_t hi = 0;

  bool empty() const { return lo >= hi; }
};

// One blur pass along a run of `count` values whose values outside `nonZero`
// are 0: values outside the run count as 0 and every output sums its taps in
// one fixed order, the first tap first. Writes `out` inside the range it
// returns, and +0 next to it up to whole vectors of eight; outside it the
// result is 0.
ColumnRange blurRow(const float* in, ColumnRange nonZero, float* out, std::int64_t count,
                    std::span<const float> taps);

// blurRow on a row that is read from `padded`, which holds the row's values
// `radius` places on (taps.size() / 2) with as many zeros on either side,
// and 0 outside `nonZero`; `out`, which held 0 outside `held`, is left 0
// outside the returned range as blurRow leaves it.
ColumnRange blurPaddedRow(const float* padded, ColumnRange nonZero, float* out, ColumnRange held,
                          std::int64_t count, std::span<const float> taps);

// Zeros the columns of `held` outside `kept` in `row`.
inline void clearOutside(float* row, ColumnRange held, ColumnRange kept) {
  if (held.empty()) return;
  if (kept.empty()) {
    std::fill(row + held.lo, row + held.hi, 0.0f);
    return;
  }
  if (held.lo < kept.lo) std::fill(row + held.lo, row + std::min(held.hi, kept.lo), 0.0f);
  if (held.hi > kept.hi) std::fill(row + std::max(held.lo, kept.hi), row + held.hi, 0.0f);
}

// One output row of the column pass, written in full: rows[j] is the input row
// j − radius rows away (null beyond the plane), and holds 0 outside
// ranges[j] (the zeros are read: they must be there, not merely stand for
// values outside the range). Every
// output sums its taps in the same order as the row pass, so running it row
// by row over a band of rows gives exactly the whole plane's column pass.
// Returns the columns outside which the output is 0.
ColumnRange blurColumn(std::span<const float* const> rows, std::span<const ColumnRange> ranges,
                       float* out, std::int64_t count, std::span<const float> taps);

// blurColumn over the taps that add anything, already picked out in tap
// order: source row i (its tap's weight weights[i]) holds 0 outside `all`,
// the union of their ranges, across all `count` columns.
ColumnRange sumColumns(const float* const* sources, const float* weights, std::int64_t n,
                       ColumnRange all, float* out, std::int64_t count);

// Where `level` lies between grid values `from` and `to`, as a fraction of the
// edge from `from`, in 32-bit floats; the tracer and edgePoint both use it, so
// their points agree to the bit.
inline float crossing(float from, float to, float level) { return (level - from) / (to - from); }

// A rectangle of the work grid: width × height values, row-major, whose first
// value is the global grid point (left, top).
struct GridWindow {
  const float* values = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t left = 0;
  std::int64_t top = 0;
  // Per row, the columns outside which the row is 0; null when not known.
  const ColumnRange* rowRanges = nullptr;
};

// Marching squares over every cell of the window and chaining of the segments
// into cleaned loops, in global grid coordinates. With a level above 0 and
// the rows' ranges known, only cells touching a range are looked at. The
// loops, their order and their start points are those of the whole grid as long as no grid edge
// outside the window, nor on its rim, is crossed by the level (for instance
// when the grid is 0 there). False when cancelled.
// With a pool, the crossed cells are found in bands of rows on its threads.
bool traceWindow(const GridWindow& window, float level, const CancelToken& cancel,
                 std::vector<ColorLayers::PointLoop>& loops,
                 ColorLayers::WorkerPool* pool = nullptr);

// Makes rows first ..< last of a blurred work-grid window into `rows` (row
// after row, the window's width apart) and each row's non-zero columns into
// `ranges`; false when cancelled.
using RowMaker =
    std::function<bool(std::int64_t first, std::int64_t last, float* rows, ColumnRange* ranges)>;

// traceWindow on a window width × height whose rows `makeRows` makes band by
// band (on the pool's threads when there is one), without the whole window
// ever being held: the same loops, in the same order.
bool traceBands(std::int64_t width, std::int64_t height, std::int64_t left, std::int64_t top,
                float level, const RowMaker& makeRows, const CancelToken& cancel,
                std::vector<ColorLayers::PointLoop>& loops,
                ColorLayers::WorkerPool* pool = nullptr);

}  // namespace sketchloom::contour
