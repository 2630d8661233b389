#pragma once

#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace sketchloom {

// Runs `function` on the GUI thread through the application object, never
// through a model object that may be gone by the time the call arrives;
// callers re-check their own QPointer there.
template <class Function>
void postToGuiThread(Function&& function) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Function>(function),
                            Qt::QueuedConnection);
}

// The pool of the window's own background work (thumbnails, SVG text, files
// written for a drag, copy or export). Not Qt's global pool: Qt splits large
// fills and image conversions of a paint over that one and waits for the
// pieces on the GUI thread, so any long job queued there stalls the window.
inline QThreadPool& backgroundPool() {
  static QThreadPool pool;
  return pool;
}

// Runs plain-value work on the background pool. Work that may wait behind the
// user's own requests (files prepared ahead) passes a lower priority.
template <class Function>
void runInBackground(Function&& function, int priority = 0) {
  backgroundPool().start(std::forward<Function>(function), priority);
}

}  // namespace sketchloom

namespace sketchloom {

// Starts every thread `pool` may use and keeps them for the rest of the run.
// A pool otherwise makes its threads when work is handed to it, on the
// caller's thread: sixty images coming in made a few dozen of them at once on
// the GUI thread (a stack mapped and faulted in for each), in the very turn
// that shows the new images. Once per pool and process; the threads meet and
// leave at once, or after a short wait when the pool is busy already.
inline void startPoolThreads(QThreadPool& pool) {
  pool.setExpiryTimeout(-1);
  const int count = pool.maxThreadCount();
  auto met = std::make_shared<std::latch>(count);
  for (int index = 0; index < count; ++index)
    pool.start([met] {
      met->count_down();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (!met->try_wait() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
}

}  // namespace sketchloom
