/*
 * Gives the two schedulers their behaviour. The system scheduler hands each call to a single-shot
 * Qt timer that holds the handle only weakly. The manual scheduler keeps calls in a list and runs
 * them while `advance` steps its clock, ordered by due instant and then by scheduling order.
 */
#include "model/Scheduler.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QTimer>

namespace sketchloom {

namespace {

class TimerScheduler final : public Scheduler {
 public:
  std::shared_ptr<ScheduledCall> schedule(Clock::Duration delay,
                                          std::function<void()> action) override {
    auto call = std::make_shared<ScheduledCall>(std::move(action));
    // Never early: a delay between two milliseconds waits for the later one.
    const auto milliseconds =
        std::max(std::chrono::ceil<std::chrono::milliseconds>(delay), std::chrono::milliseconds(0));
    // With the application object as context, the timer is dropped if that object goes first;
    // dropping every returned handle makes lock() fail, so nothing runs.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(),
                       [weak = std::weak_ptr<ScheduledCall>(call)] {
                         if (const auto held = weak.lock()) held->fire();
                       });
    return call;
  }
};

}  // namespace

Scheduler& Scheduler::system() {
  static TimerScheduler scheduler;
  return scheduler;
}

std::shared_ptr<ScheduledCall> ManualScheduler::schedule(Clock::Duration delay,
                                                         std::function<void()> action) {
  auto call = std::make_shared<ScheduledCall>(std::move(action));
  // A negative delay counts as zero, so the call falls due at the current instant; `order` breaks
  // ties, so two calls both due at +0 run in the order they were scheduled.
  entries_.push_back(
      Entry{clock_.now() + std::max(delay, Clock::Duration::zero()), nextOrder_++, call});
  return call;
}

void ManualScheduler::advance(Clock::Duration by) {
  const Clock::Instant target = clock_.now() + by;
  for (;;) {
    const auto next = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == entries_.end() || next->due > target) break;
    // Copied and erased before firing, since erasing invalidates `next` and a fired call may push
    // entries into the vector.
    const Entry entry = *next;
    entries_.erase(next);
    // The clock only moves forward: a call already due, for example one with zero delay, runs
    // without moving it.
    if (entry.due > clock_.now()) clock_.advance(entry.due - clock_.now());
    // A call scheduled while this one runs may fall due before `target` too.
    if (const auto call = entry.call.lock()) call->fire();
  }
  // Ends at `target` even when nothing fell due, so advance(5 ms) on an empty list still moves the
  // clock 5 ms; a negative `by` leaves it where it is.
  if (target > clock_.now()) clock_.advance(target - clock_.now());
}

}  // namespace sketchloom
