#include "model/StandardTraceEngine.h"

#include <new>

#include "sketchloom/Accuracy.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Tracer.h"

namespace sketchloom {

std::shared_ptr<const TraceEngine> StandardTraceEngine::shared() {
  static const auto engine = std::make_shared<const StandardTraceEngine>();
  return engine;
}

namespace {

// The engine's entries give their empty result when the memory runs out; to
// the item that is a failure to show, not a result.
void throwIfOutOfMemory(WorkStatus status) {
  if (status == WorkStatus::outOfMemory) throw std::bad_alloc();
}

}  // namespace

std::optional<TraceOutcome> StandardTraceEngine::trace(const ImageBitmap& bitmap,
                                                       const TraceOptions& options,
                                                       const CancelToken& cancel) const {
  // A cancelled engine call returns an empty result, indistinguishable from a
  // blank image's: only the token tells, so it is asked after every stage.
  if (cancel.isCancelled()) return std::nullopt;
  WorkStatus status = WorkStatus::finished;
  // The measure reuses the trace's keying of the image instead of repeating it.
  ForegroundAlpha foreground;
  TraceResult result = Tracer::trace(bitmap, options, cancel, &foreground, &status);
  throwIfOutOfMemory(status);
  if (cancel.isCancelled()) return std::nullopt;
  AccuracyReport accuracy = Accuracy::measure(result, bitmap, foreground, cancel, &status);
  throwIfOutOfMemory(status);
  if (cancel.isCancelled()) return std::nullopt;
  foreground = {};  // its memory goes back before the difference map takes some
  // Without room for the map the trace still stands; the map stays absent.
  auto difference = accuracy.differenceImage(bitmap.width(), bitmap.height());
  return TraceOutcome{std::move(result), {std::move(accuracy), std::move(difference)}};
}

AccuracyOutcome StandardTraceEngine::measure(const TraceResult& result, const ImageBitmap& bitmap,
                                             const CancelToken& cancel) const {
  WorkStatus status = WorkStatus::finished;
  AccuracyOutcome outcome{Accuracy::measure(result, bitmap, cancel, &status), std::nullopt};
  throwIfOutOfMemory(status);
  if (!cancel.isCancelled())
    outcome.difference = outcome.accuracy.differenceImage(bitmap.width(), bitmap.height());
  return outcome;
}

}  // namespace sketchloom
