#pragma once

#include <memory>

#include "model/TraceEngine.h"

namespace sketchloom {

// The engine itself: Tracer::trace and Accuracy::measure.
class StandardTraceEngine final : public TraceEngine {
 public:
  // One stateless instance serves the whole run.
  static std::shared_ptr<const TraceEngine> shared();

  std::optional<TraceOutcome> trace(const ImageBitmap& bitmap, const TraceOptions& options,
                                    const CancelToken& cancel) const override;
  AccuracyOutcome measure(const TraceResult& result, const ImageBitmap& bitmap,
                          const CancelToken& cancel) const override;
};

}  // namespace sketchloom
