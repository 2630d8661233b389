// Window tests run on a real QApplication (offscreen), so widgets, events,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QApplication>
#include <QThreadPool>

#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sketchloom::ImageDecoder::setUpImageReading();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work a test left running (a measurement after its last trace, on a busy
  // machine) answers through the application object: it must end while that
  // object still exists, not in the pools' destructors after it has gone.
  for (QThreadPool* pool : {&sketchloom::backgroundPool(), &sketchloom::TraceItem::tracePool(),
                            &sketchloom::AppModel::intakePool()})
    pool->waitForDone();
  QCoreApplication::processEvents();
  return result;
}
