#pragma once

// An engine whose traces never end on their own, so an image keeps showing
// its first trace running; a trace stops when its item cancels it or goes.

#include <QThread>

#include "model/TraceEngine.h"

namespace sketchloom::screens {

class HeldTraceEngine final : public TraceEngine {
 public:
  std::optional<TraceOutcome> trace(const ImageBitmap&, const TraceOptions&,
                                    const CancelToken& cancel) const override {
    while (!cancel.isCancelled()) QThread::msleep(10);
    return std::nullopt;
  }
  AccuracyOutcome measure(const TraceResult&, const ImageBitmap&,
                          const CancelToken&) const override {
    return {};
  }
};

}  // namespace sketchloom::screens
