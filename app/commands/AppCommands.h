#pragma once

#include <QObject>

class QMainWindow;

namespace sketchloom {

class AppModel;

// The menu bar of the main window: every command of the File, Edit, View,
// Image, Trace and Help menus over the model's operations.
class AppCommands : public QObject {
  Q_OBJECT

 public:
  AppCommands(AppModel& model, QMainWindow& window, QObject* parent = nullptr);

 private:
  AppModel& model_;
  QMainWindow& window_;
};

}  // namespace sketchloom
