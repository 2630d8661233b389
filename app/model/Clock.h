#pragma once

#include <chrono>

namespace sketchloom {

// The continuous clock the model measures bursts and delays with. Tests step a
// ManualClock instead of sleeping.
class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual Instant now() const = 0;

  // The process-wide steady clock.
  static Clock& system();
};

class ManualClock final : public Clock {
 public:
  Instant now() const override { return now_; }
  void advance(Duration by) { now_ += by; }

 private:
  Instant now_{};
};

}  // namespace sketchloom
