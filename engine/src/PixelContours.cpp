#include "sketchloom/PixelContours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "BoxPlane.h"
#include "ContourGrid.h"
#include "PixelOutlines.h"
#include "PlaneBuffer.h"
#include "PlaneMemory.h"

namespace sketchloom::Tracer {

namespace {

// Pixel sides, numbered like the directions in which their boundary edges
// run with the inside pixel on their right: the top edge runs right, the
// right edge down, the bottom edge left and the left edge up. The right turn
// of direction d is (d + 1) mod 4.
constexpr std::array<int, 4> sideDX{0, 1, 0, -1};  // neighbour across each side
constexpr std::array<int, 4> sideDY{-1, 0, 1, 0};
constexpr std::array<int, 4> toDX{1, 1, 0, 0};  // an edge's end, from its pixel's corner
constexpr std::array<int, 4> toDY{0, 1, 1, 0};

constexpr std::uint8_t insideBit = 1;
constexpr std::uint8_t visitedBit(int side) { return std::uint8_t(2u << side); }
constexpr std::uint8_t kAllSides = 0x1e;

// Up to this side length every sum of the shoelace formula over a pixel
// outline is a whole number well below 2^53, so adding it up in 64-bit
// integers gives the very value signedArea finds in doubles.
constexpr std::int64_t kExactAreaSide = 65536;

// Writes the inside flags of one row: 1 where the value reaches the level.
void flagRow(const float* __restrict row, std::uint8_t* __restrict cells, std::int64_t count,
             float level) {
  for (std::int64_t x = 0; x < count; ++x) cells[x] = row[x] >= level ? insideBit : 0;
}

// A corner of the walk under way, in image pixels.
struct Corner {
  std::int32_t x;
  std::int32_t y;
};

// The corners of the walk under way, kept by each thread from one outline to
// the next: a trace outlines many small levels, and each would otherwise
// grow a list of its own from nothing. Only an outline that is kept becomes
// lines, made at once at their final size.
std::vector<Corner>& scratchCorners() {
  thread_local std::vector<Corner> corners;
  return corners;
}

// A walk's corners kept beyond this many are given back once its outliner is
// done, so that one large outline does not stay held by a thread.
constexpr std::size_t kKeptCorners = 16384;

// Eight cells of a row, one a byte, the first in the lowest.
std::uint64_t eightCells(const std::uint8_t* cells) {
  std::uint64_t eight;
  std::memcpy(&eight, cells, sizeof eight);
  return eight;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101u;

// Outlines of a level kept beyond this many are given back once the level
// is done.
constexpr std::size_t kKeptContours = 4096;

// Bytes a grid keeps after its cells, so that the scan reads whole words up
// to its last row's end.
constexpr std::size_t kWordRoom = 8;

// Cells of a box scanned for about the cost of looking at one pixel of a
// colour's list and the word it lies in (as measured on the small corpus
// images: 8 and 64 both cost a little more).
constexpr std::size_t kCellsPerPixel = 16;

// Boundary edges are walked straight on the pixel grid: an edge is a pixel and
// a side, its successor is found from the pixels round its end, and the
// visited flags sit beside each pixel's inside flag. The mask has a rim of
// outside pixels, so no walk needs a bounds check.
class PixelOutliner {
 public:
  // `origin` holds the box's first row, rows `stride` apart.
  PixelOutliner(const float* origin, std::int64_t stride, const PlaneBounds& box, float level)
      : origin_(origin),
        stride_(stride),
        level_(level),
        box_(box),
        mw_(std::int64_t(box.x1) - box.x0 + 2),
        mh_(std::int64_t(box.y1) - box.y0 + 2) {
    for (int side = 0; side < 4; ++side) step_[side] = sideDX[side] + sideDY[side] * mw_;
    exactArea_ = std::max<std::int64_t>(box.x1, box.y1) <= kExactAreaSide;
  }
  ~PixelOutliner() {
    if (corners_.capacity() > kKeptCorners) std::vector<Corner>().swap(corners_);
  }
  PixelOutliner(const PixelOutliner&) = delete;
  PixelOutliner& operator=(const PixelOutliner&) = delete;

  // A level's mask made beforehand: its inside flags are walked as they are.
  explicit PixelOutliner(ColorLayers::PixelMask mask) : PixelOutliner(nullptr, 0, mask.box, 0) {
    cellBuffer_ = std::move(mask.cells);
    cells_ = cellBuffer_.as<std::uint8_t>();
    gridBytes_ = std::int64_t(cellBuffer_.size() * sizeof(float));
  }

  bool run(const CancelToken& cancel, double minArea, std::vector<Contour>& out) {
    // The sizes are copied to locals: byte stores may alias any member,
    // which would have them read again for every cell.
    const std::int64_t mw = mw_, mh = mh_;
    if (origin_) {
      // Every cell is written below, the rim as outside: no clearing first.
      const std::size_t size = std::size_t(mw * mh);
      // From the plane store: a grid made on a worker and freed into its
      // thread's malloc arena would stay counted against the process.
      cellBuffer_ = PlaneBuffer::of<std::uint8_t>(size + kWordRoom);
      cells_ = cellBuffer_.as<std::uint8_t>();
      gridBytes_ = std::int64_t(cellBuffer_.size() * sizeof(float));
      std::fill(cells_, cells_ + mw, std::uint8_t(0));
      std::fill(cells_ + (size - std::size_t(mw)), cells_ + size + kWordRoom, std::uint8_t(0));
      for (std::int64_t my = 1; my + 1 < mh; ++my) {
        if (cancel.isCancelled()) return false;
        std::uint8_t* cells = cells_ + my * mw;
        cells[0] = 0;
        cells[mw - 1] = 0;
        flagRow(origin_ + (my - 1) * stride_, cells + 1, mw - 2, level_);
      }
    }

    return scan(cancel, minArea, out);
  }

  // Starts the walks of every cell of the box in turn.
  bool scan(const CancelToken& cancel, double minArea, std::vector<Contour>& out) {
    std::size_t polls = 0;
    for (std::int64_t my = 1; my + 1 < mh_; ++my)
      if (!scanCells(my, 1, mw_ - 1, cancel, polls, minArea, out)) return false;
    return true;
  }

  // The same for a plane that can be other than 0 only at `pixels`
  // (ascending image indices of an image `width` wide, all inside the box, a
  // level above 0): only those pixels are flagged, and only the cells from
  // each listed pixel on to the end of its word are looked at, in the order
  // the scan of every cell would meet them.
  bool runOnPixels(std::span<const std::uint32_t> pixels, int width, const CancelToken& cancel,
                   double minArea, std::vector<Contour>& out) {
    const std::int64_t mw = mw_;
    if (origin_) {
      const std::size_t size = std::size_t(mw * mh_);
      cellBuffer_ = PlaneBuffer::of<std::uint8_t>(size + kWordRoom);
      cells_ = cellBuffer_.as<std::uint8_t>();
      gridBytes_ = std::int64_t(cellBuffer_.size() * sizeof(float));
      std::memset(cells_, 0, size + kWordRoom);
    }
    std::uint8_t* const grid = cells_;
    const float* const values = origin_;
    const float level = level_;
    // A pixel's place in the box and in the grid, the division only when a
    // pixel starts a later row.
    const std::uint64_t w = std::uint64_t(width);
    std::uint64_t rowStart = 0, nextRow = 0;
    std::int64_t boxRow = 0, my = 0;
    const auto place = [&](std::uint64_t p) {
      if (p >= nextRow) {
        const std::uint64_t y = p / w;
        rowStart = y * w;
        nextRow = rowStart + w;
        my = std::int64_t(y) - box_.y0 + 1;
        boxRow = (my - 1) * stride_ - box_.x0;
      }
      return std::int64_t(p - rowStart);
    };
    if (values) {
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (cancel.isCancelledAt(i)) return false;
        const std::int64_t x = place(pixels[i]);
        grid[my * mw + x - box_.x0 + 1] = values[boxRow + x] >= level ? insideBit : 0;
      }
      rowStart = nextRow = 0;
    }
    std::size_t polls = 0, windows = 0;
    for (std::size_t i = 0; i < pixels.size();) {
      if (cancel.isCancelledAt(windows++)) return false;
      const std::uint64_t p = pixels[i];
      const std::int64_t mx = place(p) - box_.x0 + 1;
      const std::int64_t last = std::min(mx + 8, mw - 1);
      if (!scanCells(my, mx, last, cancel, polls, minArea, out)) return false;
      // Every inside cell is a listed pixel: those of the window are done.
      const std::uint64_t past = p + std::uint64_t(last - mx);
      while (i < pixels.size() && pixels[i] < past) ++i;
    }
    return true;
  }

 private:
  // Starts the walks of the cells mx ..< last of mask row my in turn. Most
  // cells have no edge left to start from (outside, inside all round, or
  // their edges walked already): eight cells at a time are told apart from
  // those by their flags and their neighbours', and only a cell that keeps an
  // unvisited boundary edge is looked at, after the walks before it.
  bool scanCells(std::int64_t my, std::int64_t mx, std::int64_t last, const CancelToken& cancel,
                 std::size_t& polls, double minArea, std::vector<Contour>& out) {
    const std::int64_t mw = mw_;
    const std::uint8_t* const grid = cells_;
    const std::int64_t row = my * mw;
    // A word may reach up to seven cells past the last (into the rim and
    // the next rows, read but left out) where the grid has room for them;
    // elsewhere the row ends cell by cell.
    const std::int64_t wordsEnd = (my + 2) * mw + 6 <= gridBytes_ ? last : std::min(last, mw - 8);
    while (mx < wordsEnd) {
      const std::int64_t at = row + mx;
      const std::uint64_t cells = eightCells(grid + at);
      const std::uint64_t inside = cells & kEachByte;
      if (inside == 0) {
        mx += 8;
        continue;
      }
      // A byte's bit 1 + side is set where the neighbour across that side
      // is outside, as the visited flag of that side would be.
      const std::uint64_t open = ((~eightCells(grid + at - mw) & kEachByte) << 1) |
                                 ((~eightCells(grid + at + 1) & kEachByte) << 2) |
                                 ((~eightCells(grid + at + mw) & kEachByte) << 3) |
                                 ((~eightCells(grid + at - 1) & kEachByte) << 4);
      std::uint64_t starts = open & ~cells & (inside * 0x1e);
      // Cells from the last on are left out.
      if (last - mx < 8) starts &= ~std::uint64_t(0) >> (8 * (8 - (last - mx)));
      if (starts == 0) {
        mx += 8;
        continue;
      }
      mx += std::countr_zero(starts) >> 3;
      if (!walksFrom(row + mx, mx, my, cancel, polls, minArea, out)) return false;
      ++mx;
    }
    for (; mx < last; ++mx)
      if (!startWalks(row + mx, mx, my, cancel, polls, minArea, out)) return false;
    return true;
  }

  // Walks every outline that starts at an unvisited edge of the cell at `at`
  // (mask column mx, row my), in side order, and keeps those large enough.
  bool startWalks(std::int64_t at, std::int64_t mx, std::int64_t my, const CancelToken& cancel,
                  std::size_t& polls, double minArea, std::vector<Contour>& out) {
    const std::uint8_t* const grid = cells_;
    const std::int64_t mw = mw_;
    if (!(grid[at] & insideBit)) return true;
    // Inside on all four sides: no edge to start from.
    if ((grid[at - 1] & grid[at + 1] & grid[at - mw] & grid[at + mw] & insideBit) != 0) return true;
    return walksFrom(at, mx, my, cancel, polls, minArea, out);
  }

  // startWalks for an inside cell.
  bool walksFrom(std::int64_t at, std::int64_t mx, std::int64_t my, const CancelToken& cancel,
                 std::size_t& polls, double minArea, std::vector<Contour>& out) {
    std::uint8_t* const grid = cells_;
    // Every outline on the pixel grid encloses at least one whole pixel, so
    // its area is at least 1 when the integer sum finds it exactly.
    const bool largeEnough = exactArea_ && minArea <= 1;
    const std::int64_t mw = mw_;
    if (exactArea_ &&
        ((grid[at - mw] | grid[at + 1] | grid[at + mw] | grid[at - 1]) & insideBit) == 0 &&
        (grid[at] & kAllSides) == 0) {
      // A pixel with no neighbour across a side (speckles of anti-aliased
      // edges are many) is its own square, walked from its top edge by four
      // right turns: the same corners and polls, without the walk.
      for (int poll = 0; poll < 5; ++poll)
        if (cancel.isCancelledAt(polls++)) return false;
      grid[at] |= kAllSides;
      if (!(minArea <= 0.5 ? 1.0 >= 0.5 : 1.0 >= minArea)) return true;
      const double x = double(box_.x0 - 1 + mx), y = double(box_.y0 - 1 + my);
      Contour& contour = out.emplace_back(Contour{{x + 1, y}, {}});
      contour.segments.reserve(4);
      contour.segments.push_back(Segment::line({x + 1, y + 1}));
      contour.segments.push_back(Segment::line({x, y + 1}));
      contour.segments.push_back(Segment::line({x, y}));
      contour.segments.push_back(Segment::line({x + 1, y}));
      return true;
    }
    for (int side = 0; side < 4; ++side) {
      // The walks may have marked this pixel's sides: read it afresh.
      if ((grid[at + step_[side]] & insideBit) || (grid[at] & visitedBit(side))) continue;
      if (cancel.isCancelledAt(polls++)) return false;
      if (!walk(at, mx, my, side, cancel, polls)) return false;
      const std::vector<Corner>& corners = corners_;
      const std::size_t count = corners.size();
      if (count <= 3) continue;
      if (!largeEnough) {
        const double area = std::abs(exactArea_ ? double(twiceArea()) / 2 : signedArea(points()));
        if (!(minArea <= 0.5 ? area >= 0.5 : area >= minArea)) continue;
      }
      // The first corner is the start; the line back to it comes last.
      const auto point = [&](std::size_t i) {
        return Vec{double(corners[i].x), double(corners[i].y)};
      };
      Contour& contour = out.emplace_back(Contour{point(0), {}});
      contour.segments.reserve(count);
      for (std::size_t i = 1; i < count; ++i) contour.segments.push_back(Segment::line(point(i)));
      contour.segments.push_back(Segment::line(point(0)));
    }
    return true;
  }

  // Collects each point where the direction changes, from the end of the
  // straight run that begins with the edge on `side` of the pixel at `at`
  // (mask column x, row y) round to its beginning.
  //
  // With the inside on the right of an edge, the pixel past its end on the
  // right-hand side decides: outside, the outline turns right round the same
  // pixel; inside, the outline goes straight on along it unless the pixel
  // diagonally ahead is inside too, where it turns left onto that one. Pixels
  // touching only at a corner so part ways.
  bool walk(std::int64_t at, std::int64_t x, std::int64_t y, int side, const CancelToken& cancel,
            std::size_t& polls) {
    corners_.clear();
    // The walker's count of polls is its own while it walks: the flag stores
    // may alias the caller's, which would have it read and written at every
    // step.
    Walker walker{cells_, mw_, at, x, y, box_.x0 - 1, box_.y0 - 1, corners_, cancel, polls};
    for (;;) {
      switch (side) {
        case 0:
          side = walker.follow<0>();
          break;
        case 1:
          side = walker.follow<1>();
          break;
        case 2:
          side = walker.follow<2>();
          break;
        default:
          side = walker.follow<3>();
          break;
      }
      if (side == kWalked || side == kCancelled) break;
    }
    polls = walker.polls;
    return side == kWalked;
  }

  static constexpr int kWalked = 4;
  static constexpr int kCancelled = 5;

  // One walk's place. Each side's straight run is a loop of its own, its
  // steps known when compiled.
  struct Walker {
    std::uint8_t* grid;
    std::int64_t mw;
    std::int64_t at;
    std::int64_t x, y;  // mask column and row of `at`
    std::int64_t ox, oy;
    std::vector<Corner>& corners;
    const CancelToken& cancel;
    std::size_t polls;

    // Goes along the edges on side S until the direction changes; gives the
    // side the outline goes on with, or kWalked once back at a visited edge.
    template <int S>
    [[gnu::always_inline]] int follow() {
      constexpr int R = (S + 1) & 3;
      const std::int64_t stepS = sideDX[S] + sideDY[S] * mw;
      const std::int64_t stepR = sideDX[R] + sideDY[R] * mw;
      while (!(grid[at] & visitedBit(S))) {
        if (cancel.isCancelledAt(polls++)) return kCancelled;
        grid[at] |= visitedBit(S);
        const std::int64_t beside = at + stepR;
        if (!(grid[beside] & insideBit)) {
          corner<S>();
          return R;
        }
        if (grid[beside + stepS] & insideBit) {
          corner<S>();
          at = beside + stepS;
          x += sideDX[R] + sideDX[S];
          y += sideDY[R] + sideDY[S];
          return (S + 3) & 3;
        }
        at = beside;
        x += sideDX[R];
        y += sideDY[R];
      }
      return kWalked;
    }

    template <int S>
    [[gnu::always_inline]] void corner() {
      corners.push_back(Corner{std::int32_t(ox + x + toDX[S]), std::int32_t(oy + y + toDY[S])});
    }
  };

  // Twice the signed area of the last walk's polygon, by the shoelace
  // formula in integers; exact while exactArea_.
  std::int64_t twiceArea() const {
    const std::vector<Corner>& corners = corners_;
    std::int64_t sum = 0;
    std::int64_t lastX = corners.back().x, lastY = corners.back().y;
    for (const Corner& c : corners) {
      sum += lastX * c.y - std::int64_t(c.x) * lastY;
      lastX = c.x;
      lastY = c.y;
    }
    return sum;
  }

  // The corners of the last walk as points, for areas beyond the exact
  // integer sum.
  const std::vector<Vec>& points() {
    points_.clear();
    for (const Corner& c : corners_) points_.push_back({double(c.x), double(c.y)});
    return points_;
  }

  const float* origin_;
  std::int64_t stride_;
  float level_;
  PlaneBounds box_;
  std::int64_t mw_;
  std::int64_t mh_;
  std::array<std::int64_t, 4> step_{};  // offset of the neighbour across each side
  bool exactArea_ = false;
  PlaneBuffer cellBuffer_;
  std::uint8_t* cells_ = nullptr;  // inside flag and visited sides per pixel
  std::int64_t gridBytes_ = 0;     // the bytes at cells_, rim and room after included
  std::vector<Corner>& corners_ = scratchCorners();  // the last walk's corners
  std::vector<Vec> points_;
};

// The outlines run(list) collects (false: cancelled, none), in a list of
// their own size. They are first collected in a list each thread keeps from
// one level to the next: a list grown from nothing for each of the many
// small levels of a trace would be allocated again at every doubling.
template <class Run>
std::vector<Contour> collected(Run&& run) {
  thread_local std::vector<Contour> kept;
  std::vector<Contour>& found = kept;
  found.clear();
  std::vector<Contour> contours;
  if (run(found)) {
    contours.reserve(found.size());
    for (Contour& contour : found) contours.push_back(std::move(contour));
  }
  found.clear();
  if (found.capacity() > kKeptContours) std::vector<Contour>().swap(found);
  return contours;
}

std::vector<Contour> outline(std::span<const float> mask, int width, const PlaneBounds& box,
                             float level, double minArea, const CancelToken& cancel) {
  if (contour::isEmpty(box)) return {};
  const float* origin = mask.data() + std::size_t(box.y0) * std::size_t(width) + box.x0;
  return collected([&](std::vector<Contour>& found) {
    return PixelOutliner(origin, width, box, level).run(cancel, minArea, found);
  });
}

}  // namespace

std::vector<Contour> pixelContours(std::span<const float> mask, int width, int height,
                                   double threshold, double minArea, const CancelToken& cancel) {
  if (!contour::planeFits(mask, width, height)) return {};
  const float level = contour::planeLevel(threshold);
  PlaneBounds box;
  const auto inside = [level](float v) { return v >= level; };
  if (!contour::boundsWhere(mask, width, height, inside, cancel, box)) return {};
  return outline(mask, width, box, level, minArea, cancel);
}

std::vector<Contour> pixelContours(std::span<const float> mask, int width, int height,
                                   const PlaneBounds& nonZero, double threshold, double minArea,
                                   const CancelToken& cancel) {
  if (!contour::planeFits(mask, width, height)) return {};
  const float level = contour::planeLevel(threshold);
  // Only a level above 0 keeps the zeros outside the box outside.
  if (!(level > 0)) return pixelContours(mask, width, height, threshold, minArea, cancel);
  return outline(mask, width, contour::clipped(nonZero, width, height), level, minArea, cancel);
}

std::vector<Contour> pixelContours(const BoxPlane& plane, int width, int height, double threshold,
                                   double minArea, const CancelToken& cancel) {
  if (width < 1 || height < 1 || contour::isEmpty(plane.box)) return {};
  const float level = contour::planeLevel(threshold);
  if (!(level > 0)) {
    // Zeros are inside: the whole image counts, so it is laid out in full.
    std::vector<float> mask = newPlane(std::size_t(width) * std::size_t(height));
    for (std::int64_t y = 0; y < plane.boxHeight(); ++y) {
      const float* row = plane.values.data() + y * plane.boxWidth();
      std::copy(
          row, row + plane.boxWidth(),
          mask.begin() + std::ptrdiff_t((plane.box.y0 + y) * std::int64_t(width) + plane.box.x0));
    }
    return pixelContours(mask, width, height, threshold, minArea, cancel);
  }
  return collected([&](std::vector<Contour>& found) {
    return PixelOutliner(plane.values.data(), plane.boxWidth(), plane.box, level)
        .run(cancel, minArea, found);
  });
}

std::vector<Contour> pixelContours(const BoxPlane& plane, std::span<const std::uint32_t> pixels,
                                   int width, int height, double threshold, double minArea,
                                   const CancelToken& cancel) {
  if (width < 1 || height < 1 || contour::isEmpty(plane.box)) return {};
  const float level = contour::planeLevel(threshold);
  if (!(level > 0)) return pixelContours(plane, width, height, threshold, minArea, cancel);
  return collected([&](std::vector<Contour>& found) {
    return PixelOutliner(plane.values.data(), plane.boxWidth(), plane.box, level)
        .runOnPixels(pixels, width, cancel, minArea, found);
  });
}

std::vector<Contour> pixelContours(ColorLayers::PixelMask mask,
                                   std::optional<std::span<const std::uint32_t>> pixels, int width,
                                   double minArea, const CancelToken& cancel) {
  if (width < 1 || contour::isEmpty(mask.box)) return {};
  // A colour spread thinly over its box is found from its pixels instead of
  // the scan of the box.
  const std::size_t cells =
      std::size_t(mask.box.x1 - mask.box.x0 + 2) * std::size_t(mask.box.y1 - mask.box.y0 + 2);
  const bool byPixels = pixels && cells / kCellsPerPixel > pixels->size();
  PixelOutliner outliner(std::move(mask));
  return collected([&](std::vector<Contour>& found) {
    return byPixels ? outliner.runOnPixels(*pixels, width, cancel, minArea, found)
                    : outliner.run(cancel, minArea, found);
  });
}

}  // namespace sketchloom::Tracer
