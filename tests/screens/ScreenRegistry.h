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
// whatever the state left open. A dialog that waits for its answer in an event
// loop of its own is opened through `whileModal`.
//
// A state takes its images from files the project holds (examples/ and
// tests/screens/images/), so every clone shows the same pictures. It never
// assumes: what it needs and might not get (a file, an item, a widget, a
// trace that ends) it asks for through `require`, `item` or `child`, which
// end the state with one line naming it and what was missing, and the
// program goes on with the next state.
//
// Names: lower case with dashes, beginning with the area ("list-...",
// "detail-...", "inspector-...", "menu-..."). Run one with
// `tests/screens/take.sh OUTDIR --only NAME`.

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

class QWidget;

namespace sketchloom {
class AppModel;
class ContentView;
class SketchloomApp;
class TraceItem;
}  // namespace sketchloom

namespace sketchloom::screens {

// Thrown by a state that cannot be set up; `reason` says what was missing.
struct StateFailure {
  QString reason;
};

struct ScreenContext {
  SketchloomApp& app;
  AppModel& model;
  ContentView& window;

  // A sample image of the repository's examples/ folder, by file name.
  QUrl example(const QString& fileName) const;
  // A small image made for these pictures (tests/screens/images/), by name.
  QUrl fixture(const QString& fileName) const;
  // Adds images through the model's intake, as a drop would, and waits until
  // every one of them is in the list.
  void addImages(const QList<QUrl>& urls) const;
  // Waits until every open image has its trace result and accuracy.
  void waitForTraces(int timeoutMs = 30000) const;
  // The open image at `index` of the list.
  std::shared_ptr<TraceItem> item(qsizetype index) const;

  // Ends the state unless `condition` holds; `failure` says what went wrong
  // ("no image at ...", "the trace did not end").
  static void require(bool condition, const QString& failure);
  // The one child of `parent` of type T (named `name` when given).
  template <typename T>
  static T& child(const QObject& parent, const QString& name = {}) {
    T* found = parent.findChild<T*>(name);
    require(found != nullptr, QStringLiteral("no %1%2").arg(
                                  QString::fromUtf8(T::staticMetaObject.className()),
                                  name.isEmpty() ? QString() : QStringLiteral(" named ") + name));
    return *found;
  }

  // Runs the event loop until `done` holds; false after `timeoutMs`.
  static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // As `waitUntil`, but ends the state when `done` never holds; `what` names
  // what was awaited ("the detail view").
  static void waitFor(const std::function<bool()>& done, const QString& what,
                      int timeoutMs = 10000);
  // Runs the event loop for a while (animations, delayed layout).
  static void settle(int milliseconds = 200);
  // Resizes the main window (it opens at 1100 × 680).
  void resizeWindow(const QSize& size) const;

  // For a dialog that runs an event loop of its own and returns only once
  // answered (a modal prompt): `open` is called once the state is set up, and
  // the picture is taken while the dialog it opens waits for its answer; the
  // dialog is then cancelled. A state calls this last.
  void whileModal(std::function<void()> open);
  // What `whileModal` was given, for the program to call.
  std::function<void()> openModal;
};

using ScreenSetup = std::function<void(ScreenContext&)>;

struct Screen {
  QString name;
  ScreenSetup setup;
};

// The home folder the program runs in (HOME is set to it before the
// application starts): a temporary "alex" whose Pictures folder holds copies
// of the samples and a folder of exports, with Desktop and Documents beside
// them, so the file dialogs show every machine the same places and nothing
// they remember lands in the user's own. Ends the state when it could not be
// made.
QString sampleHome();

// Every registered state, in registration order.
std::vector<Screen>& registeredScreens();

struct ScreenRegistrar {
  ScreenRegistrar(const char* name, ScreenSetup setup);
};

}  // namespace sketchloom::screens
