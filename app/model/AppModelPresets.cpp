// Presets: matching the current settings, applying one or the defaults as one
// undo step, and saving and deleting the user's presets (not undoable).

#include <QUuid>

#include "model/AppModel.h"

namespace sketchloom {

namespace {

bool describes(const Preset& preset, const ConversionSettings& settings) {
  return preset.trace == settings.trace && (!preset.output || *preset.output == settings.output);
}

}  // namespace

std::optional<Preset> AppModel::matchingPreset() const {
  const ConversionSettings current = currentSettings();
  for (const Preset& preset : userPresets_)
    if (describes(preset, current)) return preset;
  for (const Preset& preset : builtinPresets())
    if (describes(preset, current)) return preset;
  return std::nullopt;
}

void AppModel::changeSettingsAsOneStep(const ConversionSettings& settings,
                                       const QString& actionName) {
  if (settings == currentSettings()) return;
  // Neither joins an earlier step nor lets a later change join this one.
  setSettingsBurst(std::nullopt);
  // Named before it is pushed: a QUndoCommand renamed after its push leaves the
  // Edit menu's title stale. The steps that undo and redo it keep their
  // handlers' names.
  nextActionName_ = actionName;
  setCurrentSettings(settings);
  nextActionName_.reset();
  setSettingsBurst(std::nullopt);
}

void AppModel::applyPreset(const Preset& preset) {
  const ConversionSettings settings{preset.trace, preset.output.value_or(currentSettings().output)};
  changeSettingsAsOneStep(settings, QStringLiteral("Apply “") + preset.name + QStringLiteral("”"));
}

void AppModel::resetSettings() {
  changeSettingsAsOneStep(ConversionSettings{}, QStringLiteral("Reset Settings"));
}

void AppModel::beginSavePreset() {
  const std::optional<Preset> matching = matchingPreset();
  setNewPresetName(matching && !matching->isBuiltin() ? matching->name : QString());
  setShowingSavePreset(true);
}

void AppModel::savePreset(const QString& name) {
  // QString::trimmed strips Unicode white space and line breaks from both ends.
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  const ConversionSettings current = currentSettings();

  for (std::size_t i = 0; i < userPresets_.size(); ++i) {
    if (userPresets_[i].name.compare(trimmed, Qt::CaseInsensitive) != 0) continue;
    // Updated in place: its id, stored name and place stay.
    std::vector<Preset> presets = userPresets_;
    presets[i].trace = current.trace;
    setUserPresets(presets);
    presets[i].output = current.output;
    setUserPresets(std::move(presets));
    return;
  }

  std::vector<Preset> presets = userPresets_;
  presets.push_back(Preset{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), trimmed,
                           current.trace, current.output});
  setUserPresets(std::move(presets));
}

void AppModel::deletePreset(const Preset& preset) {
  std::vector<Preset> presets;
  presets.reserve(userPresets_.size());
  for (const Preset& kept : userPresets_)
    if (kept.id != preset.id) presets.push_back(kept);
  setUserPresets(std::move(presets));
}

}  // namespace sketchloom
