// Global, own and current settings, and the undo steps of their changes.
//
// Undo and redo handlers re-apply settings through the ordinary setters, whose
// observers still persist and retrace; `isRestoringSettings` keeps those
// observers from registering steps of their own, and each handler registers
// its inverse directly, so undo and redo alternate.

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

const QString changeSettings = QStringLiteral("Change Settings");

// Sets the restoring flag for a handler's re-application.
class RestoringSettings {
 public:
  explicit RestoringSettings(AppModel& model) : model_(model) {
    model_.setIsRestoringSettings(true);
  }
  ~RestoringSettings() { model_.setIsRestoringSettings(false); }
  RestoringSettings(const RestoringSettings&) = delete;
  RestoringSettings& operator=(const RestoringSettings&) = delete;

 private:
  AppModel& model_;
};

}  // namespace

AppModel::ItemPointer AppModel::customizedItem() const {
  ItemPointer item = singleSelectedItem();
  if (item && item->customSettings()) return item;
  return nullptr;
}

ConversionSettings AppModel::currentSettings() const {
  if (const ItemPointer item = customizedItem()) return *item->customSettings();
  return ConversionSettings{traceOptions_, outputOptions_};
}

void AppModel::setCurrentSettings(const ConversionSettings& settings) {
  if (const ItemPointer item = customizedItem()) {
    setCustomSettings(settings, item, changeSettings, true);
    return;
  }
  // When both parts change, the trace change registers the step (capturing
  // both old parts) and starts the burst that the output change then joins.
  if (settings.trace != traceOptions_) setTraceOptions(settings.trace);
  if (settings.output != outputOptions_) setOutputOptions(settings.output);
}

void AppModel::registerGlobalSettingsUndo(const ConversionSettings& previous) {
  if (isRestoringSettings_ || !undoManager_) return;
  if (shouldCoalesce(BurstTarget::global())) return;
  registerUndo(changeSettings,
               [previous](AppModel& model) { model.restoreGlobalSettings(previous); });
}

void AppModel::restoreGlobalSettings(const ConversionSettings& settings) {
  const ConversionSettings current{traceOptions_, outputOptions_};
  {
    RestoringSettings restoring(*this);
    setTraceOptions(settings.trace);
    setOutputOptions(settings.output);
  }
  setSettingsBurst(std::nullopt);
  // Always "Change Settings", also when the step undone was a preset's.
  registerUndo(changeSettings,
               [current](AppModel& model) { model.restoreGlobalSettings(current); });
}

void AppModel::setCustomSettings(const std::optional<ConversionSettings>& settings,
                                 const ItemPointer& item, const QString& actionName,
                                 bool coalesce) {
  const std::optional<ConversionSettings> old = item->customSettings();
  if (settings == old) return;
  item->setCustomSettings(settings);

  if (!isRestoringSettings_ && undoManager_) {
    const bool joins = coalesce && shouldCoalesce(BurstTarget::forItem(item->id()));
    if (!joins) {
      registerUndo(actionName, [old, item, actionName](AppModel& model) {
        model.restoreCustomSettings(old, item, actionName);
      });
      // "Customize Image" and "Revert to Global Settings" stand alone.
      if (!coalesce) setSettingsBurst(std::nullopt);
    }
  }

  const bool traceChanged =
      old.has_value() != settings.has_value() || (old && settings && old->trace != settings->trace);
  if (traceChanged) scheduleRetrace();
}

void AppModel::restoreCustomSettings(const std::optional<ConversionSettings>& settings,
                                     const ItemPointer& item, const QString& actionName) {
  const std::optional<ConversionSettings> current = item->customSettings();
  {
    RestoringSettings restoring(*this);
    setCustomSettings(settings, item, changeSettings, true);
  }
  setSettingsBurst(std::nullopt);
  // The inverse keeps the name of the step it undoes.
  registerUndo(actionName, [current, item, actionName](AppModel& model) {
    model.restoreCustomSettings(current, item, actionName);
  });
}

ConversionSettings AppModel::settings(const std::optional<Preset>& preset) const {
  if (!preset) return ConversionSettings{traceOptions_, outputOptions_};
  return ConversionSettings{preset->trace, preset->output.value_or(outputOptions_)};
}

}  // namespace sketchloom
