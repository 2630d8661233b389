#include "sketchloom/SmoothContours.h"

#include <algorithm>
#include <cmath>

#include "ContourGrid.h"
#include "LargeBuffer.h"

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

class SmoothExtraction {
 public:
  SmoothExtraction(std::span<const float> coverage, int width, int height, int scale)
      : coverage_(coverage), width_(width), height_(height), scale_(scale) {}

  // The work grid is built, blurred and contoured only inside a window round
  // the plane's values other than zero: everywhere else the blurred grid is
  // exactly 0, so no segment lies there, and global grid coordinates keep the
  // loops, their order and their start points those of the whole grid.
  bool run(const PlaneBounds& nonZero, float level, const CancelToken& cancel,
           std::vector<ColorLayers::PointLoop>& loops) {
    const std::vector<float> taps = contour::gaussianKernel(0.6 * scale_);
    const std::int64_t radius = std::int64_t(taps.size() / 2);
    const std::int64_t gridWidth = std::int64_t(width_) * scale_ + 2;
    const std::int64_t gridHeight = std::int64_t(height_) * scale_ + 2;
    const Span cols = windowSpan(nonZero.x0, nonZero.x1, width_, scale_, radius + 1, gridWidth);
    const Span rows = windowSpan(nonZero.y0, nonZero.y1, height_, scale_, radius + 1, gridHeight);
    const std::int64_t ww = cols.last - cols.first, wh = rows.last - rows.first;
    const std::int64_t interiorWidth = std::int64_t(width_) * scale_;
    const std::int64_t interiorHeight = std::int64_t(height_) * scale_;

    std::vector<Sample> xs(static_cast<std::size_t>(ww));
    for (std::int64_t i = 0; i < ww; ++i) {
      const std::int64_t c = cols.first + i;
      if (c >= 1 && c <= interiorWidth) xs[std::size_t(i)] = sampleAt(c, width_, scale_);
    }

    // Rows are upsampled and blurred along, one at a time, into a ring of as
    // many rows as the kernel has taps; each grid row is blurred down its
    // columns as soon as the last row it needs has arrived.
    const std::size_t cells = std::size_t(ww * wh);
    LargeBuffer<float> blurred(cells);
    const std::size_t ringRows = std::max<std::size_t>(taps.size(), 1);
    std::vector<float> ring(ringRows * std::size_t(ww));
    std::vector<float> row(static_cast<std::size_t>(ww));
    std::vector<const float*> band(taps.size());
    const auto ringRow = [&](std::int64_t j) {
      return ring.data() + (j % std::int64_t(ringRows)) * ww;
    };
    const auto blurDown = [&](std::int64_t y) {
      for (std::int64_t k = 0; k < std::int64_t(taps.size()); ++k) {
        const std::int64_t yy = y + k - radius;
        band[std::size_t(k)] = yy < 0 || yy >= wh ? nullptr : ringRow(yy);
      }
      contour::blurColumn(band, blurred.data() + y * ww, ww, taps);
    };
    for (std::int64_t j = 0; j < wh; ++j) {
      if (cancel.isCancelled()) return false;
      const std::int64_t r = rows.first + j;
      std::fill(row.begin(), row.end(), 0.0f);
      if (r >= 1 && r <= interiorHeight) upsampleRow(sampleAt(r, height_, scale_), xs, cols, row);
      if (taps.empty()) {
        std::copy(row.begin(), row.end(), blurred.data() + j * ww);
        continue;
      }
      contour::blurRow(row.data(), ringRow(j), ww, taps);
      if (j >= radius) blurDown(j - radius);
    }
    if (cancel.isCancelled()) return false;
    if (!taps.empty())
      for (std::int64_t y = std::max<std::int64_t>(0, wh - radius); y < wh; ++y) blurDown(y);
    clearGridBorder(blurred.data(), cols, rows, ww, wh, gridWidth, gridHeight);

    const contour::GridWindow window{blurred.data(), ww, wh, cols.first, rows.first};
    return contour::traceWindow(window, level, cancel, loops);
  }

 private:
  // Bilinear blend, in 32-bit floats, spelled out term by term.
  void upsampleRow(const Sample& y, const std::vector<Sample>& xs, const Span& cols,
                   std::vector<float>& row) const {
    const float* top = coverage_.data() + std::size_t(y.i0) * std::size_t(width_);
    const float* bottom = coverage_.data() + std::size_t(y.i1) * std::size_t(width_);
    const float fy = y.f;
    const std::int64_t interiorWidth = std::int64_t(width_) * scale_;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::int64_t c = cols.first + std::int64_t(i);
      if (c < 1 || c > interiorWidth) continue;
      const Sample& x = xs[i];
      const float fx = x.f;
      const float t = top[x.i1] * fx + top[x.i0] * (1 - fx);
      const float b = bottom[x.i1] * fx + bottom[x.i0] * (1 - fx);
      row[i] = b * fy + t * (1 - fy);
    }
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

  std::span<const float> coverage_;
  int width_;
  int height_;
  int scale_;
};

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

  SmoothExtraction extraction(coverage, width, height, scale);
  if (!extraction.run(bounds, contour::planeLevel(threshold), cancel, loops)) return {};

  // From work-grid points to source pixels, then the area filter.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    PointLoop& loop = loops[i];
    for (Vec& p : loop) p = {(p.x - 0.5) / scale, (p.y - 0.5) / scale};
    if (!(std::abs(signedArea(loop)) >= minArea)) continue;
    if (kept != i) loops[kept] = std::move(loop);
    ++kept;
  }
  loops.resize(kept);
  return loops;
}

}  // namespace ColorLayers
}  // namespace sketchloom
