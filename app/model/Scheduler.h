#pragma once

// Delayed calls on the GUI thread, measured on the model's clock. The model's
// delays (the retrace debounce) go through an injectable scheduler, so tests
// step time with a ManualScheduler instead of sleeping.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/Clock.h"

namespace sketchloom {

// The handle of one delayed call. Cancelling it, or dropping the last handle,
// keeps the call from running.
class ScheduledCall {
 public:
  explicit ScheduledCall(std::function<void()> action) : action_(std::move(action)) {}

  void cancel() { action_ = nullptr; }
  // Neither run nor cancelled yet.
  bool isPending() const { return bool(action_); }

  // Runs the call once; for schedulers.
  void fire() {
    std::function<void()> action = std::move(action_);
    action_ = nullptr;
    if (action) action();
  }

 private:
  std::function<void()> action_;
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `action` on the calling (GUI) thread once `delay` has passed, unless
  // the returned handle is cancelled or dropped first.
  virtual std::shared_ptr<ScheduledCall> schedule(Clock::Duration delay,
                                                  std::function<void()> action) = 0;

  // Precise single-shot Qt timers on the application object.
  static Scheduler& system();
};

// Runs nothing by itself: `advance` moves its clock on and runs the calls that
// fall due on the way, each at its own instant, earliest first.
class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

  Clock& clock() const { return clock_; }

  std::shared_ptr<ScheduledCall> schedule(Clock::Duration delay,
                                          std::function<void()> action) override;

  void advance(Clock::Duration by);

 private:
  struct Entry {
    Clock::Instant due;
    std::uint64_t order = 0;
    std::weak_ptr<ScheduledCall> call;
  };

  ManualClock& clock_;
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace sketchloom
