#include "commands/CommandMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace sketchloom {

CommandMenu::CommandMenu(AppModel& model, QMenu& menu, QObject* parent)
    : QObject(parent), model_(model), menu_(menu) {}

QAction* CommandMenu::addCommand(QMenu& menu, const QString& title, std::function<void()> run,
                                 const Keys& keys) {
  QAction* action = menu.addAction(title);
  action->setShortcuts(keys);
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
    run();
    emit acted();
  });
  return action;
}

QAction* CommandMenu::addToggle(QMenu& menu, const QString& title, std::function<void(bool)> run,
                                const Keys& keys) {
  QAction* action = menu.addAction(title);
  action->setCheckable(true);
  action->setShortcuts(keys);
  connect(action, &QAction::triggered, this, [this, run = std::move(run)](bool checked) {
    run(checked);
    emit acted();
  });
  return action;
}

QActionGroup* CommandMenu::addChoiceGroup() {
  auto* group = new QActionGroup(this);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  return group;
}

QAction* CommandMenu::addChoice(QMenu& menu, QActionGroup& group, const QString& title,
                                std::function<void()> run, const Keys& keys) {
  QAction* action = addCommand(menu, title, std::move(run), keys);
  action->setCheckable(true);
  group.addAction(action);
  return action;
}

CommandMenu::Stepper CommandMenu::addStepper(QMenu& parent, const SettingStepper& stepper,
                                             std::function<double()> value,
                                             std::function<void(double)> assign) {
  Stepper result{&stepper, parent.addMenu(stepper.title), {}, value};
  for (const StepperItem& item : stepper.items) {
    if (item.kind == StepperItem::Kind::divider) {
      result.menu->addSeparator();
      continue;
    }
    // The value is read again when the item is chosen, never when built.
    QAction* action = addCommand(*result.menu, item.title, [&stepper, &item, value, assign] {
      assign(stepper.valueAfter(item, value()));
    });
    result.items.emplace_back(action, &item);
  }
  return result;
}

void CommandMenu::refreshStepper(const Stepper& stepper) {
  const double x = stepper.value();
  for (const auto& [action, item] : stepper.items)
    action->setEnabled(stepper.stepper->isEnabled(*item, x));
}

void CommandMenu::setChecked(QAction* action, bool checked) {
  // Actions run on `triggered`, which only a user's choice emits; the
  // `changed` signal must get through, since a choice group keeps its one
  // check mark by it.
  action->setChecked(checked);
}

void CommandMenu::removeRows(QMenu& menu, std::vector<QAction*>& rows) {
  // An action may be the one whose click is being handled: let it finish.
  for (QAction* row : rows) {
    menu.removeAction(row);
    row->deleteLater();
  }
  rows.clear();
}

}  // namespace sketchloom
