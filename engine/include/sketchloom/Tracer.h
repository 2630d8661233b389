#pragma once

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Options.h"
#include "sketchloom/WorkStatus.h"

namespace sketchloom {

struct ForegroundAlpha;
namespace ColorLayers {
struct Parallelism;
}

namespace Tracer {

// The engine's one entry point for tracing. A cancelled call, and one that
// runs out of memory, gives a result of the bitmap's size without layers;
// nothing is thrown.
TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options = {},
                  const CancelToken& cancel = {});

// The same, with the bitmap's foreground alpha handed out through `foreground`
// (when not null) so that measuring the result does not key the image again,
// and how the work ended through `status` (when not null).
TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options, const CancelToken& cancel,
                  ForegroundAlpha* foreground, WorkStatus* status = nullptr);

// The same, with how the trace may share its work among threads: a caller
// that traces several images at once keeps each trace to fewer threads. The
// result never depends on it.
TraceResult trace(const ImageBitmap& bitmap, const TraceOptions& options, const CancelToken& cancel,
                  ForegroundAlpha* foreground, WorkStatus* status,
                  const ColorLayers::Parallelism& threads);

// How many grid points per pixel the smooth outlines are found on: 2 while
// the longer side is at most 512 pixels, else 1.
int workScale(int width, int height);

}  // namespace Tracer
}  // namespace sketchloom
