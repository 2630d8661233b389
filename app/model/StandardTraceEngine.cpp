#include "model/StandardTraceEngine.h"

#include "sketchloom/Accuracy.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Tracer.h"

namespace sketchloom {

std::shared_ptr<const TraceEngine> StandardTraceEngine::shared() {
  static const auto engine = std::make_shared<const StandardTraceEngine>();
  return engine;
}

std::optional<TraceOutcome> StandardTraceEngine::trace(const ImageBitmap& bitmap,
                                                       const TraceOptions& options,
                                                       const CancelToken& cancel) const {
  // A cancelled engine call returns an empty result, indistinguishable from a
  // blank image's: only the token tells, so it is asked after every stage.
  if (cancel.isCancelled()) return std::nullopt;
  // The measure reuses the trace's keying of the image instead of repeating it.
  ForegroundAlpha foreground;
  TraceResult result = Tracer::trace(bitmap, options, cancel, &foreground);
  if (cancel.isCancelled()) return std::nullopt;
  AccuracyReport accuracy = Accuracy::measure(result, bitmap, foreground, cancel);
  if (cancel.isCancelled()) return std::nullopt;
  auto difference = accuracy.differenceImage(bitmap.width(), bitmap.height());
  return TraceOutcome{std::move(result), {std::move(accuracy), std::move(difference)}};
}

AccuracyOutcome StandardTraceEngine::measure(const TraceResult& result, const ImageBitmap& bitmap,
                                             const CancelToken& cancel) const {
  AccuracyOutcome outcome{Accuracy::measure(result, bitmap, cancel), std::nullopt};
  if (!cancel.isCancelled())
    outcome.difference = outcome.accuracy.differenceImage(bitmap.width(), bitmap.height());
  return outcome;
}

}  // namespace sketchloom
