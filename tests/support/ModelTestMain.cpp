// Model tests run on a real Qt application object (offscreen), so queued calls,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QGuiApplication>

#include "model/AppModel.h"
#include "model/ImageDecoder.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
