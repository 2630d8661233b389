#include "sketchloom/Accuracy.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "PlaneBuffer.h"
#include "PlaneMemory.h"
#include "sketchloom/CairoPath.h"
#include "sketchloom/ForegroundAlpha.h"

namespace sketchloom::Accuracy {

namespace {

// Cairo refuses image surfaces above this many pixels a side.
constexpr int kCairoMaxSide = 32767;

// Measuring draws this many bytes of rendered pixels at a time, so a large
// image costs a band of memory rather than a second copy of itself.
constexpr std::size_t kBandBytes = std::size_t(4) << 20;

// 255 × √3 as a 32-bit float: the largest possible colour distance.
constexpr float kMaxDistance = 441.67294f;

// False for a Cairo failure; Cairo's out-of-memory becomes std::bad_alloc.
bool succeeded(cairo_status_t status) {
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  return status == CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Draws one tile (at most kCairoMaxSide a side) of the picture whose top-left
// pixel is (left, top), writing into `data` rows `stride` bytes apart.
bool renderTile(const std::vector<TracedLayer>& layers, int left, int top, int width, int height,
                std::uint32_t* data, int stride, const CancelToken& cancel) {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width, height, stride));
  if (!succeeded(cairo_surface_status(surface.get()))) return false;
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  if (!succeeded(cairo_status(cr.get()))) return false;
  cairo_translate(cr.get(), -double(left), -double(top));
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
  CairoPathSink sink(cr.get());
  for (const TracedLayer& layer : layers) {
    if (cancel.isCancelled()) return false;
    cairo_set_source_rgba(cr.get(), layer.color.r / 255.0, layer.color.g / 255.0,
                          layer.color.b / 255.0, layer.opacity);
    Contour::makePath(layer.contours, sink);
    cairo_fill(cr.get());
  }
  cairo_surface_flush(surface.get());
  return succeeded(cairo_status(cr.get()));
}

// The rows of renderRows; Cairo running out of memory throws std::bad_alloc
// like any other allocation, so that the callers tell it from a cancellation.
bool drawRows(const std::vector<TracedLayer>& layers, int width, int top, int rows,
              std::uint32_t* argb, const CancelToken& cancel) {
  if (width <= 0 || rows <= 0 || argb == nullptr) return false;
  const std::size_t rowWords = std::size_t(width);
  if (rowWords * 4 > std::size_t(INT32_MAX)) return false;
  std::memset(argb, 0, rowWords * std::size_t(rows) * 4);
  const int stride = int(rowWords * 4);
  for (int y = 0; y < rows; y += kCairoMaxSide) {
    const int tileHeight = std::min(kCairoMaxSide, rows - y);
    for (int x = 0; x < width; x += kCairoMaxSide) {
      const int tileWidth = std::min(kCairoMaxSide, width - x);
      std::uint32_t* origin = argb + std::size_t(y) * rowWords + std::size_t(x);
      if (!renderTile(layers, x, top + y, tileWidth, tileHeight, origin, stride, cancel))
        return false;
    }
  }
  return true;
}

// The measurement against a foreground plane; throws std::bad_alloc when the
// memory runs out.
AccuracyReport compare(const TraceResult& result, const ImageBitmap& original,
                       std::span<const float> foreground, bool hasRealAlpha,
                       const CancelToken& cancel) {
  const int width = original.width();
  const int height = original.height();
  const std::size_t n = original.pixelCount();
  if (foreground.size() != n || cancel.isCancelled()) return {};

  double total = 0;
  for (const float f : foreground) total += double(f / 255.0f);

  // Every value is written once, row by row, without zeroing the plane first.
  // The plane store's warm blocks cannot hold it and would stand beside it.
  PlaneBuffer::makeRoomFor(n * sizeof(float));
  AccuracyReport report;
  report.difference = reservePlane(n);
  std::vector<float>& difference = report.difference;
  double sum = 0;
  double mismatchMass = 0;
  bool blockFound = false;

  if (result.layers.empty()) {
    for (std::size_t i = 0; i < n; ++i) {
      const float d = foreground[i] / 255.0f;
      difference.push_back(d);
      sum += double(d);
    }
  } else {
    const std::span<const float> red = original.red();
    const std::span<const float> green = original.green();
    const std::span<const float> blue = original.blue();
    const float t = hasRealAlpha ? 32.0f : 200.0f;
    const std::size_t rowWords = std::size_t(width);
    const int bandRows =
        int(std::clamp<std::size_t>(kBandBytes / (rowWords * 4), 1, std::size_t(height)));
    std::vector<std::uint32_t> band(rowWords * std::size_t(bandRows));
    std::vector<float> rowDifference(rowWords);
    // Strong-mismatch flags of the current row and the two above it.
    std::vector<std::uint8_t> flags[3] = {std::vector<std::uint8_t>(rowWords, 0),
                                          std::vector<std::uint8_t>(rowWords, 0),
                                          std::vector<std::uint8_t>(rowWords, 0)};
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
      const int rows = std::min(bandRows, height - bandTop);
      if (!drawRows(result.layers, width, bandTop, rows, band.data(), cancel)) return {};
      if (cancel.isCancelled()) return {};
      for (int r = 0; r < rows; ++r) {
        if (cancel.isCancelled()) return {};
        const std::uint32_t* rendered = band.data() + std::size_t(r) * rowWords;
        const std::size_t base = std::size_t(bandTop + r) * rowWords;
        std::rotate(std::begin(flags), std::begin(flags) + 1, std::end(flags));
        std::uint8_t* strong = flags[2].data();
        const std::uint8_t* above1 = flags[1].data();
        const std::uint8_t* above2 = flags[0].data();
        int run = 0;
        for (std::size_t x = 0; x < rowWords; ++x) {
          const std::size_t i = base + x;
          const float f = foreground[i];
          const std::uint32_t w = rendered[x];
          const float a = float(w >> 24);
          float d = std::fabs(f - a) / 255.0f;
          strong[x] = 0;
          if (f >= t && a >= t) {
            const float s = 255.0f / a;
            const float dr = red[i] - float((w >> 16) & 255) * s;
            const float dg = green[i] - float((w >> 8) & 255) * s;
            const float db = blue[i] - float(w & 255) * s;
            const float dist = std::sqrt((dr * dr + dg * dg) + db * db);
            const float coverage = f / 255.0f;
            if (dist > 48.0f) {
              d = std::max(d, coverage);
              mismatchMass += double(coverage);
              strong[x] = f >= 128.0f;
            } else {
              d = std::max(d, (dist / kMaxDistance) * coverage);
            }
          }
          rowDifference[x] = d;
          sum += double(d);
          if (strong[x] && above1[x] && above2[x]) {
            if (++run >= 3) blockFound = true;
          } else {
            run = 0;
          }
        }
        difference.insert(difference.end(), rowDifference.begin(), rowDifference.end());
      }
    }
  }

