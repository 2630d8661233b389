#include "sketchloom/Tracer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "sketchloom/ColorLayers.h"
#include "sketchloom/ForegroundAlpha.h"

namespace sketchloom::Tracer {

int workScale(int width, int height) { return std::max(width, height) <= 512 ? 2 : 1; }

TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options,
                  const CancelToken& cancel) {
  return trace(bitmap, options, cancel, nullptr);
}

TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options, const CancelToken& cancel,
                  ForegroundAlpha* foreground, WorkStatus* status) {
  return trace(bitmap, options, cancel, foreground, status, ColorLayers::Parallelism{});
}

TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options, const CancelToken& cancel,
                  ForegroundAlpha* foreground, WorkStatus* status,
                  const ColorLayers::Parallelism& threads) {
  TraceResult result{bitmap.width(), bitmap.height(), {}};
  if (foreground) *foreground = {};
  try {
    if (!cancel.isCancelled()) {
      // The builder gave every layer its id before this drops the empty ones,
      // so "#rrggbb-2" may stand without "#rrggbb". The builder's list is
      // kept as it is, without moving its layers into a new one.
      result.layers = ColorLayers::layers(
          bitmap, options, workScale(bitmap.width(), bitmap.height()), threads, cancel, foreground);
      std::erase_if(result.layers, [](const TracedLayer& layer) { return layer.contours.empty(); });
    }
  } catch (const std::bad_alloc&) {
    // An image too large for the memory left gives the empty result, as a
    // cancelled trace does, instead of ending the whole program.
    result.layers = {};
    if (foreground) *foreground = {};
    if (status) *status = WorkStatus::outOfMemory;
    return result;
  }
  // A result with layers is never partial; only an empty one may be cancelled.
  if (status)
    *status = !result.layers.empty() || !cancel.isCancelled() ? WorkStatus::finished
                                                              : WorkStatus::cancelled;
  return result;
}

}  // namespace sketchloom::Tracer
