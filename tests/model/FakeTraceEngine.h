#pragma once

// A stand-in engine for driving trace items in tests: it answers with small
// results that show which request produced them, and can be latched so that
// its answers wait until the test lets them go, one by one or all at once.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "EventWaits.h"
#include "model/TraceEngine.h"

namespace sketchloom::testing {

// Holds the calls that pass through it, in the order they arrive.
class Gate {
 public:
  // From now on, calls wait until released.
  void latch() {
    std::lock_guard lock(mutex_);
    latched_ = true;
  }
  // Lets the call with this arrival number (0 = the first ever) go.
  void release(int call) {
    std::lock_guard lock(mutex_);
    released_.push_back(call);
    changed_.notify_all();
  }
  // Lets every call go, now and later.
  void open() {
    std::lock_guard lock(mutex_);
    latched_ = false;
    changed_.notify_all();
  }
  int arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  int passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }
  // Waits (off the GUI thread's events) until `count` calls have arrived.
  bool waitForArrivals(int count, int timeoutMs = 10000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return arrived_ >= count; });
  }

  // Called by the engine on a worker thread.
  void pass() {
    std::unique_lock lock(mutex_);
    const int call = arrived_++;
    changed_.notify_all();
    changed_.wait(lock, [&] {
      return !latched_ || std::find(released_.begin(), released_.end(), call) != released_.end();
    });
    ++passed_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool latched_ = false;
  int arrived_ = 0;
  int passed_ = 0;
  std::vector<int> released_;
};

// Results carry the request's threshold as the opacity of their one layer;
// a measurement's score is a tenth of the number of layers it saw.
class FakeTraceEngine : public TraceEngine {
 public:
  mutable Gate traceGate;
  mutable Gate measureGate;
  // Answer even when cancelled, like work that finished just before it looked.
  std::atomic<bool> ignoreCancel{false};
  // Throw std::bad_alloc from every call, as the engine does for an image too
  // large for the memory available.
  std::atomic<bool> outOfMemory{false};

  // Widths of the bitmaps traced so far, in the order the traces began.
  std::vector<int> tracedWidths() const {
    std::lock_guard lock(mutex_);
    return tracedWidths_;
  }

  static TraceResult resultFor(const ImageBitmap& bitmap, const TraceOptions& options) {
    TracedLayer layer;
    layer.id = "#ff0000";
    layer.color = RGB{255, 0, 0};
    layer.opacity = options.threshold;
    layer.contours.push_back(
        Contour{Vec{0, 0}, {Segment::line(Vec{1, 0}), Segment::line(Vec{1, 1})}});
    TracedLayer second = layer;
    second.id = "#0000ff";
    second.color = RGB{0, 0, 255};
    return TraceResult{bitmap.width(), bitmap.height(), {layer, second}};
  }

  static AccuracyOutcome measurementFor(const TraceResult& result, const ImageBitmap& bitmap) {
    AccuracyOutcome outcome;
    outcome.accuracy.score = double(result.layers.size()) / 10.0;
    outcome.accuracy.difference.assign(bitmap.pixelCount(), 0.5f);
    RGBAImage difference{bitmap.width(), bitmap.height(), {}};
    difference.pixels.assign(bitmap.pixelCount() * 4, 0);
    for (std::size_t i = 0; i < bitmap.pixelCount(); ++i) {
      difference.pixels[i * 4] = 128;
      difference.pixels[i * 4 + 3] = 128;
    }
    outcome.difference = std::move(difference);
    return outcome;
  }

  std::optional<TraceOutcome> trace(const ImageBitmap& bitmap, const TraceOptions& options,
                                    const CancelToken& cancel) const override {
    {
      std::lock_guard lock(mutex_);
      tracedWidths_.push_back(bitmap.width());
    }
    traceGate.pass();
    if (outOfMemory) throw std::bad_alloc();
    if (!ignoreCancel && cancel.isCancelled()) return std::nullopt;
    TraceResult result = resultFor(bitmap, options);
    AccuracyOutcome measured = measurementFor(result, bitmap);
    return TraceOutcome{std::move(result), std::move(measured)};
  }

  AccuracyOutcome measure(const TraceResult& result, const ImageBitmap& bitmap,
                          const CancelToken& cancel) const override {
    measureGate.pass();
    if (outOfMemory) throw std::bad_alloc();
    AccuracyOutcome outcome = measurementFor(result, bitmap);
    if (!ignoreCancel && cancel.isCancelled()) outcome.difference.reset();
    return outcome;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<int> tracedWidths_;
};

}  // namespace sketchloom::testing