  if (total > 0) {
    const double score = 1.0 - sum / total;
    report.score = score > 0 ? score : 0;  // also 0 for a score that is not a number
  } else {
    report.score = sum == 0 ? 1 : 0;
  }
  report.hasColorMismatch = blockFound || mismatchMass >= std::max(0.005 * total, 4.0);
  return report;
}

AccuracyReport keyAndCompare(const TraceResult& result, const ImageBitmap& original,
                             const CancelToken& cancel) {
  const std::optional<ForegroundAlpha> foreground = ColorLayers::foregroundAlpha(original, cancel);
  if (!foreground) return {};
  return compare(result, original, foreground->alpha, foreground->hasRealAlpha, cancel);
}

// Runs one measurement as an entry: an image too large for the memory left
// gives the empty report, as a cancelled measure does, instead of ending the
// whole program.
template <class Work>
AccuracyReport guarded(const CancelToken& cancel, WorkStatus* status, Work work) {
  try {
    AccuracyReport report = work();
    // A report with difference values is never partial; only an empty one
    // may have been cancelled.
    if (status)
      *status = report.hasDifference() || !cancel.isCancelled() ? WorkStatus::finished
                                                                : WorkStatus::cancelled;
    return report;
  } catch (const std::bad_alloc&) {
    if (status) *status = WorkStatus::outOfMemory;
    return {};
  }
}

}  // namespace

bool renderRows(const std::vector<TracedLayer>& layers, int width, int top, int rows,
                std::uint32_t* argb, const CancelToken& cancel) {
  try {
    return drawRows(layers, width, top, rows, argb, cancel);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::optional<RGBAImage> render(const std::vector<TracedLayer>& layers, int width, int height,
                                const CancelToken& cancel) {
  if (width <= 0 || height <= 0) return std::nullopt;
  try {
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::vector<std::uint32_t> argb(n);
    if (!drawRows(layers, width, 0, height, argb.data(), cancel)) return std::nullopt;
    RGBAImage image{width, height, std::vector<std::uint8_t>(n * 4)};
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t w = argb[i];
      std::uint8_t* p = &image.pixels[i * 4];
      p[0] = (w >> 16) & 255;
      p[1] = (w >> 8) & 255;
      p[2] = w & 255;
      p[3] = w >> 24;
    }
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       std::span<const float> foreground, bool hasRealAlpha,
                       const CancelToken& cancel, WorkStatus* status) {
  return guarded(cancel, status,
                 [&] { return compare(result, original, foreground, hasRealAlpha, cancel); });
}

AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const CancelToken& cancel, WorkStatus* status) {
  return guarded(cancel, status, [&] { return keyAndCompare(result, original, cancel); });
}

AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const ForegroundAlpha& foreground, const CancelToken& cancel,
                       WorkStatus* status) {
  return guarded(cancel, status, [&] {
    if (foreground.alpha.size() != original.pixelCount())
      return keyAndCompare(result, original, cancel);
    return compare(result, original, foreground.alpha, foreground.hasRealAlpha, cancel);
  });
}

}  // namespace sketchloom::Accuracy
