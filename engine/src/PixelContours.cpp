#include "sketchloom/PixelContours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "BoxPlane.h"
#include "ContourGrid.h"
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
constexpr std::array<int, 4> fromVertexDX{0, -1, -1, 0};  // the pixel of an edge leaving a vertex
constexpr std::array<int, 4> fromVertexDY{0, 0, -1, -1};

constexpr std::uint8_t insideBit = 1;
constexpr std::uint8_t visitedBit(int side) { return std::uint8_t(2u << side); }

// Boundary edges are walked straight on the pixel grid: an edge is a pixel and
// a side, its successor is found from the four pixels round its end, and the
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
        mh_(std::int64_t(box.y1) - box.y0 + 2) {}

  bool run(const CancelToken& cancel, double minArea, std::vector<Contour>& out) {
    // Every cell is written below, the rim as outside: no clearing first.
    // The sizes and the level are copied to locals: byte stores may alias
    // any member, which would have them read again for every cell.
    const std::int64_t mw = mw_, mh = mh_;
    const float level = level_;
    const std::size_t size = std::size_t(mw * mh);
    // From the plane store: a grid made on a worker and freed into its
    // thread's malloc arena would stay counted against the process.
    cellBuffer_ = PlaneBuffer::of<std::uint8_t>(size);
    cells_ = cellBuffer_.as<std::uint8_t>();
    std::fill(cells_, cells_ + mw, std::uint8_t(0));
    std::fill(cells_ + (size - std::size_t(mw)), cells_ + size, std::uint8_t(0));
    for (std::int64_t my = 1; my + 1 < mh; ++my) {
      if (cancel.isCancelled()) return false;
      const float* row = origin_ + (my - 1) * stride_;
      std::uint8_t* cells = cells_ + my * mw;
      cells[0] = 0;
      cells[mw - 1] = 0;
      for (std::int64_t mx = 1; mx + 1 < mw; ++mx) cells[mx] = row[mx - 1] >= level ? insideBit : 0;
    }

    std::size_t polls = 0;
    std::vector<Vec> corners;
    for (std::int64_t my = 1; my + 1 < mh; ++my) {
      const std::uint8_t* cells = cells_ + my * mw;
      for (std::int64_t mx = 1; mx + 1 < mw; ++mx) {
        // A colour's box is mostly other colours' pixels: pass over eight
        // empty cells at a time.
        if (mx + 9 <= mw) {
          std::uint64_t eight;
          std::memcpy(&eight, cells + mx, sizeof eight);
          if (eight == 0) {
            mx += 7;
            continue;
          }
        }
        if (!(cells[mx] & insideBit)) continue;
        // Inside on all four sides: no edge to start from.
        if ((cells[mx - 1] & cells[mx + 1] & cells[mx - mw] & cells[mx + mw] & insideBit) != 0)
          continue;
        for (int side = 0; side < 4; ++side) {
          if (!isEdge(mx, my, side) || (cell(mx, my) & visitedBit(side))) continue;
          if (cancel.isCancelledAt(polls++)) return false;
          if (!walk({mx, my, side}, cancel, polls, corners)) return false;
          if (corners.size() <= 3) continue;
          const double area = std::abs(signedArea(corners));
          if (!(minArea <= 0.5 ? area >= 0.5 : area >= minArea)) continue;
          Contour contour{corners.front(), {}};
          contour.segments.reserve(corners.size());
          for (std::size_t i = 1; i < corners.size(); ++i)
            contour.segments.push_back(Segment::line(corners[i]));
          contour.segments.push_back(Segment::line(corners.front()));
          out.push_back(std::move(contour));
        }
      }
    }
    return true;
  }

 private:
  struct Edge {
    std::int64_t x, y;  // the inside pixel, in mask coordinates
    int side;
  };

  std::uint8_t& cell(std::int64_t x, std::int64_t y) { return cells_[std::size_t(y * mw_ + x)]; }

  bool isEdge(std::int64_t x, std::int64_t y, int side) {
    return (cell(x, y) & insideBit) && !(cell(x + sideDX[side], y + sideDY[side]) & insideBit);
  }

  // Collects the points where the direction changes, from the end of the
  // straight run that begins with `start` round to its beginning.
  bool walk(Edge start, const CancelToken& cancel, std::size_t& polls, std::vector<Vec>& corners) {
    corners.clear();
    Edge current = start;
    while (!(cell(current.x, current.y) & visitedBit(current.side))) {
      if (cancel.isCancelledAt(polls++)) return false;
      cell(current.x, current.y) |= visitedBit(current.side);
      const std::int64_t vx = current.x + toDX[current.side];
      const std::int64_t vy = current.y + toDY[current.side];
      Edge next = start;
      // The right turn first, so pixels touching only at a corner part ways;
      // then straight on; then the left turn.
      for (const int d : {(current.side + 1) & 3, current.side, (current.side + 3) & 3}) {
        const std::int64_t px = vx + fromVertexDX[d], py = vy + fromVertexDY[d];
        if (isEdge(px, py, d)) {
          next = {px, py, d};
          break;
        }
      }
      if (next.side != current.side)
        corners.push_back({double(box_.x0 + vx - 1), double(box_.y0 + vy - 1)});
      current = next;
    }
    return true;
  }

  const float* origin_;
  std::int64_t stride_;
  float level_;
  PlaneBounds box_;
  std::int64_t mw_;
  std::int64_t mh_;
  PlaneBuffer cellBuffer_;
  std::uint8_t* cells_ = nullptr;  // inside flag and visited sides per pixel
};

std::vector<Contour> outline(std::span<const float> mask, int width, const PlaneBounds& box,
                             float level, double minArea, const CancelToken& cancel) {
  std::vector<Contour> contours;
  if (contour::isEmpty(box)) return contours;
  const float* origin = mask.data() + std::size_t(box.y0) * std::size_t(width) + box.x0;
  if (!PixelOutliner(origin, width, box, level).run(cancel, minArea, contours)) return {};
  return contours;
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
  std::vector<Contour> contours;
  if (!PixelOutliner(plane.values.data(), plane.boxWidth(), plane.box, level)
           .run(cancel, minArea, contours))
    return {};
  return contours;
}

}  // namespace sketchloom::Tracer
