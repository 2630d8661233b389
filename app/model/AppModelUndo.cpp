// Undo registration and the bursts that let a dragged slider or a held
// stepper make one undo step instead of hundreds.

#include <QPointer>

#include "model/AppModel.h"

namespace sketchloom {

void AppModel::registerUndo(const QString& actionName, UndoHandler handler) {
  if (!undoManager_) return;
  // The window's stack may outlive the model; a step of a closed model is inert.
  undoManager_->registerUndo(actionName,
                             [model = QPointer<AppModel>(this), handler = std::move(handler)] {
                               if (model) handler(*model);
                             });
}

void AppModel::setSettingsBurst(std::optional<SettingsBurst> burst) {
  settingsBurst_ = std::move(burst);
  emit settingsBurstChanged();
}

bool AppModel::shouldCoalesce(const BurstTarget& target) {
  const Clock::Instant now = clock_->now();
  const bool joins =
      settingsBurst_ && settingsBurst_->target == target && now < settingsBurst_->end;
  // The window slides: joined or not, the next change has the whole window.
  setSettingsBurst(SettingsBurst{target, now + settingsCoalescingWindow});
  return joins;
}

void AppModel::setIsRestoringSettings(bool restoring) {
  if (isRestoringSettings_ == restoring) return;
  isRestoringSettings_ = restoring;
  emit isRestoringSettingsChanged();
}

}  // namespace sketchloom
