/*
 * Builds the Trace menu and keeps its check marks and enabled states matched to the model. Every
 * setting action goes through change, which copies currentSettings, edits one field and writes the
 * whole struct back. Steppers use the same path through a Field accessor that returns a reference
 * into that copy. refresh first rebuilds the user preset rows when their ids or names have
 * changed, then recomputes every state from the current settings. presetRows_ pairs each preset
 * row with its id. The built-in rows are fixed, while the user rows are inserted between two
 * separators.
 */
#include "commands/TraceMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "commands/CanvasSizeOption.h"
#include "model/AppModel.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

namespace {

QString fillTitle(FillOption fill) {
  switch (fill) {
    case FillOption::detected:
      return t::fillOriginalColors();
    case FillOption::currentColor:
      return t::fillCurrentColor();
    case FillOption::custom:
      return t::fillCustomColor();
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

}  // namespace

TraceMenu::TraceMenu(AppModel& model, QMenu& menu, QObject* parent)
    : CommandMenu(model, menu, parent) {
  // Presets: the built-in ones, the user's (rows that come and go), then the
  // two commands.
  presets_ = menu.addMenu(t::preset());
  presetGroup_ = addChoiceGroup();
  for (const Preset& preset : builtinPresets()) {
    QAction* row = addChoice(*presets_, *presetGroup_, menuText(preset.name),
                             [this, preset] { model_.applyPreset(preset); });
    presetRows_.emplace_back(row, preset.id);
  }
  // User rows go between these two separators, inserted before presetsEnd_. The first separator is
  // shown only while user rows exist.
  userPresetsDivider_ = presets_->addSeparator();
  presetsEnd_ = presets_->addSeparator();
  addCommand(*presets_, t::savePreset(), [this] { model_.beginSavePreset(); });
  deleteCurrentPreset_ = addCommand(*presets_, t::deleteCurrentPreset(), [this] {
    // Checked again when chosen: the menu may be older than the settings.
    const auto preset = model_.matchingPreset();
    if (preset && !preset->isBuiltin()) model_.deletePreset(*preset);
  });

  menu.addSeparator();
  QMenu* style = menu.addMenu(t::style());
  QActionGroup* styles = addChoiceGroup();
  styleChoices_[0] = addChoice(*style, *styles, t::smooth(),
                               [this] { change([](auto& s) { s.trace.pixelExact = false; }); });
  styleChoices_[1] = addChoice(*style, *styles, t::pixelExact(),
                               [this] { change([](auto& s) { s.trace.pixelExact = true; }); });

  QMenu* colors = menu.addMenu(t::colors());
  QActionGroup* colorGroup = addChoiceGroup();
  automaticColors_ = addChoice(*colors, *colorGroup, t::automaticColors(),
                               [this] { change([](auto& s) { s.trace.colorCount.reset(); }); });
  colors->addSeparator();
  // The lowest count is stored at index 0. The loop fills one slot for each count from lower to
  // upper, matching the array size in the header.
  for (int n = colorCountRange.lower; n <= colorCountRange.upper; ++n) {
    colorChoices_[std::size_t(n - colorCountRange.lower)] =
        addChoice(*colors, *colorGroup, t::colorCount(n),
                  [this, n] { change([n](auto& s) { s.trace.colorCount = n; }); });
  }

  threshold_ = addSettingStepper(
      menu, thresholdStepper(), [](ConversionSettings& s) -> double& { return s.trace.threshold; });
  corners_ = addSettingStepper(
      menu, cornersStepper(), [](ConversionSettings& s) -> double& { return s.trace.cornerAngle; });
  precision_ = addSettingStepper(
      menu, precisionStepper(), [](ConversionSettings& s) -> double& { return s.trace.tolerance; });
  removeSpecks_ =
      addSettingStepper(menu, removeSpecksStepper(),
                        [](ConversionSettings& s) -> double& { return s.trace.minArea; });

  menu.addSeparator();
  QMenu* fill = menu.addMenu(t::fill());
  QActionGroup* fills = addChoiceGroup();
  // Each row is stored at the same index as its option in allFillOptions, which refresh uses to
  // check it.
  for (std::size_t i = 0; i < allFillOptions.size(); ++i) {
    const FillOption option = allFillOptions[i];
    fillChoices_[i] = addChoice(*fill, *fills, fillTitle(option), [this, option] {
      change([option](auto& s) { s.output.fill = option; });
    });
  }
  responsive_ = addToggle(menu, t::responsiveSize(),
                          [this](bool on) { change([on](auto& s) { s.output.responsive = on; }); });
  QMenu* decimals = menu.addMenu(t::decimals());
  QActionGroup* decimalGroup = addChoiceGroup();
  // Counts 0 to 3 fill all four slots of decimalChoices_.
  for (int n = 0; n <= 3; ++n) {
    decimalChoices_[std::size_t(n)] =
        addChoice(*decimals, *decimalGroup, t::decimalCount(n),
                  [this, n] { change([n](auto& s) { s.output.decimals = n; }); });
  }
  optimizePaths_ = addToggle(menu, t::optimizePaths(), [this](bool on) {
    change([on](auto& s) { s.output.optimizePaths = on; });
  });

  menu.addSeparator();
  QMenu* canvas = menu.addMenu(t::canvas());
  trimToContent_ = addToggle(*canvas, t::trimToContent(), [this](bool on) {
    change([on](auto& s) { s.output.frame.trimToContent = on; });
  });
  squareCanvas_ = addToggle(*canvas, t::squareCanvas(), [this](bool on) {
    change([on](auto& s) { s.output.frame.square = on; });
  });
  QMenu* size = canvas->addMenu(t::canvasSize());
  QActionGroup* sizes = addChoiceGroup();
  originalSize_ = addChoice(*size, *sizes, t::originalSize(),
                            [this] { change([](auto& s) { s.output.frame.size.reset(); }); });
  size->addSeparator();
  for (int n : FrameOptions::standardSizes) {
    const CanvasSizeOption option = canvasSizeOption(n);
    QAction* row = addChoice(*size, *sizes, option.title, [this, value = option.size] {
      change([value](auto& s) { s.output.frame.size = value; });
    });
    // Each row is kept with its size so that refresh can check the row equal to frame.size.
    sizeChoices_.emplace_back(row, option.size);
  }
  // This stepper sits in the Canvas submenu rather than the top menu.
  padding_ = addSettingStepper(*canvas, paddingStepper(), [](ConversionSettings& s) -> double& {
    return s.output.frame.padding;
  });

  menu.addSeparator();
  reset_ = addCommand(menu, t::resetSettingsToDefaults(), [this] { model_.resetSettings(); });

  refresh();
}

void TraceMenu::change(const std::function<void(ConversionSettings&)>& edit) {
  // Works on a full copy, so the edit sees every other field as it is now and the model receives
  // one whole assignment.
  ConversionSettings settings = model_.currentSettings();
  edit(settings);
  model_.setCurrentSettings(settings);
}

CommandMenu::Stepper TraceMenu::addSettingStepper(QMenu& parent, const SettingStepper& stepper,
                                                  Field field) {
  return addStepper(
      parent, stepper,
      [this, field] {
        ConversionSettings settings = model_.currentSettings();
        return field(settings);
      },
      [this, field](double value) { change([&](ConversionSettings& s) { field(s) = value; }); });
}

void TraceMenu::refresh() {
  rebuildPresetRows();
  const auto matching = model_.matchingPreset();
  // Checks at most the row whose id equals the matching preset's id. Every row is unchecked when
  // no preset matches.
  for (const auto& [row, id] : presetRows_) setChecked(row, matching && matching->id == id);
  // Only a matching user preset can be deleted. A built-in match, or no match, disables the
  // command.
  deleteCurrentPreset_->setEnabled(matching && !matching->isBuiltin());

  const ConversionSettings settings = model_.currentSettings();
  setChecked(styleChoices_[0], !settings.trace.pixelExact);
  setChecked(styleChoices_[1], settings.trace.pixelExact);
  // colorCount holds no value when the count is automatic.
  setChecked(automaticColors_, !settings.trace.colorCount);
  for (int n = colorCountRange.lower; n <= colorCountRange.upper; ++n)
    setChecked(colorChoices_[std::size_t(n - colorCountRange.lower)],
               settings.trace.colorCount == n);
  refreshStepper(threshold_);
  refreshStepper(corners_);
  refreshStepper(precision_);
  refreshStepper(removeSpecks_);
  // In pixel-exact style, the Corners and Precision submenus are disabled as a whole.
  corners_.menu->menuAction()->setEnabled(!settings.trace.pixelExact);
  precision_.menu->menuAction()->setEnabled(!settings.trace.pixelExact);

  for (std::size_t i = 0; i < allFillOptions.size(); ++i)
    setChecked(fillChoices_[i], settings.output.fill == allFillOptions[i]);
  setChecked(responsive_, settings.output.responsive);
  for (int n = 0; n <= 3; ++n)
    setChecked(decimalChoices_[std::size_t(n)], settings.output.decimals == n);
  setChecked(optimizePaths_, settings.output.optimizePaths);

  const FrameOptions& frame = settings.output.frame;
  setChecked(trimToContent_, frame.trimToContent);
  setChecked(squareCanvas_, frame.square);
  // Square Canvas can be chosen only while no fixed size is set.
  squareCanvas_->setEnabled(!frame.size);
  setChecked(originalSize_, !frame.size);
  for (const auto& [row, value] : sizeChoices_) setChecked(row, frame.size == value);
  refreshStepper(padding_);

  // Reset is disabled while the settings equal a default-constructed ConversionSettings.
  reset_->setEnabled(settings != ConversionSettings{});
}

void TraceMenu::rebuildPresetRows() {
  // The key lists the id and name of each user preset in order. Adding, removing, reordering or
  // renaming a preset changes it, and only then are the rows rebuilt.
  QStringList key;
  for (const Preset& preset : model_.userPresets()) key << preset.id << preset.name;
  if (key != userPresetsKey_) {
    userPresetsKey_ = key;
    rebuildUserPresetRows();
  }
  // The divider between the built-in and the user's presets exists only
  // while there are user presets.
  userPresetsDivider_->setVisible(!userPresetRows_.empty());
}

void TraceMenu::rebuildUserPresetRows() {
  // Each old row is taken out of presetRows_ and the group before removeRows runs, so neither
  // keeps a pointer to a removed row.
  for (QAction* row : userPresetRows_) {
    std::erase_if(presetRows_, [row](const auto& entry) { return entry.first == row; });
    presetGroup_->removeAction(row);
  }
  removeRows(*presets_, userPresetRows_);
  for (const Preset& preset : model_.userPresets()) {
    auto* row = new QAction(menuText(preset.name), presets_);
    row->setCheckable(true);
    presetGroup_->addAction(row);
    // User rows connect triggered themselves and emit acted after applying the preset.
    connect(row, &QAction::triggered, this, [this, preset] {
      model_.applyPreset(preset);
      emit acted();
    });
    // Inserting before presetsEnd_ keeps the user rows below the divider and in userPresets order.
    presets_->insertAction(presetsEnd_, row);
    userPresetRows_.push_back(row);
    presetRows_.emplace_back(row, preset.id);
  }
}

}  // namespace sketchloom
