#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>

#include "ContourGrid.h"
#include "WorkerPool.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom {
namespace contour {

namespace {

// The edges of a cell, named by side.
enum Side : std::uint8_t { top, left, right, bottom };

struct CellCase {
  std::uint8_t count = 0;  // segments, 0...2
  std::array<Side, 2> first{};
  std::array<Side, 2> second{};
};

// Indexed by the cell code (TL 1, TR 2, BR 4, BL 8), plus 16 when the cell is
// a saddle whose centre is inside. Complementary codes share one entry, so a
// segment's stored direction does not depend on which side is inside.
constexpr std::array<CellCase, 32> makeCases() {
  std::array<CellCase, 32> t{};
  const auto one = [&](int a, int b, Side s1, Side s2) {
    t[std::size_t(a)] = t[std::size_t(b)] = CellCase{1, {s1, s1}, {s2, s2}};
  };
  one(1, 14, left, top);
  one(2, 13, top, right);
  one(3, 12, left, right);
  one(4, 11, right, bottom);
  one(6, 9, top, bottom);
  one(7, 8, bottom, left);
  t[5] = CellCase{2, {left, right}, {top, bottom}};
  t[5 + 16] = CellCase{2, {top, bottom}, {right, left}};
  t[10] = CellCase{2, {top, bottom}, {right, left}};
  t[10 + 16] = CellCase{2, {left, right}, {top, bottom}};
  return t;
}

constexpr std::array<CellCase, 32> cases = makeCases();

inline bool inside(float v, float level) { return v >= level; }  // NaN is outside

// The case index of the cell whose top-left point is at `k` in a grid `width`
// values wide.
inline std::uint8_t cellCase(const float* g, std::int64_t k, std::int64_t width, float level) {
  const float tl = g[k], tr = g[k + 1], br = g[k + width + 1], bl = g[k + width];
  const int code = int(inside(tl, level)) | int(inside(tr, level)) << 1 |
                   int(inside(br, level)) << 2 | int(inside(bl, level)) << 3;
  if (code == 5 || code == 10) {
    const float centre = (((tl + tr) + br) + bl) * 0.25f;
    if (inside(centre, level)) return std::uint8_t(code + 16);
  }
  return std::uint8_t(code);
}

// Global identity of a cell side; (c, r) is the cell's top-left point.
inline std::int64_t edgeID(std::int64_t c, std::int64_t r, std::int64_t width, Side side) {
  switch (side) {
    case top:
      return 2 * (r * width + c);
    case left:
      return 2 * (r * width + c) + 1;
    case right:
      return 2 * (r * width + c + 1) + 1;
    case bottom:
      return 2 * ((r + 1) * width + c);
  }
  return 0;
}

inline Side opposite(Side side) {
  switch (side) {
    case top:
      return bottom;
    case left:
      return right;
    case right:
      return left;
    case bottom:
      return top;
  }
  return top;
}

// Walks the window's cells. Edges are named by the window-local identity of
// edgeID; positions are offset to global grid coordinates only in the points.
// Cell codes are worked out a row at a time for the scan and again, from the
// grid, for the cells a walk enters, so the only per-cell state is two visited
// bits.
class LoopTracer {
 public:
  LoopTracer(const GridWindow& w, float level)
      : w_(w), level_(level), cellWidth_(w.width - 1), cellHeight_(w.height - 1) {}

