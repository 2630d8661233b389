/*
 * Provides Clock::system(), one process-wide instance reading std::chrono::steady_clock, which
 * never runs backwards.
 */
#include "model/Clock.h"

namespace sketchloom {

namespace {

class SteadyClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

Clock& Clock::system() {
  static SteadyClock clock;
  return clock;
}

}  // namespace sketchloom
