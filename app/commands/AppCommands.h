#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "commands/SettingsView.h"

class QMainWindow;
class QMenu;

namespace sketchloom {

class AppModel;
class CommandMenu;

// The menu bar of the main window: every command of the File, Edit, View,
// Image, Trace and Help menus over the model's operations. Titles, check marks
// and enabled states follow the model's change signals as they happen, so a
// command's shortcut works exactly while its item is enabled.
class AppCommands : public QObject {
  Q_OBJECT

 public:
  // Fills `window`'s menu bar.
  AppCommands(AppModel& model, QMainWindow& window, QObject* parent = nullptr);

  // Opens the one settings window, or raises it when it is open.
  void showSettings();
  // The settings window while it exists.
  SettingsView* settingsView() const { return settings_; }

  // Brings every menu up to date with the model.
  void refresh();

 private:
  // Follows the images' results, own settings and layer edits, on top of the
  // model's own signals.
  void watchItems();

  AppModel& model_;
  QMainWindow& window_;
  QList<CommandMenu*> menus_;
  QObject* itemWatch_ = nullptr;
  // Results of a batch arrive by the dozen: the menus follow them once per
  // turn of the event loop rather than once for each.
  QTimer resultsArrived_;
  QPointer<SettingsView> settings_;
};

}  // namespace sketchloom
