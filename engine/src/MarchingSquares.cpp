#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>
#include <new>
#include <tuple>
#include <utility>

#include "ContourGrid.h"
#include "Lanes.h"
#include "PlaneBuffer.h"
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

// Four cells side by side: lane i is the cell whose top-left point is at
// row[i]. A lane is all ones when the level crosses the cell, that is when its
// four corners are neither all inside nor all outside; only the comparisons
// are made, in vectors, so the cells found are those the one-cell test finds.
using Floats4 = float __attribute__((vector_size(4 * sizeof(float))));
using Mask4 = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));

inline Mask4 crossed4(const float* row, const float* below, float level) {
  const Mask4 tl = lanes::load<Floats4>(row) >= level, tr = lanes::load<Floats4>(row + 1) >= level;
  const Mask4 bl = lanes::load<Floats4>(below) >= level,
              br = lanes::load<Floats4>(below + 1) >= level;
  return (tl | tr | bl | br) & ~(tl & tr & bl & br);
}

inline bool anyLane(Mask4 m) {
  std::uint64_t half[2];
  std::memcpy(half, &m, sizeof half);
  return (half[0] | half[1]) != 0;
}

// Whether each of four values side by side is inside, as bits 0 ... 3.
inline unsigned insideFour(const float* p, float level) {
  const Mask4 m = lanes::load<Floats4>(p) >= level;
#if defined(__SSE__)
  return unsigned(__builtin_ia32_movmskps(Floats4(m)));
#else
  return unsigned(m[0] & 1) | unsigned(m[1] & 2) | unsigned(m[2] & 4) | unsigned(m[3] & 8);
#endif
}

// Whether each value of a row `count` values long is inside, a bit a column
// (bit c % 64 of word c / 64), for words fromWord ..< toWord; bits past the
// row's end are 0. The words' first `k` bits are made elsewhere (eight at a
// time with AVX) and passed in `bits`.
[[gnu::always_inline]] inline std::uint64_t insideBitsFrom(const float* p, std::int64_t k,
                                                           std::int64_t n, float level,
                                                           std::uint64_t bits) {
  for (; k + 4 <= n; k += 4) bits |= std::uint64_t(insideFour(p + k, level)) << k;
  for (; k < n; ++k) bits |= std::uint64_t(inside(p[k], level)) << k;
  return bits;
}

const bool kWideBits = [] {
  __builtin_cpu_init();
  return bool(__builtin_cpu_supports("avx2"));
}();

[[gnu::target("avx2")]] void insideBitsWide(const float* row, std::int64_t count,
                                            std::int64_t fromWord, std::int64_t toWord, float level,
                                            std::uint64_t* words) {
  const __m256 threshold = _mm256_set1_ps(level);
  for (std::int64_t w = fromWord; w < toWord; ++w) {
    const float* p = row + 64 * w;
    const std::int64_t n = std::min<std::int64_t>(64, count - 64 * w);
    std::uint64_t bits = 0;
    std::int64_t k = 0;
    // Ordered: NaN is outside, as in inside().
    for (; k + 8 <= n; k += 8)
      bits |= std::uint64_t(unsigned(
                  _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(p + k), threshold, _CMP_GE_OQ))))
              << k;
    words[w] = insideBitsFrom(p, k, n, level, bits);
  }
}

void insideBits(const float* row, std::int64_t count, std::int64_t fromWord, std::int64_t toWord,
                float level, std::uint64_t* words) {
  if (kWideBits) return insideBitsWide(row, count, fromWord, toWord, level, words);
  for (std::int64_t w = fromWord; w < toWord; ++w)
    words[w] =
        insideBitsFrom(row + 64 * w, 0, std::min<std::int64_t>(64, count - 64 * w), level, 0);
}

// The case index of a cell from its corners: top left, top right, bottom
// right, bottom left.
inline std::uint8_t caseOf(const float v[4], float level) {
  const float tl = v[0], tr = v[1], br = v[2], bl = v[3];
  const int code = int(inside(tl, level)) | int(inside(tr, level)) << 1 |
                   int(inside(br, level)) << 2 | int(inside(bl, level)) << 3;
  if (code == 5 || code == 10) {
    const float centre = (((tl + tr) + br) + bl) * 0.25f;
    if (inside(centre, level)) return std::uint8_t(code + 16);
  }
  return std::uint8_t(code);
}

