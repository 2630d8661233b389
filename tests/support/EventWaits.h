#pragma once

// Ways for a test on the GUI thread to let the work it started reach it:
// until a condition holds, until the pending layout has run, until the
// background pool's work has answered.

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include "model/GuiThread.h"

namespace sketchloom::testing {

// Runs the GUI thread's events until `done` holds; false after `timeoutMs`.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// What a user sees once the pending layout has run: a layout that moves a
// widget can ask for another, so it runs a few rounds.
inline void afterLayout() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

// Lets the background pool's work finish and its answers arrive, a few rounds
// over, since an answer can start more work. The GUI thread takes no event
// while the pool is busy, so nothing runs beside the work, not even when its
// memory runs out.
inline void drainBackgroundPool() {
  for (int round = 0; round < 3; ++round) {
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
  }
}

}  // namespace sketchloom::testing
