#include "sketchloom/SmoothContours.h"

#include <algorithm>
#include <cmath>

#include "BoxPlane.h"
#include "ContourGrid.h"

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
std::vector<contour::ColumnRange> nonZeroColumns(const PlaneView& view) {
  std::vector<contour::ColumnRange> ranges(std::size_t(view.box.y1 - view.box.y0));
  const int bw = view.box.x1 - view.box.x0;
  for (std::size_t y = 0; y < ranges.size(); ++y) {
    const float* row = view.origin + std::int64_t(y) * view.stride;
    int lo = 0, hi = bw;
    while (lo < hi && row[lo] == 0) ++lo;
    while (hi > lo && row[hi - 1] == 0) --hi;
    if (lo < hi) ranges[y] = {view.box.x0 + lo, view.box.x0 + hi};
  }
  return ranges;
}

class SmoothExtraction {
 public:
  SmoothExtraction(const PlaneView& plane, int width, int height, int scale)
      : plane_(plane), width_(width), height_(height), scale_(scale) {}

  // The work grid is built, blurred and contoured only inside a window round
  // the plane's values other than zero: everywhere else the blurred grid is
  // exactly 0, so no segment lies there, and global grid coordinates keep the
  // loops, their order and their start points those of the whole grid. Inside
  // the window each row is worked only where it can differ from zero.
  bool run(float level, const CancelToken& cancel, std::vector<ColorLayers::PointLoop>& loops) {
    const PlaneBounds& nonZero = plane_.box;
    const std::vector<float> taps = contour::gaussianKernel(0.6 * scale_);
    const std::int64_t radius = std::int64_t(taps.size() / 2);
    const std::int64_t gridWidth = std::int64_t(width_) * scale_ + 2;
    const std::int64_t gridHeight = std::int64_t(height_) * scale_ + 2;
    const Span cols = windowSpan(nonZero.x0, nonZero.x1, width_, scale_, radius + 1, gridWidth);
    const Span rows = windowSpan(nonZero.y0, nonZero.y1, height_, scale_, radius + 1, gridHeight);
    const std::int64_t ww = cols.last - cols.first, wh = rows.last - rows.first;
    const std::int64_t interiorWidth = std::int64_t(width_) * scale_;
    const std::int64_t interiorHeight = std::int64_t(height_) * scale_;

    // Window columns first ..< last sample the plane; the others are 0.
    xs_.assign(static_cast<std::size_t>(ww), Sample{});
    firstColumn_ = std::clamp<std::int64_t>(1 - cols.first, 0, ww);
    lastColumn_ = std::clamp<std::int64_t>(interiorWidth + 1 - cols.first, firstColumn_, ww);
    for (std::int64_t i = firstColumn_; i < lastColumn_; ++i)
      xs_[std::size_t(i)] = sampleAt(cols.first + i, width_, scale_);
    if (firstColumn_ < lastColumn_) {
      pixelLo_ = xs_[std::size_t(firstColumn_)].i0;
      const int pixelHi = xs_[std::size_t(lastColumn_ - 1)].i1 + 1;
      top_.assign(std::size_t(pixelHi - pixelLo_), 0.0f);
      bottom_.assign(top_.size(), 0.0f);
    }

    // Rows are upsampled and blurred along, one at a time, into a ring of as
    // many rows as the kernel has taps; each grid row is blurred down its
    // columns as soon as the last row it needs has arrived.
    const std::size_t cells = std::size_t(ww * wh);
    PlaneBuffer blurred = PlaneBuffer::uninitialized(cells);
    std::vector<contour::ColumnRange> gridRanges(static_cast<std::size_t>(wh));
    const std::size_t ringRows = std::max<std::size_t>(taps.size(), 1);
    std::vector<float> ring(ringRows * std::size_t(ww));
    std::vector<contour::ColumnRange> ringRanges(ringRows);
    std::vector<float> row(static_cast<std::size_t>(ww));
    std::vector<const float*> band(taps.size());
    std::vector<contour::ColumnRange> bandRanges(taps.size());
    const auto ringIndex = [&](std::int64_t j) { return std::size_t(j % std::int64_t(ringRows)); };
    const auto blurDown = [&](std::int64_t y) {
      for (std::int64_t k = 0; k < std::int64_t(taps.size()); ++k) {
        const std::int64_t yy = y + k - radius;
        const bool outside = yy < 0 || yy >= wh;
        band[std::size_t(k)] = outside ? nullptr : ring.data() + ringIndex(yy) * std::size_t(ww);
        bandRanges[std::size_t(k)] = outside ? contour::ColumnRange{} : ringRanges[ringIndex(yy)];
      }
      gridRanges[std::size_t(y)] =
          contour::blurColumn(band, bandRanges, blurred.data() + y * ww, ww, taps);
    };
    for (std::int64_t j = 0; j < wh; ++j) {
      if (cancel.isCancelled()) return false;
      const std::int64_t r = rows.first + j;
      contour::ColumnRange written;
      if (r >= 1 && r <= interiorHeight) written = upsampleRow(sampleAt(r, height_, scale_), row);
      if (taps.empty()) {
        float* out = blurred.data() + j * ww;
        std::fill(out, out + ww, 0.0f);
        std::copy(row.begin() + written.lo, row.begin() + written.hi, out + written.lo);
        gridRanges[std::size_t(j)] = written;
        continue;
      }
      ringRanges[ringIndex(j)] = contour::blurRow(
          row.data(), written, ring.data() + ringIndex(j) * std::size_t(ww), ww, taps);
      if (j >= radius) blurDown(j - radius);
    }
    if (cancel.isCancelled()) return false;
    if (!taps.empty())
      for (std::int64_t y = std::max<std::int64_t>(0, wh - radius); y < wh; ++y) blurDown(y);
    clearGridBorder(blurred.data(), cols, rows, ww, wh, gridWidth, gridHeight);

    const contour::GridWindow window{blurred.data(), ww,         wh,
                                     cols.first,     rows.first, gridRanges.data()};
    return contour::traceWindow(window, level, cancel, loops);
  }

