#include "sketchloom/Tracer.h"

#include <algorithm>

#include "sketchloom/ColorLayers.h"
#include "sketchloom/ForegroundAlpha.h"

namespace sketchloom::Tracer {

int workScale(int width, int height) { return std::max(width, height) <= 512 ? 2 : 1; }

TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options,
                  const CancelToken& cancel) {
  return trace(bitmap, options, cancel, nullptr);
}

TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options, const CancelToken& cancel,
                  ForegroundAlpha* foreground) {
  TraceResult result{bitmap.width(), bitmap.height(), {}};
  if (foreground) *foreground = {};
  if (cancel.isCancelled()) return result;
  // The builder gave every layer its id before this drops the empty ones, so
  // "#rrggbb-2" may stand without "#rrggbb".
  for (TracedLayer& layer : ColorLayers::layers(
           bitmap, options, workScale(bitmap.width(), bitmap.height()), cancel, foreground)) {
    if (!layer.contours.empty()) result.layers.push_back(std::move(layer));
  }
  return result;
}

}  // namespace sketchloom::Tracer
