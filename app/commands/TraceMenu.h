#pragma once

#include <array>
#include <functional>
#include <vector>

#include "commands/CommandMenu.h"
#include "model/StoredValues.h"

namespace sketchloom {

struct ConversionSettings;

// Presets and every conversion setting but the custom colour, over the
// current settings: the one selected image's own when it has them, else the
// global ones.
class TraceMenu : public CommandMenu {
  Q_OBJECT

 public:
  TraceMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);
  void refresh() override;

 private:
  // Replaces one field of the current settings and assigns them back.
  void change(const std::function<void(ConversionSettings&)>& edit);
  // A stepper over one number of the current settings.
  using Field = std::function<double&(ConversionSettings&)>;
  Stepper addSettingStepper(QMenu& parent, const SettingStepper& stepper, Field field);
  void rebuildPresetRows();
  void rebuildUserPresetRows();

  QMenu* presets_ = nullptr;
  QActionGroup* presetGroup_ = nullptr;
  QAction* userPresetsDivider_ = nullptr;
  QAction* presetsEnd_ = nullptr;
  std::vector<std::pair<QAction*, QString>> presetRows_;  // with the preset's id
  std::vector<QAction*> userPresetRows_;
  QStringList userPresetsKey_;
  QAction* deleteCurrentPreset_ = nullptr;

  std::array<QAction*, 2> styleChoices_{};
  QAction* automaticColors_ = nullptr;
  // One per count the range allows, indexed from its lower end.
  std::array<QAction*, colorCountRange.upper - colorCountRange.lower + 1> colorChoices_{};
  Stepper threshold_;
  Stepper corners_;
  Stepper precision_;
  Stepper removeSpecks_;
  std::array<QAction*, 3> fillChoices_{};
  QAction* responsive_ = nullptr;
  std::array<QAction*, 4> decimalChoices_{};
  QAction* optimizePaths_ = nullptr;
  QAction* trimToContent_ = nullptr;
  QAction* squareCanvas_ = nullptr;
  QAction* originalSize_ = nullptr;
  std::vector<std::pair<QAction*, int>> sizeChoices_;
  Stepper padding_;
  QAction* reset_ = nullptr;
};

}  // namespace sketchloom
