#pragma once

// What every menu of the menu bar shares: building actions that call the
// model, and bringing check marks and enabled states up to date without
// running any action.

#include <functional>
#include <vector>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include "commands/SettingSteppers.h"
#include "views/MenuText.h"

class QAction;
class QActionGroup;
class QMenu;

namespace sketchloom {

class AppModel;

class CommandMenu : public QObject {
  Q_OBJECT

 public:
  CommandMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);

  QMenu& menu() const { return menu_; }

  // Titles, rows, check marks and enabled states from the model as it is now.
  virtual void refresh() = 0;

 signals:
  // An action ran. Everything is brought up to date again, also when the model
  // did not change (a choice that changed nothing must show the old state).
  void acted();

 protected:
  using Keys = QList<QKeySequence>;

  QAction* addCommand(QMenu& menu, const QString& title, std::function<void()> run,
                      const Keys& keys = {});
  // A checkable item; `run` receives the check state the click asks for.
  QAction* addToggle(QMenu& menu, const QString& title, std::function<void(bool)> run,
                     const Keys& keys = {});
  // The rows of a picker, one of them checked.
  QActionGroup* addChoiceGroup();
  QAction* addChoice(QMenu& menu, QActionGroup& group, const QString& title,
                     std::function<void()> run, const Keys& keys = {});

  // A stepper submenu over one number.
  struct Stepper {
    const SettingStepper* stepper = nullptr;
    QMenu* menu = nullptr;
    std::vector<std::pair<QAction*, const StepperItem*>> items;
    std::function<double()> value;
  };
  Stepper addStepper(QMenu& parent, const SettingStepper& stepper, std::function<double()> value,
                     std::function<void(double)> assign);
  static void refreshStepper(const Stepper& stepper);

  // Sets a check mark without running its action.
  static void setChecked(QAction* action, bool checked);
  // Takes rows built from data out of their menu.
  static void removeRows(QMenu& menu, std::vector<QAction*>& rows);

  AppModel& model_;

 private:
  QMenu& menu_;
};

}  // namespace sketchloom
