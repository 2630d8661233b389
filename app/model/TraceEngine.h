#pragma once

// What a trace item asks of the engine, behind an interface so that the item's
// lifecycle can be driven by a stand-in that answers when a test says so.
// Implementations are called from worker threads, several at a time, and get
// only values; they must not keep state between calls.

#include <optional>

#include "sketchloom/Accuracy.h"
#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Options.h"

namespace sketchloom {

// The accuracy of some layers against their image, with its difference map
// (absent when it could not be drawn or the work was cancelled before it).
struct AccuracyOutcome {
  AccuracyReport accuracy;
  std::optional<RGBAImage> difference;
};

// A finished trace: the result and how well it matches.
struct TraceOutcome {
  TraceResult result;
  AccuracyOutcome measured;
};

// Running out of memory is told apart from cancellation by std::bad_alloc:
// both calls throw it when the image is too large for the memory available
// (a difference map that does not fit is just left absent). The trace item
// catches it on the worker and shows the image as failed.
class TraceEngine {
 public:
  virtual ~TraceEngine() = default;

  // Traces, measures the result and draws its difference map, looking at
  // `cancel` before each of the three stages; absent as soon as it sees the
  // work cancelled, never a partial outcome.
  virtual std::optional<TraceOutcome> trace(const ImageBitmap& bitmap, const TraceOptions& options,
                                            const CancelToken& cancel) const = 0;

  // Measures (edited) layers against the image, then draws the difference map
  // unless the work was cancelled meanwhile.
  virtual AccuracyOutcome measure(const TraceResult& result, const ImageBitmap& bitmap,
                                  const CancelToken& cancel) const = 0;
};

}  // namespace sketchloom
