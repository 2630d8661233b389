// Undo registration and the bursts that let a dragged slider or a held
// stepper make one undo step instead of hundreds.

#include <QPointer>
#include <QUndoCommand>

#include "model/AppModel.h"

namespace sketchloom {

void AppModel::registerUndo(const QString& actionName, UndoHandler handler) {
  const bool isBurstStep = std::exchange(burstAwaitsStep_, false);
  if (!undoManager_) return;
  const bool pushes = !undoManager_->isUndoing() && !undoManager_->isRedoing();
  const QString name = nextActionName_.value_or(actionName);
  // The window's stack may outlive the model; a step of a closed model is inert.
  undoManager_->registerUndo(name,
                             [model = QPointer<AppModel>(this), handler = std::move(handler)] {
                               if (model) handler(*model);
                             });
  if (pushes && isBurstStep) burstStep_ = newestStep();
}

const QUndoCommand* AppModel::newestStep() const {
  if (!undoManager_) return nullptr;
  const QUndoStack& stack = undoManager_->stack();
  return stack.index() > 0 ? stack.command(stack.index() - 1) : nullptr;
}

void AppModel::setSettingsBurst(std::optional<SettingsBurst> burst) {
  settingsBurst_ = std::move(burst);
  emit settingsBurstChanged();
}

bool AppModel::shouldCoalesce(const BurstTarget& target) {
  const Clock::Instant now = clock_->now();
  // A step registered after the burst's own (an added image, a step of the
  // window's) ends the burst: a change joining the older step would be undone
  // out of order.
  const bool joins = settingsBurst_ && settingsBurst_->target == target &&
                     now < settingsBurst_->end && (!undoManager_ || newestStep() == burstStep_);
  // The window slides: joined or not, the next change has the whole window.
  setSettingsBurst(SettingsBurst{target, now + settingsCoalescingWindow});
  burstAwaitsStep_ = !joins;
  return joins;
}

void AppModel::setIsRestoringSettings(bool restoring) {
  if (isRestoringSettings_ == restoring) return;
  isRestoringSettings_ = restoring;
  emit isRestoringSettingsChanged();
}

}  // namespace sketchloom
