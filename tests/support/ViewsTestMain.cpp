// Window tests run on a real QApplication (offscreen), so widgets, events,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QApplication>

#include "model/ImageDecoder.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sketchloom::ImageDecoder::setUpImageReading();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
