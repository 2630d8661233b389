/*
 * Hands out a single permit for heavy tracing work. acquire grants it at once when free, or else
 * queues the request. release passes the permit straight to the front waiter, or frees it when
 * none waits, and cancel withdraws a queued request. Every answer goes through resumeLater, so
 * each Resume runs later on the limiter's thread. occupied_ stays true while any waiter is queued,
 * because only release clears it and only on an empty queue.
 */
#include "model/TraceWorkLimiter.h"

#include <algorithm>

#include <QMetaObject>

namespace sketchloom {

TraceWorkLimiter::TraceWorkLimiter(QObject* parent) : QObject(parent) {}

TraceWorkLimiter& TraceWorkLimiter::shared() {
  // Never destroyed: queued grants may still be delivered while the
  // application shuts down.
  static auto* const limiter = new TraceWorkLimiter();
  return *limiter;
}

std::uint64_t TraceWorkLimiter::acquire(bool selected, Resume resume) {
  const std::uint64_t id = ++lastId_;
  if (!occupied_) {
    occupied_ = true;
    resumeLater(std::move(resume), true);
    return id;
  }
  auto position = waiting_.end();
  // A selected request goes in before the first unselected waiter, behind earlier selected ones;
  // e.g. [S1, U1, U2] plus selected S2 becomes [S1, S2, U1, U2].
  if (selected)
    position = std::find_if(waiting_.begin(), waiting_.end(),
                            [](const Waiter& waiter) { return !waiter.selected; });
  waiting_.insert(position, Waiter{id, selected, std::move(resume)});
  return id;
}

void TraceWorkLimiter::release() {
  if (waiting_.empty()) {
    occupied_ = false;
    return;
  }
  Waiter next = std::move(waiting_.front());
  waiting_.pop_front();
  resumeLater(std::move(next.resume), true);
}

void TraceWorkLimiter::cancel(std::uint64_t id) {
  const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [id](const Waiter& waiter) { return waiter.id == id; });
  if (it == waiting_.end()) return;
  // The callback is moved out first because erase destroys the waiter that holds it.
  Resume resume = std::move(it->resume);
  waiting_.erase(it);
  resumeLater(std::move(resume), false);
}

void TraceWorkLimiter::resumeLater(Resume resume, bool granted) {
  // Queued, so that a caller never re-enters its own code from inside
  // acquire(), release() or cancel().
  QMetaObject::invokeMethod(
      this, [resume = std::move(resume), granted] { resume(granted); }, Qt::QueuedConnection);
}

}  // namespace sketchloom