  // The cells the level crosses are found band by band, on the pool's
  // threads when there is one, and then walked one after the other in
  // row-major order, as one scan of the whole window would.
  bool run(const CancelToken& cancel, std::vector<ColorLayers::PointLoop>& loops,
           ColorLayers::WorkerPool* pool) {
    if (cellWidth_ < 1 || cellHeight_ < 1) return true;
    if (cellWidth_ > std::int64_t(UINT32_MAX)) throw std::bad_alloc();
    visited_.assign(std::size_t((2 * cellWidth_ * cellHeight_ + 63) / 64), 0);
    const std::vector<ColorLayers::RowBand> bands =
        pool ? pool->bands(cellHeight_, cellWidth_)
             : std::vector<ColorLayers::RowBand>{{0, cellHeight_}};
    std::vector<CrossedCells> crossed(bands.size());
    std::atomic<bool> stopped = false;
    const auto scan = [&](std::size_t i) {
      if (!scanBand(bands[i], cancel, crossed[i])) stopped = true;
    };
    if (pool)
      pool->forEach(bands.size(), scan);
    else
      scan(0);
    if (stopped) return false;

    std::size_t polls = 0;
    ColorLayers::PointLoop points;
    for (std::size_t i = 0; i < bands.size(); ++i) {
      const CrossedCells& cells = crossed[i];
      std::size_t k = 0;
      for (std::int64_t r = bands[i].first; r < bands[i].last; ++r) {
        const std::size_t end = cells.rowEnds[std::size_t(r - bands[i].first)];
        for (; k < end; ++k) {
          const std::int64_t c = cells.columns[k];
          const CellCase& cc = cases[cellCase(w_.values, r * w_.width + c, w_.width, level_)];
          for (int s = 0; s < cc.count; ++s) {
            if (!markVisited(c, r, s)) continue;
            if (cancel.isCancelledAt(polls++)) return false;
            if (!walk(c, r, cc.first[std::size_t(s)], cc.second[std::size_t(s)], cancel, polls,
                      points))
              return false;
            clean(points);
            if (points.size() >= 3) loops.push_back(points);
          }
        }
      }
    }
    return true;
  }

 private:
  // The cells of a band whose corners are not all inside or all outside, by
  // column, row after row; rowEnds[j] is where the band's row j ends.
  struct CrossedCells {
    std::vector<std::uint32_t> columns;
    std::vector<std::size_t> rowEnds;
  };

