// Window tests run on a real QApplication (offscreen), so widgets, events,
// timers, the clipboard and QSettings behave as in the application.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "model/AppModel.h"
#include "model/ImageDecoder.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialogs remember their folders and places in the user's
  // configuration folder: the tests open real ones, and must neither leave
  // their temporary folders in the user's dialogs nor read what the user's
  // dialogs left.
  QTemporaryDir configuration;
  if (configuration.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
  // A window whose test gives it no folder of its own writes its drag-out
  // files into the user's cache; they belong to no run of the user's.
  QTemporaryDir cache;
  if (cache.isValid()) qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  QApplication app(argc, argv);
  sketchloom::ImageDecoder::setUpImageReading();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work a test left running (a measurement after its last trace, on a busy
  // machine) must end while the application object still exists.
  sketchloom::AppModel::finishBackgroundWork();
  QCoreApplication::processEvents();
  return result;
}