 private:
  // Copies plane row y into `into` (pixel columns from pixelLo_, zero
  // elsewhere) after clearing what `held` left there; returns its range.
  contour::ColumnRange loadRow(int y, std::vector<float>& into, contour::ColumnRange held) const {
    std::fill(into.begin() + held.lo, into.begin() + held.hi, 0.0f);
    if (y < plane_.box.y0 || y >= plane_.box.y1) return {};
    const contour::ColumnRange r = plane_.rowRanges[y - plane_.box.y0];
    const std::int64_t lo = std::max<std::int64_t>(r.lo, pixelLo_);
    const std::int64_t hi = std::min<std::int64_t>(r.hi, pixelLo_ + std::int64_t(into.size()));
    if (lo >= hi) return {};
    const float* src =
        plane_.origin + std::int64_t(y - plane_.box.y0) * plane_.stride + (lo - plane_.box.x0);
    std::copy(src, src + (hi - lo), into.begin() + (lo - pixelLo_));
    return {lo - pixelLo_, hi - pixelLo_};
  }

  // Bilinear blend, in 32-bit floats, spelled out term by term, of the
  // columns whose source pixels are not all 0; returns them.
  contour::ColumnRange upsampleRow(const Sample& y, std::vector<float>& row) {
    if (firstColumn_ >= lastColumn_) return {};
    if (topRow_ != y.i0) {
      topRange_ = loadRow(y.i0, top_, topRange_);
      topRow_ = y.i0;
    }
    if (bottomRow_ != y.i1) {
      bottomRange_ = loadRow(y.i1, bottom_, bottomRange_);
      bottomRow_ = y.i1;
    }
    contour::ColumnRange p;
    if (topRange_.empty()) {
      p = bottomRange_;
    } else if (bottomRange_.empty()) {
      p = topRange_;
    } else {
      p = {std::min(topRange_.lo, bottomRange_.lo), std::max(topRange_.hi, bottomRange_.hi)};
    }
    if (p.empty()) return {};
    // Columns before `lo` blend only pixels before the range, columns from
    // `hi` on only pixels after it.
    const auto begin = xs_.begin() + firstColumn_, end = xs_.begin() + lastColumn_;
    const auto first =
        std::partition_point(begin, end, [&](const Sample& x) { return x.i1 - pixelLo_ < p.lo; });
    const auto last =
        std::partition_point(first, end, [&](const Sample& x) { return x.i0 - pixelLo_ < p.hi; });
    const std::int64_t lo = first - xs_.begin(), hi = last - xs_.begin();
    const float* top = top_.data() - pixelLo_;
    const float* bottom = bottom_.data() - pixelLo_;
    const float fy = y.f;
    for (std::int64_t i = lo; i < hi; ++i) {
      const Sample& x = xs_[std::size_t(i)];
      const float fx = x.f;
      const float t = top[x.i1] * fx + top[x.i0] * (1 - fx);
      const float b = bottom[x.i1] * fx + bottom[x.i0] * (1 - fx);
      row[std::size_t(i)] = b * fy + t * (1 - fy);
    }
    return {lo, hi};
  }

  // Zero on the grid's outer rows and columns, so every outline closes.
  static void clearGridBorder(float* g, const Span& cols, const Span& rows, std::int64_t ww,
                              std::int64_t wh, std::int64_t gridWidth, std::int64_t gridHeight) {
    if (rows.first == 0) std::fill(g, g + ww, 0.0f);
    if (rows.last == gridHeight) std::fill(g + (wh - 1) * ww, g + wh * ww, 0.0f);
    for (std::int64_t j = 0; j < wh; ++j) {
      if (cols.first == 0) g[j * ww] = 0;
      if (cols.last == gridWidth) g[j * ww + ww - 1] = 0;
    }
  }

  const PlaneView& plane_;
  int width_;
  int height_;
  int scale_;
  std::vector<Sample> xs_;
  std::int64_t firstColumn_ = 0;
  std::int64_t lastColumn_ = 0;
  int pixelLo_ = 0;
  // The two source rows of the current grid row, as pixel columns from
  // pixelLo_ and zero beyond their ranges.
  std::vector<float> top_;
  std::vector<float> bottom_;
  int topRow_ = -1;
  int bottomRow_ = -1;
  contour::ColumnRange topRange_;
  contour::ColumnRange bottomRange_;
};

std::vector<ColorLayers::PointLoop> extract(PlaneView view, int width, int height, int scale,
                                            double threshold, double minArea,
                                            const CancelToken& cancel) {
  const std::vector<contour::ColumnRange> ranges = nonZeroColumns(view);
  view.rowRanges = ranges.data();
  std::vector<ColorLayers::PointLoop> loops;
  SmoothExtraction extraction(view, width, height, scale);
  if (!extraction.run(contour::planeLevel(threshold), cancel, loops)) return {};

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
                                       double threshold, double minArea,
                                       const CancelToken& cancel) {
  if (width < 1 || height < 1 || scale < 1 || contour::isEmpty(plane.box)) return {};
  const PlaneView view{plane.values.data(), plane.boxWidth(), plane.box, nullptr};
  return extract(view, width, height, scale, threshold, minArea, cancel);
}

}  // namespace ColorLayers
}  // namespace sketchloom
