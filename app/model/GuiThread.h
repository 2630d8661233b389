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

// Runs plain-value work on the shared pool. Work that may wait behind the
// user's own requests (files prepared ahead) passes a lower priority.
template <class Function>
void runInBackground(Function&& function, int priority = 0) {
  QThreadPool::globalInstance()->start(std::forward<Function>(function), priority);
}

}  // namespace sketchloom