  bool scanBand(const ColorLayers::RowBand& band, const CancelToken& cancel,
                CrossedCells& out) const {
    // Zeros are outside a level above 0: only cells touching a row's range
    // can be crossed.
    const bool sparse = w_.rowRanges && level_ > 0;
    out.rowEnds.reserve(std::size_t(band.last - band.first));
    for (std::int64_t r = band.first; r < band.last; ++r) {
      if (cancel.isCancelled()) return false;
      std::int64_t first = 0, last = cellWidth_;
      if (sparse) {
        const contour::ColumnRange a = w_.rowRanges[r], b = w_.rowRanges[r + 1];
        const contour::ColumnRange both =
            a.empty()   ? b
            : b.empty() ? a
                        : contour::ColumnRange{std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
        first = both.empty() ? 0 : std::max<std::int64_t>(0, both.lo - 1);
        last = both.empty() ? 0 : std::min(cellWidth_, both.hi);
      }
      const float* g = w_.values + r * w_.width;
      for (std::int64_t c = first; c < last; ++c) {
        const int code = int(inside(g[c], level_)) | int(inside(g[c + 1], level_)) << 1 |
                         int(inside(g[c + w_.width + 1], level_)) << 2 |
                         int(inside(g[c + w_.width], level_)) << 3;
        if (code != 0 && code != 15) out.columns.push_back(std::uint32_t(c));
      }
      out.rowEnds.push_back(out.columns.size());
    }
    return true;
  }

  // Marks segment s of cell (c, r); false when it was marked already.
  bool markVisited(std::int64_t c, std::int64_t r, int s) {
    const std::size_t bit = std::size_t(2 * (r * cellWidth_ + c) + s);
    std::uint64_t& word = visited_[bit / 64];
    const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
  }

  Vec point(std::int64_t c, std::int64_t r, Side side) const {
    if (side == right) ++c;
    if (side == bottom) ++r;
    const std::int64_t k = r * w_.width + c;
    const float v = w_.values[k];
    if (side == top || side == bottom)
      return {double(c + w_.left) + double(crossing(v, w_.values[k + 1], level_)),
              double(r + w_.top)};
    return {double(c + w_.left),
            double(r + w_.top) + double(crossing(v, w_.values[k + w_.width], level_))};
  }

  // Follows the segments from the start segment's second edge, through the
  // neighbouring cell across each edge, until the loop returns to the start
  // edge or runs into an edge no unvisited segment continues.
  bool walk(std::int64_t c, std::int64_t r, Side startSide, Side side, const CancelToken& cancel,
            std::size_t& polls, ColorLayers::PointLoop& points) {
    const std::int64_t start = edgeID(c, r, w_.width, startSide);
    points.clear();
    points.push_back(point(c, r, startSide));
    for (;;) {
      if (cancel.isCancelledAt(polls++)) return false;
      points.push_back(point(c, r, side));
      std::int64_t nc = c, nr = r;
      switch (side) {
        case top:
          --nr;
          break;
        case left:
          --nc;
          break;
        case right:
          ++nc;
          break;
        case bottom:
          ++nr;
          break;
      }
      if (nc < 0 || nr < 0 || nc >= cellWidth_ || nr >= cellHeight_) return true;
      const Side entry = opposite(side);
      const CellCase& cc = cases[cellCase(w_.values, nr * w_.width + nc, w_.width, level_)];
      int s = 0;
      while (s < cc.count && cc.first[std::size_t(s)] != entry &&
             cc.second[std::size_t(s)] != entry)
        ++s;
      if (s == cc.count || !markVisited(nc, nr, s)) return true;
      c = nc;
      r = nr;
      side =
          cc.first[std::size_t(s)] == entry ? cc.second[std::size_t(s)] : cc.first[std::size_t(s)];
      if (edgeID(c, r, w_.width, side) == start) return true;
    }
  }

  // Drops points within 1e-6 of the last kept one, then a last point that
  // closes onto the first.
  static void clean(ColorLayers::PointLoop& points) {
    const auto near = [](Vec a, Vec b) {
      const double dx = a.x - b.x, dy = a.y - b.y;
      return std::sqrt(dx * dx + dy * dy) <= 1e-6;
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (kept == 0 || !near(points[i], points[kept - 1])) points[kept++] = points[i];
    points.resize(kept);
    if (points.size() >= 2 && near(points.back(), points.front())) points.pop_back();
  }

  const GridWindow& w_;
  const float level_;
  const std::int64_t cellWidth_;
  const std::int64_t cellHeight_;
  std::vector<std::uint64_t> visited_;  // two bits per cell, one per segment
};

}  // namespace

bool traceWindow(const GridWindow& window, float level, const CancelToken& cancel,
                 std::vector<ColorLayers::PointLoop>& loops, ColorLayers::WorkerPool* pool) {
  return LoopTracer(window, level).run(cancel, loops, pool);
}

}  // namespace contour

namespace ColorLayers {

bool marchingSquares(std::span<const float> grid, int width, int height, float level,
                     std::vector<EdgeSegment>& into, const CancelToken& cancel) {
  if (!contour::planeFits(grid, width, height)) return true;
  for (std::int64_t r = 0; r + 1 < height; ++r) {
    if (cancel.isCancelled()) return false;
    for (std::int64_t c = 0; c + 1 < width; ++c) {
      const auto& cc = contour::cases[contour::cellCase(grid.data(), r * width + c, width, level)];
      for (int s = 0; s < cc.count; ++s)
        into.push_back({contour::edgeID(c, r, width, cc.first[std::size_t(s)]),
                        contour::edgeID(c, r, width, cc.second[std::size_t(s)])});
    }
  }
  return true;
}

Vec edgePoint(std::int64_t edge, int width, std::span<const float> grid, float level) {
  const std::int64_t k = edge / 2;
  const std::int64_t next = k + (edge % 2 == 0 ? 1 : std::int64_t(width));
  if (width < 1 || edge < 0 || next >= std::int64_t(grid.size())) return {NAN, NAN};
  const std::int64_t c = k % width, r = k / width;
  const float v = grid[std::size_t(k)];
  if (edge % 2 == 0)
    return {double(c) + double(contour::crossing(v, grid[std::size_t(k + 1)], level)), double(r)};
  return {double(c), double(r) + double(contour::crossing(v, grid[std::size_t(k + width)], level))};
}

std::vector<PointLoop> traceLoops(std::span<const float> grid, int width, int height, float level,
                                  const CancelToken& cancel) {
  std::vector<PointLoop> loops;
  if (!contour::planeFits(grid, width, height)) return loops;
  const contour::GridWindow all{grid.data(), width, height, 0, 0};
  if (!contour::traceWindow(all, level, cancel, loops)) loops.clear();
  return loops;
}

}  // namespace ColorLayers
}  // namespace sketchloom
