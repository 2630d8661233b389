// Model tests run on a real Qt application object (offscreen), so queued calls,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QThreadPool>

#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // As every program of Sketchloom does at start-up.
  sketchloom::ImageDecoder::setUpImageReading();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work a test left running answers through the application object: it
  // must end while that object still exists.
  for (QThreadPool* pool : {&sketchloom::backgroundPool(), &sketchloom::TraceItem::tracePool(),
                            &sketchloom::AppModel::intakePool()})
    pool->waitForDone();
  QCoreApplication::processEvents();
  return result;
}
