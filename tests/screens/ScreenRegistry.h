#pragma once

// The screenshot program's registry of named window states.
//
// To add a state, put a static registrar in tests/screens/<Area>Screens.cpp
// (every .cpp file in this folder is built into the program):
//
//   #include "ScreenRegistry.h"
//
//   namespace sketchloom::screens {
//   static ScreenRegistrar oneImage("window-one-image", [](ScreenContext& s) {
//     s.addImages({s.example("icon-cloud-128.png")});  // selects the first
//     s.waitForTraces();
//   });
//   }
//
// Each state runs on a fresh application (the real SketchloomApp and window)
// over a temporary settings store. The function sets the model and the window
// up and returns when the state is ready; it may open a menu, a popup or a
// dialog and leave it open. The program then waits for the window to settle,
// grabs the screen around every visible window and saves NAME.png, and closes
// whatever the state left open.
//
// Names: lower case with dashes, beginning with the area ("list-...",
// "detail-...", "inspector-...", "menu-..."). Run one with
// `tests/screens/take.sh OUTDIR --only NAME`.

#include <functional>
#include <vector>

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

class QWidget;

namespace sketchloom {
class AppModel;
class ContentView;
class SketchloomApp;
}  // namespace sketchloom

namespace sketchloom::screens {

struct ScreenContext {
  SketchloomApp& app;
  AppModel& model;
  ContentView& window;

  // A sample image of the repository's examples/ folder, by file name.
  QUrl example(const QString& fileName) const;
  // An image of the shared corpus, by path inside it ("icons/....png").
  QUrl corpus(const QString& relativePath) const;
  // Adds images through the model's intake, as a drop would, and waits until
  // they are in the list.
  void addImages(const QList<QUrl>& urls) const;
  // Waits until every open image has its trace result and accuracy.
  bool waitForTraces(int timeoutMs = 30000) const;
  // Runs the event loop until `done` holds; false after `timeoutMs`.
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // Runs the event loop for a while (animations, delayed layout).
  static void settle(int milliseconds = 200);
  // Resizes the main window (it opens at 1100 × 680).
  void resizeWindow(const QSize& size) const;
};

using ScreenSetup = std::function<void(ScreenContext&)>;

struct Screen {
  QString name;
  ScreenSetup setup;
};

// Every registered state, in registration order.
std::vector<Screen>& registeredScreens();

struct ScreenRegistrar {
  ScreenRegistrar(const char* name, ScreenSetup setup);
};

}  // namespace sketchloom::screens