// The case index of the cell whose top-left point is at `k` in a grid `width`
// values wide.
inline std::uint8_t cellCase(const float* g, std::int64_t k, std::int64_t width, float level) {
  const float corners[4] = {g[k], g[k + 1], g[k + width + 1], g[k + width]};
  return caseOf(corners, level);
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

// Drops points within 1e-6 of the last kept one, then a last point that
// closes onto the first.
void cleanLoop(ColorLayers::PointLoop& points) {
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

// The walk both tracers share: the crossed cells are visited in row-major
// order and each unvisited segment starts a loop. Where a tracer finds a
// cell's four corners (TL, TR, BR, BL) is its own: `cornersAt(c, r, v)` gives
// them, false for a cell it knows nothing crosses.
class LoopWalker {
 protected:
  LoopWalker(std::int64_t width, std::int64_t height, std::int64_t left, std::int64_t top,
             float level)
      : gridWidth_(width),
        left_(left),
        top_(top),
        level_(level),
        cellWidth_(width - 1),
        cellHeight_(height - 1) {}

  // The cells lo ..< hi of a cell row that can cross a level above 0: those
  // touching the non-zero columns a and b of the grid rows above and below
  // it, from the cell left of the first.
  std::pair<std::int64_t, std::int64_t> crossableCells(const ColumnRange& a,
                                                       const ColumnRange& b) const {
    const ColumnRange both = a.empty()   ? b
                             : b.empty() ? a
                                         : ColumnRange{std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
    if (both.empty()) return {0, 0};
    return {std::max<std::int64_t>(0, both.lo - 1), std::min(cellWidth_, both.hi)};
  }

  void clearVisited() { visited_.assign(std::size_t((2 * cellWidth_ * cellHeight_ + 63) / 64), 0); }

  // Walks the crossed cells of every band, row by row: cellsOf(b) gives band
  // b's columns and row ends, cornersOf(b, k, c, r, v) the corners of its
  // crossed cell k at (c, r).
  template <class Bands, class CellsOf, class CornersOf, class CornersAt>
  bool walkCrossed(const Bands& bands, CellsOf cellsOf, CornersOf cornersOf, CornersAt cornersAt,
                   const CancelToken& cancel, std::vector<ColorLayers::PointLoop>& loops) {
    std::size_t polls = 0;
    ColorLayers::PointLoop points;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      const auto& cells = cellsOf(b);
      std::size_t k = 0;
      for (std::int64_t r = bands[b].first; r < bands[b].last; ++r) {
        const std::size_t end = cells.rowEnds[std::size_t(r - bands[b].first)];
        for (; k < end; ++k) {
          const std::int64_t c = cells.columns[k];
          float v[4] = {};
          cornersOf(b, k, c, r, v);
          if (!walksFromCell(c, r, v, cornersAt, cancel, polls, points, loops)) return false;
        }
      }
    }
    return true;
  }

  // Walks the cells of a grid held whole, row r at values + r × gridWidth_
  // (rowRanges, when given, as traceWindow takes them), starting a walk from
  // each crossed cell as the scan finds it: the order of walkCrossed over one
  // band of every row, without a list of the crossed cells, and with each
  // cell's corners read where they are.
  bool walkGrid(const float* values, const ColumnRange* rowRanges, const CancelToken& cancel,
                std::vector<ColorLayers::PointLoop>& loops) {
    const std::int64_t width = gridWidth_;
    auto cornersAt = [values, width](std::int64_t c, std::int64_t r, float v[4]) {
      const float* g = values + r * width + c;
      v[0] = g[0], v[1] = g[1], v[2] = g[width + 1], v[3] = g[width];
      return true;
    };
    std::size_t polls = 0;
    ColorLayers::PointLoop points;
    const auto startAt = [&](std::int64_t c, std::int64_t r) {
      float v[4];
      cornersAt(c, r, v);
      return walksFromCell(c, r, v, cornersAt, cancel, polls, points, loops);
    };
    // The inside bits of the two grid rows in use, row g in held[g % 2], each
    // made where a cell row asks for them and kept for the next.
    struct HeldBits {
      std::int64_t row = -1;
      std::int64_t fromWord = 0;
      std::int64_t toWord = 0;
      std::vector<std::uint64_t> words;
    };
    HeldBits held[2];
    for (HeldBits& h : held) h.words.resize(std::size_t(width / 64 + 2));
    const auto bits = [&](std::int64_t row, std::int64_t fromWord, std::int64_t toWord) {
      HeldBits& h = held[row % 2];
      if (h.row != row) {
        h.row = row;
        h.fromWord = fromWord;
        h.toWord = toWord;
        insideBits(values + row * width, width, fromWord, toWord, level_, h.words.data());
      } else if (fromWord < h.fromWord || toWord > h.toWord) {
        h.fromWord = std::min(h.fromWord, fromWord);
        h.toWord = std::max(h.toWord, toWord);
        insideBits(values + row * width, width, h.fromWord, h.toWord, level_, h.words.data());
      }
      return static_cast<const std::uint64_t*>(h.words.data());
    };
    // Zeros are outside a level above 0: only cells touching a row's range
    // can be crossed.
    const bool sparse = rowRanges && level_ > 0;
    for (std::int64_t r = 0; r < cellHeight_; ++r) {
      if (cancel.isCancelled()) return false;
      std::int64_t lo = 0, hi = cellWidth_;
      if (sparse) std::tie(lo, hi) = crossableCells(rowRanges[r], rowRanges[r + 1]);
      if (lo >= hi) continue;
      // Cells lo ..< hi read values lo ... hi of rows r and r + 1.
      const std::int64_t firstWord = lo / 64, lastWord = hi / 64 + 1;
      const std::uint64_t* top = bits(r, firstWord, lastWord);
      const std::uint64_t* bottom = bits(r + 1, firstWord, lastWord);
      for (std::int64_t w = firstWord; 64 * w < hi; ++w) {
        // Bit i stands for the cell at 64 w + i; its right corners are the
        // next bit, which for the last cell of a word is the next word's
        // first (held whenever that cell is in lo ..< hi).
        const std::uint64_t tl = top[w], tr = tl >> 1 | top[w + 1] << 63;
        const std::uint64_t bl = bottom[w], br = bl >> 1 | bottom[w + 1] << 63;
        std::uint64_t crossed = (tl | tr | bl | br) & ~(tl & tr & bl & br);
        const std::int64_t from = std::max<std::int64_t>(0, lo - 64 * w);
        const std::int64_t to = std::min<std::int64_t>(64, hi - 64 * w);
        crossed &= ~std::uint64_t(0) << from;
        if (to < 64) crossed &= (std::uint64_t(1) << to) - 1;
        for (; crossed; crossed &= crossed - 1)
          if (!startAt(64 * w + std::countr_zero(crossed), r)) return false;
      }
    }
    return true;
  }

  const std::int64_t gridWidth_;
  const std::int64_t left_;
  const std::int64_t top_;
  const float level_;
  const std::int64_t cellWidth_;
  const std::int64_t cellHeight_;

 private:
  // Marks segment s of cell (c, r); false when it was marked already.
  bool markVisited(std::int64_t c, std::int64_t r, int s) {
    const std::size_t bit = std::size_t(2 * (r * cellWidth_ + c) + s);
    std::uint64_t& word = visited_[bit / 64];
    const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
  }

  Vec point(std::int64_t c, std::int64_t r, Side side, const float v[4]) const {
    switch (side) {
      case top:
        return {double(c + left_) + double(crossing(v[0], v[1], level_)), double(r + top_)};
      case bottom:
        return {double(c + left_) + double(crossing(v[3], v[2], level_)), double(r + 1 + top_)};
      case left:
        return {double(c + left_), double(r + top_) + double(crossing(v[0], v[3], level_))};
      case right:
        return {double(c + 1 + left_), double(r + top_) + double(crossing(v[1], v[2], level_))};
    }
    return {};
  }

  // Walks each loop that starts at a segment of cell (c, r), corners v, not
  // yet visited, and keeps the loops of at least three points.
  template <class CornersAt>
  bool walksFromCell(std::int64_t c, std::int64_t r, const float v[4], CornersAt& cornersAt,
                     const CancelToken& cancel, std::size_t& polls, ColorLayers::PointLoop& points,
                     std::vector<ColorLayers::PointLoop>& loops) {
    const CellCase& cc = cases[caseOf(v, level_)];
    for (int s = 0; s < cc.count; ++s) {
      if (!markVisited(c, r, s)) continue;
      if (cancel.isCancelledAt(polls++)) return false;
      if (!walk(c, r, cc.first[std::size_t(s)], cc.second[std::size_t(s)], cornersAt, cancel, polls,
                points))
        return false;
      cleanLoop(points);
      if (points.size() >= 3) loops.push_back(points);
    }
    return true;
  }

  // Follows the segments from the start segment's second edge, through the
  // neighbouring cell across each edge, until the loop returns to the start
  // edge or runs into an edge no unvisited segment continues.
  template <class CornersAt>
  bool walk(std::int64_t c, std::int64_t r, Side startSide, Side side, CornersAt& cornersAt,
            const CancelToken& cancel, std::size_t& polls, ColorLayers::PointLoop& points) {
    const std::int64_t start = edgeID(c, r, gridWidth_, startSide);
    float v[4] = {};
    cornersAt(c, r, v);
    points.clear();
    points.push_back(point(c, r, startSide, v));
    for (;;) {
      if (cancel.isCancelledAt(polls++)) return false;
      points.push_back(point(c, r, side, v));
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
      float next[4] = {};
      if (!cornersAt(nc, nr, next)) return true;  // a cell nothing crosses
      const Side entry = opposite(side);
      const CellCase& cc = cases[caseOf(next, level_)];
      int s = 0;
      while (s < cc.count && cc.first[std::size_t(s)] != entry &&
             cc.second[std::size_t(s)] != entry)
        ++s;
      if (s == cc.count || !markVisited(nc, nr, s)) return true;
      c = nc;
      r = nr;
      std::copy(next, next + 4, v);
      side =
          cc.first[std::size_t(s)] == entry ? cc.second[std::size_t(s)] : cc.first[std::size_t(s)];
      if (edgeID(c, r, gridWidth_, side) == start) return true;
    }
  }

  std::vector<std::uint64_t> visited_;  // two bits per cell, one per segment
};

// Walks the window's cells. Edges are named by the window-local identity of
// edgeID; positions are offset to global grid coordinates only in the points.
// Cell codes are worked out a row at a time for the scan and again, from the
// grid, for the cells a walk enters, so the only per-cell state is two visited
// bits.
class LoopTracer : LoopWalker {
 public:
  LoopTracer(const GridWindow& w, float level)
      : LoopWalker(w.width, w.height, w.left, w.top, level), w_(w) {}

  // The cells the level crosses are found band by band, on the pool's
  // threads when there is one, and then walked one after the other in
  // row-major order, as one scan of the whole window would.
  bool run(const CancelToken& cancel, std::vector<ColorLayers::PointLoop>& loops,
           ColorLayers::WorkerPool* pool) {
    if (cellWidth_ < 1 || cellHeight_ < 1) return true;
    if (cellWidth_ > std::int64_t(UINT32_MAX)) throw std::bad_alloc();
    clearVisited();
    const std::vector<ColorLayers::RowBand> bands =
        pool ? pool->bands(cellHeight_, cellWidth_)
             : std::vector<ColorLayers::RowBand>{{0, cellHeight_}};
    if (bands.size() == 1) return walkGrid(w_.values, w_.rowRanges, cancel, loops);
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

    const auto cornersAt = [&](std::int64_t c, std::int64_t r, float v[4]) {
      const float* g = w_.values + r * w_.width + c;
      v[0] = g[0], v[1] = g[1], v[2] = g[w_.width + 1], v[3] = g[w_.width];
      return true;
    };
    return walkCrossed(
        bands, [&](std::size_t i) -> const CrossedCells& { return crossed[i]; },
        [&](std::size_t, std::size_t, std::int64_t c, std::int64_t r, float v[4]) {
          cornersAt(c, r, v);
        },
        cornersAt, cancel, loops);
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

  const GridWindow& w_;
};

// The grid values a band of the banded tracer holds at most while it runs.
constexpr std::int64_t kKeptBandValues = std::int64_t(1) << 17;

// The tracer of a window whose blurred rows are made band by band and not
// kept: each band keeps only its crossed cells with their four corners (or,
// where nearly every cell is crossed, its rows, which then take less room).
// The walk between cells then reads those, so the loops are the ones
// LoopTracer finds on the whole window.
class BandedTracer : LoopWalker {
 public:
  BandedTracer(std::int64_t width, std::int64_t height, std::int64_t left, std::int64_t top,
               float level)
      : LoopWalker(width, height, left, top, level), width_(width) {}

  bool run(const RowMaker& makeRows, const CancelToken& cancel,
           std::vector<ColorLayers::PointLoop>& loops, ColorLayers::WorkerPool* pool) {
    if (cellWidth_ < 1 || cellHeight_ < 1) return true;
    if (cellWidth_ > std::int64_t(UINT32_MAX)) throw std::bad_alloc();
    clearVisited();
    // Bands of at most kKeptBandValues grid values: only those running at
    // once hold their rows.
    if (pool) {
      bands_ = pool->bands(cellHeight_, cellWidth_, kKeptBandValues);
    } else {
      const std::int64_t height = std::max<std::int64_t>(1, kKeptBandValues / width_);
      for (std::int64_t first = 0; first < cellHeight_; first += height)
        bands_.push_back({first, std::min(cellHeight_, first + height)});
    }
    if (bands_.size() == 1) {
      // One band holds the whole window: its rows are kept and walked as
      // they are.
      PlaneBuffer rows = PlaneBuffer::uninitialized(std::size_t((cellHeight_ + 1) * width_));
      std::vector<ColumnRange> ranges(static_cast<std::size_t>(cellHeight_ + 1));
      if (!makeRows(0, cellHeight_ + 1, rows.data(), ranges.data())) return false;
      return walkGrid(rows.data(), ranges.data(), cancel, loops);
    }
    cells_ = std::vector<Band>(bands_.size());
    bandOfRow_.resize(std::size_t(cellHeight_));
    for (std::size_t b = 0; b < bands_.size(); ++b)
      for (std::int64_t r = bands_[b].first; r < bands_[b].last; ++r)
        bandOfRow_[std::size_t(r)] = std::uint32_t(b);
    std::atomic<bool> stopped = false;
    const auto scan = [&](std::size_t b) {
      if (!scanBand(b, makeRows, cancel)) stopped = true;
    };
    if (pool) {
      pool->forEach(bands_.size(), scan);
    } else {
      for (std::size_t b = 0; b < bands_.size() && !stopped; ++b) scan(b);
    }
    if (stopped) return false;

    return walkCrossed(
        bands_, [&](std::size_t b) -> const Band& { return cells_[b]; },
        [&](std::size_t b, std::size_t k, std::int64_t c, std::int64_t r, float v[4]) {
          corners(b, k, c, r, v);
        },
        [&](std::int64_t c, std::int64_t r, float v[4]) { return cornersAt(c, r, v); }, cancel,
        loops);
  }

 private:
  struct Band {
    std::vector<std::uint32_t> columns;  // crossed cells, row after row
    std::vector<std::size_t> rowEnds;    // where each of the band's rows ends
    std::vector<float> corners;          // four a crossed cell, when not dense
    PlaneBuffer rows;                    // the band's grid rows, when dense
  };

  // Makes the band's grid rows (one more than its cell rows) and keeps its
  // crossed cells.
  bool scanBand(std::size_t b, const RowMaker& makeRows, const CancelToken& cancel) {
    const std::int64_t first = bands_[b].first, last = bands_[b].last;
    const std::int64_t rowCount = last - first + 1;
    PlaneBuffer rows = PlaneBuffer::uninitialized(std::size_t(rowCount * width_));
    std::vector<ColumnRange> ranges(static_cast<std::size_t>(rowCount));
    if (!makeRows(first, last + 1, rows.data(), ranges.data())) return false;
    Band& band = cells_[b];
    band.rowEnds.reserve(std::size_t(last - first));
    // Zeros are outside a level above 0: only cells touching a row's range
    // can be crossed.
    const bool sparse = level_ > 0;
    for (std::int64_t r = first; r < last; ++r) {
      if (cancel.isCancelled()) return false;
      std::int64_t lo = 0, hi = cellWidth_;
      if (sparse)
        std::tie(lo, hi) =
            crossableCells(ranges[std::size_t(r - first)], ranges[std::size_t(r - first + 1)]);
      const float* g = rows.data() + (r - first) * width_;
      const auto keep = [&](std::int64_t c) {
        band.columns.push_back(std::uint32_t(c));
        band.corners.insert(band.corners.end(), {g[c], g[c + 1], g[c + width_ + 1], g[c + width_]});
      };
      std::int64_t c = lo;
      // Most cells of a run are all inside or all outside: eight at a time.
      for (; c + 8 <= hi; c += 8) {
        const Mask4 a = crossed4(g + c, g + c + width_, level_);
        const Mask4 b = crossed4(g + c + 4, g + c + 4 + width_, level_);
        if (!anyLane(a | b)) continue;
        for (int i = 0; i < 4; ++i)
          if (a[i]) keep(c + i);
        for (int i = 0; i < 4; ++i)
          if (b[i]) keep(c + 4 + i);
      }
      for (; c < hi; ++c) {
        const int code = int(inside(g[c], level_)) | int(inside(g[c + 1], level_)) << 1 |
                         int(inside(g[c + width_ + 1], level_)) << 2 |
                         int(inside(g[c + width_], level_)) << 3;
        if (code != 0 && code != 15) keep(c);
      }
      band.rowEnds.push_back(band.columns.size());
    }
    // Where most cells are crossed, the rows take less room than the corners.
    if (band.corners.size() * sizeof(float) > rows.size() * sizeof(float)) {
      band.corners = {};
      band.rows = std::move(rows);
    }
    return true;
  }

  // The corners of crossed cell k of band b, at (c, r).
  void corners(std::size_t b, std::size_t k, std::int64_t c, std::int64_t r, float v[4]) const {
    const Band& band = cells_[b];
    if (band.rows.data()) {
      const float* g = band.rows.data() + (r - bands_[b].first) * width_;
      v[0] = g[c], v[1] = g[c + 1], v[2] = g[c + width_ + 1], v[3] = g[c + width_];
      return;
    }
    std::copy(band.corners.begin() + std::ptrdiff_t(4 * k),
              band.corners.begin() + std::ptrdiff_t(4 * k + 4), v);
  }

  // The corners of cell (c, r); false when it is not crossed.
  bool cornersAt(std::int64_t c, std::int64_t r, float v[4]) const {
    const std::size_t b = bandOfRow_[std::size_t(r)];
    const Band& band = cells_[b];
    const std::size_t j = std::size_t(r - bands_[b].first);
    const auto begin = band.columns.begin() + std::ptrdiff_t(j == 0 ? 0 : band.rowEnds[j - 1]);
    const auto end = band.columns.begin() + std::ptrdiff_t(band.rowEnds[j]);
    const auto at = std::lower_bound(begin, end, std::uint32_t(c));
    if (at == end || *at != std::uint32_t(c)) return false;
    corners(b, std::size_t(at - band.columns.begin()), c, r, v);
    return true;
  }

  const std::int64_t width_;
  std::vector<ColorLayers::RowBand> bands_;
  std::vector<Band> cells_;
  std::vector<std::uint32_t> bandOfRow_;
};

}  // namespace

bool traceBands(std::int64_t width, std::int64_t height, std::int64_t left, std::int64_t top,
                float level, const RowMaker& makeRows, const CancelToken& cancel,
                std::vector<ColorLayers::PointLoop>& loops, ColorLayers::WorkerPool* pool) {
  return BandedTracer(width, height, left, top, level).run(makeRows, cancel, loops, pool);
}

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
