// Model tests run on a real Qt application object (offscreen), so queued calls,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "model/AppModel.h"
#include "model/ImageDecoder.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A model whose test gives it no drag folder of its own writes its drag-out
  // files into the user's cache; they belong to no run of the user's.
  QTemporaryDir cache;
  if (cache.isValid()) qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  QGuiApplication app(argc, argv);
  // As every program of Sketchloom does at start-up.
  sketchloom::ImageDecoder::setUpImageReading();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work a test left running (a measurement after its last trace, on a busy
  // machine) must end while the application object still exists.
  sketchloom::AppModel::finishBackgroundWork();
  QCoreApplication::processEvents();
  return result;
}
