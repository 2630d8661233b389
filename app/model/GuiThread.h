#pragma once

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
