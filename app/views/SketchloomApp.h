#pragma once

#include <memory>

#include <QObject>

#include "views/FileDialogs.h"

class QApplication;
class QSettings;

namespace sketchloom {

class AppCommands;
class AppDelegate;
class AppModel;
class ContentView;
class SettingsFileWriter;

// The application: the one model of the run on its settings store, the
// delegate that hands files to it, and the main window with its menu bar
// (which owns the settings window). The executable and the screenshot program
// both build exactly this.
class SketchloomApp : public QObject {
  Q_OBJECT

 public:
  // `settings`: the run's store (the standard one in the application).
  // `dialogs`: the window's file dialogs (Qt's own when null).
  explicit SketchloomApp(std::unique_ptr<QSettings> settings,
                         std::unique_ptr<FileDialogs> dialogs = nullptr, QObject* parent = nullptr);
  ~SketchloomApp() override;

  // Fusion everywhere, so the window looks the same on every desktop, with
  // the edges a dark palette needs (WindowStyle.h); `dark` takes a dark
  // palette instead of the light one.
  static void applyStyle(QApplication& application, bool dark);
  // Only the palette, light or dark, for a change of appearance while the
  // windows are open; the style must be in place.
  static void applyPalette(QApplication& application, bool dark);

  AppModel& model() const { return *model_; }
  AppDelegate& delegate() const { return *delegate_; }
  ContentView& window() const { return *window_; }
  AppCommands& commands() const { return *commands_; }

  // Opens the main window at its remembered geometry, else 1100 × 680.
  void showWindow();
  // Brings the window to the front, as a second launch asks.
  void raiseWindow();

 private:
  std::unique_ptr<QSettings> settings_;
  // Goes before the store, which then writes what is left on its own.
  std::unique_ptr<SettingsFileWriter> settingsWriter_;
  std::unique_ptr<AppDelegate> delegate_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<ContentView> window_;
  AppCommands* commands_;
};

}  // namespace sketchloom
