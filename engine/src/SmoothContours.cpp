#include "sketchloom/SmoothContours.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "BoxPlane.h"
#include "ContourGrid.h"
#include "WorkerPool.h"

namespace sketchloom {

double signedArea(std::span<const Vec> polygon) {
  const std::size_t n = polygon.size();
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Vec& a = polygon[k];
    const Vec& b = polygon[(k + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

namespace {

// Where one work-grid coordinate samples the plane along one axis: the two
// source pixels it blends and the weight of the second.
struct Sample {
  int i0 = 0;
  int i1 = 0;
  float f = 0;
};

// Grid coordinate g (1 ... size × scale) stands for the centre of fine pixel
// g − 1; positions before the first and after the last source centre clamp.
Sample sampleAt(std::int64_t g, int size, int scale) {
  double s = (double(g) - 0.5) / double(scale) - 0.5;
  if (s <= 0) s = 0;
  s = std::min(s, double(size - 1));
  Sample out;
  out.i0 = int(std::floor(s));
  out.i1 = std::min(out.i0 + 1, size - 1);
  out.f = float(s - out.i0);
  return out;
}

// A span of grid coordinates, first ..< last.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The grid coordinates whose samples can touch source pixels lo ..< hi (a
// generous superset: a sample blends pixel i0 with its right or lower
// neighbour), widened by `margin` and limited to the grid's `gridSize`.
Span windowSpan(int lo, int hi, int size, int scale, std::int64_t margin, std::int64_t gridSize) {
  const std::int64_t first = std::max<std::int64_t>(1, std::int64_t(scale) * (lo - 1));
  const std::int64_t last = std::min<std::int64_t>(std::int64_t(size) * scale,
                                                   std::int64_t(scale) * (std::int64_t(hi) + 1));
  return {std::max<std::int64_t>(0, first - margin), std::min(gridSize, last + 1 + margin)};
}

// A plane that is 0 outside `box`: `origin` holds the box's values row by
// row, `stride` apart, and rowRanges (one per box row, image columns) where
// each row can differ from zero.
struct PlaneView {
  const float* origin = nullptr;
  std::int64_t stride = 0;
  PlaneBounds box;
  const contour::ColumnRange* rowRanges = nullptr;
};

// The columns of each row of the box outside which the row is 0.
std::vector<contour::ColumnRange> nonZeroColumns(const PlaneView& view,
                                                 ColorLayers::WorkerPool* pool) {
  std::vector<contour::ColumnRange> ranges(std::size_t(view.box.y1 - view.box.y0));
  const int bw = view.box.x1 - view.box.x0;
  const auto band = [&](const ColorLayers::RowBand& b) {
    for (std::int64_t y = b.first; y < b.last; ++y) {
      const float* row = view.origin + y * view.stride;
      int lo = 0, hi = bw;
      while (lo < hi && row[lo] == 0) ++lo;
      while (hi > lo && row[hi - 1] == 0) --hi;
      if (lo < hi) ranges[std::size_t(y)] = {view.box.x0 + lo, view.box.x0 + hi};
    }
  };
  if (pool)
    pool->forEachBand(std::int64_t(ranges.size()), bw, band);
  else
    band({0, std::int64_t(ranges.size())});
  return ranges;
}

// The parts of the work grid's window every band shares.
struct WindowPlan {
  std::vector<float> taps;
  std::int64_t radius = 0;
  Span cols;
  Span rows;
  std::int64_t ww = 0;  // window width and height
  std::int64_t wh = 0;
  std::int64_t gridWidth = 0;
  std::int64_t gridHeight = 0;
  std::int64_t interiorHeight = 0;
  // Window columns firstColumn ..< lastColumn sample the plane at xs; the
  // others are 0.
  std::vector<Sample> xs;
  std::int64_t firstColumn = 0;
  std::int64_t lastColumn = 0;
  int pixelLo = 0;
  int pixelHi = 0;
  // For each pixel column v from pixelLo (0 ... pixelHi − pixelLo): the first
  // sampling window column whose second pixel is at v or after, and the
  // first whose first pixel is (lastColumn where there is none).
  std::vector<std::int64_t> firstReaching;
  std::vector<std::int64_t> firstFrom;
  // Where each window row samples the plane (rows outside the grid's
  // interior are 0 and have none).
  std::vector<Sample> ys;
};

// Upsamples and blurs the rows of one band of the window. Rows are
// upsampled and blurred along, one at a time, into a ring of as many rows as
// the kernel has taps; each grid row is blurred down its columns as soon as
// the last row it needs has arrived. A band starts `radius` rows before its
// first row and ends as many after its last, so every value it writes sums
// the same terms in the same order as one pass over the whole window.
class BandBlur {
 public:
  BandBlur(const PlaneView& plane, const WindowPlan& plan, int width, int height, int scale)
      : plane_(plane), plan_(plan), width_(width), height_(height), scale_(scale) {
    if (plan.firstColumn < plan.lastColumn) {
      top_.assign(std::size_t(plan.pixelHi - plan.pixelLo), 0.0f);
      bottom_.assign(top_.size(), 0.0f);
      topAlong_.assign(std::size_t(plan.ww), 0.0f);
      bottomAlong_.assign(topAlong_.size(), 0.0f);
    }
  }

  // Writes window rows first ..< last into `blurred` (its first row is row
  // `first`) and their non-zero columns into gridRanges (likewise).
  bool run(std::int64_t first, std::int64_t last, float* blurred, contour::ColumnRange* gridRanges,
           const CancelToken& cancel) {
    const WindowPlan& p = plan_;
    const std::int64_t ww = p.ww, wh = p.wh, radius = p.radius;
    const std::vector<float>& taps = p.taps;
    if (taps.empty()) {
      for (std::int64_t j = first; j < last; ++j) {
        if (cancel.isCancelled()) return false;
        float* out = blurred + (j - first) * ww;
        const contour::ColumnRange written = upsampleAt(j, out);
        std::fill(out, out + written.lo, 0.0f);
        std::fill(out + written.hi, out + ww, 0.0f);
        gridRanges[j - first] = written;
      }
      return true;
    }
    // The upsampled row with `radius` zeros on either side, as the row pass
    // reads it, and the columns it may differ from zero in.
    std::vector<float> padded(std::size_t(ww + 2 * radius));
    float* const upsampled = padded.data() + radius;
    contour::ColumnRange upsampledHeld;
    const std::int64_t ringRows = std::int64_t(taps.size());
    std::vector<float> ring(std::size_t(ringRows * ww));
    std::vector<contour::ColumnRange> ringRanges(static_cast<std::size_t>(ringRows));
    std::vector<const float*> sources(taps.size());
    std::vector<float> weights(taps.size());
    // Window row j is kept in slot j mod ringRows.
    const auto ringIndex = [&](std::int64_t j) { return std::size_t(j % ringRows); };
    const auto blurDown = [&](std::int64_t y) {
      // Tap k reads window row y + k − radius; only the rows inside the
      // window that hold anything add a term, in tap order.
      const std::int64_t firstTap = std::max<std::int64_t>(0, radius - y);
      const std::int64_t lastTap = std::min(ringRows, wh - y + radius);
      std::int64_t n = 0;
      contour::ColumnRange all{ww, 0};
      std::size_t slot = ringIndex(y + firstTap - radius);
      for (std::int64_t k = firstTap; k < lastTap; ++k) {
        const contour::ColumnRange r = ringRanges[slot];
        if (!r.empty()) {
          all = {std::min(all.lo, r.lo), std::max(all.hi, r.hi)};
          sources[std::size_t(n)] = ring.data() + slot * std::size_t(ww);
          weights[std::size_t(n)] = taps[std::size_t(k)];
          ++n;
        }
        if (++slot == std::size_t(ringRows)) slot = 0;
      }
      gridRanges[y - first] = contour::sumColumns(sources.data(), weights.data(), n, all,
                                                  blurred + (y - first) * ww, ww);
    };
    const std::int64_t from = std::max<std::int64_t>(0, first - radius);
    const std::int64_t to = std::min(wh, last + radius);
    for (std::int64_t j = from; j < to; ++j) {
      if (cancel.isCancelled()) return false;
      const contour::ColumnRange written = upsampleAt(j, upsampled);
      contour::clearOutside(upsampled, upsampledHeld, written);
      upsampledHeld = written;
      // The column pass reads the ring's rows across the union of their
      // ranges: what a slot held before is cleared back to zeros.
      const std::size_t slot = ringIndex(j);
      ringRanges[slot] = contour::blurPaddedRow(padded.data(), written, ring.data() + slot * ww,
                                                ringRanges[slot], ww, taps);
      const std::int64_t y = j - radius;
      if (y >= first && y < last) blurDown(y);
    }
    // The window's last rows, whose columns reach past its bottom.
    for (std::int64_t y = std::max(first, to - radius); y < last; ++y) blurDown(y);
    return true;
  }

 private:
  contour::ColumnRange upsampleAt(std::int64_t j, float* row) {
    const std::int64_t r = plan_.rows.first + j;
    if (r < 1 || r > plan_.interiorHeight) return {};
    return upsampleRow(plan_.ys[std::size_t(j)], row);
  }

  // Copies plane row y into `into` (pixel columns from pixelLo, zero
  // elsewhere) after clearing what `held` left there; returns its range.
  contour::ColumnRange loadRow(int y, std::vector<float>& into, contour::ColumnRange held) const {
    std::fill(into.begin() + held.lo, into.begin() + held.hi, 0.0f);
    if (y < plane_.box.y0 || y >= plane_.box.y1) return {};
    const contour::ColumnRange r = plane_.rowRanges[y - plane_.box.y0];
    const std::int64_t pixelLo = plan_.pixelLo;
    const std::int64_t lo = std::max<std::int64_t>(r.lo, pixelLo);
    const std::int64_t hi = std::min<std::int64_t>(r.hi, pixelLo + std::int64_t(into.size()));
    if (lo >= hi) return {};
    const float* src =
        plane_.origin + std::int64_t(y - plane_.box.y0) * plane_.stride + (lo - plane_.box.x0);
    std::copy(src, src + (hi - lo), into.begin() + (lo - pixelLo));
    return {lo - pixelLo, hi - pixelLo};
  }

  // Blends source row `pixels` along x into `along` (window columns), in
  // 32-bit floats, after clearing what `held` left there; returns the columns
  // written. Every other column blends two zeros and is +0, as written.
  contour::ColumnRange blendAlong(const std::vector<float>& pixels, contour::ColumnRange range,
                                  std::vector<float>& along, contour::ColumnRange held) const {
    std::fill(along.begin() + held.lo, along.begin() + held.hi, 0.0f);
    if (range.empty()) return {};
    const WindowPlan& p = plan_;
    const contour::ColumnRange columns = samplesTouching(range);
    const float* src = pixels.data() - p.pixelLo;
    for (std::int64_t i = columns.lo; i < columns.hi; ++i) {
      const Sample& x = p.xs[std::size_t(i)];
      const float fx = x.f;
      along[std::size_t(i)] = src[x.i1] * fx + src[x.i0] * (1 - fx);
    }
    return columns;
  }

  // The window columns whose samples blend a pixel of `range`: columns
  // before them blend only pixels before it, columns after only pixels after.
  contour::ColumnRange samplesTouching(contour::ColumnRange range) const {
    const WindowPlan& p = plan_;
    const std::int64_t first = p.firstReaching[std::size_t(range.lo)];
    return {first, std::max(first, p.firstFrom[std::size_t(range.hi)])};
  }

  // Bilinear blend, in 32-bit floats, spelled out term by term, of the
  // columns whose source pixels are not all 0; returns them. The blend along
  // x of each source row is made once and kept while grid rows sample it.
  contour::ColumnRange upsampleRow(const Sample& y, float* row) {
    const WindowPlan& p = plan_;
    if (p.firstColumn >= p.lastColumn) return {};
    if (topRow_ != y.i0 && bottomRow_ == y.i0) {
      std::swap(top_, bottom_);
      std::swap(topAlong_, bottomAlong_);
      std::swap(topRange_, bottomRange_);
      std::swap(topColumns_, bottomColumns_);
      std::swap(topRow_, bottomRow_);
    }
    if (topRow_ != y.i0) {
      topRange_ = loadRow(y.i0, top_, topRange_);
      topColumns_ = blendAlong(top_, topRange_, topAlong_, topColumns_);
      topRow_ = y.i0;
    }
    if (bottomRow_ != y.i1) {
      bottomRange_ = loadRow(y.i1, bottom_, bottomRange_);
      bottomColumns_ = blendAlong(bottom_, bottomRange_, bottomAlong_, bottomColumns_);
      bottomRow_ = y.i1;
    }
    contour::ColumnRange range;
    if (topRange_.empty()) {
      range = bottomRange_;
    } else if (bottomRange_.empty()) {
      range = topRange_;
    } else {
      range = {std::min(topRange_.lo, bottomRange_.lo), std::max(topRange_.hi, bottomRange_.hi)};
    }
    if (range.empty()) return {};
    const contour::ColumnRange columns = samplesTouching(range);
    const float* t = topAlong_.data();
    const float* b = bottomAlong_.data();
    const float fy = y.f;
    for (std::int64_t i = columns.lo; i < columns.hi; ++i) row[i] = b[i] * fy + t[i] * (1 - fy);
    return columns;
  }

  const PlaneView& plane_;
  const WindowPlan& plan_;
  int width_;
  int height_;
  int scale_;
  // The two source rows of the current grid row, as pixel columns from
  // pixelLo and zero beyond their ranges.
  std::vector<float> top_;
  std::vector<float> bottom_;
  int topRow_ = -1;
  int bottomRow_ = -1;
  contour::ColumnRange topRange_;
  contour::ColumnRange bottomRange_;
  // The two rows blended along x, by window column, and the columns where
  // that blend may differ from zero.
  std::vector<float> topAlong_;
  std::vector<float> bottomAlong_;
  contour::ColumnRange topColumns_;
  contour::ColumnRange bottomColumns_;
};

// Zero on the grid's outer rows and columns, so every outline closes; `g`
// holds window rows first ..< last.
void clearGridBorder(float* g, const WindowPlan& p, std::int64_t first, std::int64_t last) {
  const std::int64_t ww = p.ww, wh = p.wh;
  if (p.rows.first == 0 && first == 0) std::fill(g, g + ww, 0.0f);
  if (p.rows.last == p.gridHeight && last == wh)
    std::fill(g + (wh - 1 - first) * ww, g + (wh - first) * ww, 0.0f);
  for (std::int64_t j = 0; j < last - first; ++j) {
    if (p.cols.first == 0) g[j * ww] = 0;
    if (p.cols.last == p.gridWidth) g[j * ww + ww - 1] = 0;
  }
}

// The work grid is built, blurred and contoured only inside a window round
// the plane's values other than zero: everywhere else the blurred grid is
// exactly 0, so no segment lies there, and global grid coordinates keep the
// loops, their order and their start points those of the whole grid. Inside
// the window each row is worked only where it can differ from zero.
bool smoothLoops(const PlaneView& plane, int width, int height, int scale, float level,
                 const CancelToken& cancel, ColorLayers::WorkerPool* pool,
                 std::vector<ColorLayers::PointLoop>& loops) {
  WindowPlan p;
  const PlaneBounds& nonZero = plane.box;
  p.taps = contour::gaussianKernel(0.6 * scale);
  p.radius = std::int64_t(p.taps.size() / 2);
  p.gridWidth = std::int64_t(width) * scale + 2;
  p.gridHeight = std::int64_t(height) * scale + 2;
  p.cols = windowSpan(nonZero.x0, nonZero.x1, width, scale, p.radius + 1, p.gridWidth);
  p.rows = windowSpan(nonZero.y0, nonZero.y1, height, scale, p.radius + 1, p.gridHeight);
  p.ww = p.cols.last - p.cols.first;
  p.wh = p.rows.last - p.rows.first;
  const std::int64_t interiorWidth = std::int64_t(width) * scale;
  p.interiorHeight = std::int64_t(height) * scale;

  p.xs.assign(static_cast<std::size_t>(p.ww), Sample{});
  p.firstColumn = std::clamp<std::int64_t>(1 - p.cols.first, 0, p.ww);
  p.lastColumn = std::clamp<std::int64_t>(interiorWidth + 1 - p.cols.first, p.firstColumn, p.ww);
  for (std::int64_t i = p.firstColumn; i < p.lastColumn; ++i)
    p.xs[std::size_t(i)] = sampleAt(p.cols.first + i, width, scale);
  if (p.firstColumn < p.lastColumn) {
    p.pixelLo = p.xs[std::size_t(p.firstColumn)].i0;
    p.pixelHi = p.xs[std::size_t(p.lastColumn - 1)].i1 + 1;
    // Both pixels of a sample only grow from column to column.
    const std::size_t pixels = std::size_t(p.pixelHi - p.pixelLo);
    p.firstReaching.resize(pixels + 1);
    p.firstFrom.resize(pixels + 1);
    std::int64_t reaching = p.firstColumn, from = p.firstColumn;
    for (std::size_t v = 0; v <= pixels; ++v) {
      const std::int64_t pixel = p.pixelLo + std::int64_t(v);
      while (reaching < p.lastColumn && p.xs[std::size_t(reaching)].i1 < pixel) ++reaching;
      while (from < p.lastColumn && p.xs[std::size_t(from)].i0 < pixel) ++from;
      p.firstReaching[v] = reaching;
      p.firstFrom[v] = from;
    }
  }
  p.ys.assign(static_cast<std::size_t>(p.wh), Sample{});
  for (std::int64_t j = 0; j < p.wh; ++j) {
    const std::int64_t r = p.rows.first + j;
    if (r >= 1 && r <= p.interiorHeight) p.ys[std::size_t(j)] = sampleAt(r, height, scale);
  }

  // Rows are made band by band as the tracer asks for them, and dropped once
  // it has kept what it needs of them.
  const contour::RowMaker makeRows = [&](std::int64_t first, std::int64_t last, float* rows,
                                         contour::ColumnRange* ranges) {
    BandBlur band(plane, p, width, height, scale);
    if (!band.run(first, last, rows, ranges, cancel)) return false;
    clearGridBorder(rows, p, first, last);
    return true;
  };
  return contour::traceBands(p.ww, p.wh, p.cols.first, p.rows.first, level, makeRows, cancel, loops,
                             pool);
}

std::vector<ColorLayers::PointLoop> extract(PlaneView view, int width, int height, int scale,
                                            double threshold, double minArea,
                                            const CancelToken& cancel,
                                            ColorLayers::WorkerPool* pool = nullptr) {
  const std::vector<contour::ColumnRange> ranges = nonZeroColumns(view, pool);
  view.rowRanges = ranges.data();
  std::vector<ColorLayers::PointLoop> loops;
  if (!smoothLoops(view, width, height, scale, contour::planeLevel(threshold), cancel, pool, loops))
    return {};

  // From work-grid points to source pixels, then the area filter.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    ColorLayers::PointLoop& loop = loops[i];
    for (Vec& p : loop) p = {(p.x - 0.5) / scale, (p.y - 0.5) / scale};
    if (!(std::abs(signedArea(loop)) >= minArea)) continue;
    if (kept != i) loops[kept] = std::move(loop);
    ++kept;
  }
  loops.resize(kept);
  return loops;
}

}  // namespace

namespace ColorLayers {

std::vector<PointLoop> extractContours(std::span<const float> coverage, int width, int height,
                                       int scale, double threshold, double minArea,
                                       const CancelToken& cancel) {
  if (!contour::planeFits(coverage, width, height)) return {};
  PlaneBounds nonZero;
  const auto isNonZero = [](float v) { return !(v == 0); };
  if (!contour::boundsWhere(coverage, width, height, isNonZero, cancel, nonZero)) return {};
  return extractContours(coverage, width, height, nonZero, scale, threshold, minArea, cancel);
}

std::vector<PointLoop> extractContours(std::span<const float> coverage, int width, int height,
                                       const PlaneBounds& nonZero, int scale, double threshold,
                                       double minArea, const CancelToken& cancel) {
  std::vector<PointLoop> loops;
  if (!contour::planeFits(coverage, width, height) || scale < 1) return loops;
  const PlaneBounds bounds = contour::clipped(nonZero, width, height);
  if (contour::isEmpty(bounds)) return loops;  // the grid is 0 everywhere: no crossing

  PlaneView view{coverage.data() + std::size_t(bounds.y0) * std::size_t(width) + bounds.x0, width,
                 bounds, nullptr};
  return extract(view, width, height, scale, threshold, minArea, cancel);
}

std::vector<PointLoop> extractContours(const BoxPlane& plane, int width, int height, int scale,
                                       double threshold, double minArea, const CancelToken& cancel,
                                       WorkerPool* pool) {
  if (width < 1 || height < 1 || scale < 1 || contour::isEmpty(plane.box)) return {};
  const PlaneView view{plane.values.data(), plane.boxWidth(), plane.box, nullptr};
  return extract(view, width, height, scale, threshold, minArea, cancel, pool);
}

}  // namespace ColorLayers
}  // namespace sketchloom
