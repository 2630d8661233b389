// The form as a whole: its sections in order, the scope header, the preset
// row, the reset section, and keeping every control in step with the model.
// The setting controls are built in InspectorViewSections.cpp, their value
// texts in InspectorViewTexts.cpp.

#include "views/InspectorView.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/Icons.h"
#include "views/InspectorControls.h"
#include "views/LabeledContentLayout.h"
#include "views/LayersSection.h"
#include "views/MenuPlacement.h"
#include "views/MenuText.h"
#include "views/UiText.h"

namespace sketchloom {

namespace ui = sketchloom::text::inspector;

namespace {

// One row of the preset picker: a preset's name and id, or a divider.
struct PresetChoice {
  QString name;
  QString id;  // empty for a divider
};

// The whole name of a picker row, which its title may shorten.
constexpr int presetNameRole = Qt::UserRole + 1;

QPixmap symbolPixmap(const QString& name, const QWidget* widget) {
  const int side = widget->fontMetrics().height();
  return symbolIcon(name).pixmap(QSize(side, side), widget->devicePixelRatioF());
}

}  // namespace

InspectorView::InspectorView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setObjectName(QStringLiteral("inspectorScrollArea"));
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scrollArea_);

  auto* content = new QWidget(scrollArea_);
  content->setObjectName(QStringLiteral("inspectorForm"));
  form_ = new QVBoxLayout(content);
  form_->setContentsMargins(12, 12, 12, 12);
  form_->setSpacing(16);
  buildScopeSection(form_);
  buildTracingSection(form_);
  buildOutputSection(form_);
  buildCanvasSection(form_);
  buildResetSection(form_);
  form_->addStretch(1);
  scrollArea_->setWidget(content);

  connect(&model_, &AppModel::selectionChanged, this, &InspectorView::sync);
  connect(&model_, &AppModel::itemsChanged, this, [this] {
    followItems();
    sync();
  });
  connect(&model_, &AppModel::traceOptionsChanged, this, &InspectorView::sync);
  connect(&model_, &AppModel::outputOptionsChanged, this, &InspectorView::sync);
  connect(&model_, &AppModel::userPresetsChanged, this, &InspectorView::syncPresets);
  followItems();
  sync();
}

InspectorView::~InspectorView() {
  // Closing the inspector commits a name being typed, as a row does when it
  // disappears.
  if (layers_) layers_->finish();
  for (const auto& connection : itemConnections_) disconnect(connection);
}

void InspectorView::buildScopeSection(QVBoxLayout* form) {
  auto* section = new InspectorSection(QString(), this);

  scopeHeader_ = new QWidget;
  scopeHeader_->setObjectName(QStringLiteral("scopeHeader"));
  // The title on the leading side and its button on the trailing side, on
  // one line while the pane leaves the title room to wrap there; the count
  // line closes the header.
  auto* header = new LabeledContentLayout(scopeHeader_);
  scopeIcon_ = new QLabel(scopeHeader_);
  scopeIcon_->setAlignment(Qt::AlignCenter);
  scopeTitle_ = new QLabel(scopeHeader_);
  scopeTitle_->setObjectName(QStringLiteral("scopeTitle"));
  scopeTitle_->setWordWrap(true);
  scopeCount_ = new QLabel(scopeHeader_);
  scopeCount_->setObjectName(QStringLiteral("scopeCount"));
  scopeCount_->setWordWrap(true);
  useCaptionFont(scopeCount_);
  useSecondaryText(*scopeCount_);
  header->setIcon(scopeIcon_);
  header->setTitle(scopeTitle_);
  header->setNote(scopeCount_);

  customizeButton_ = new QPushButton(ui::customizeThisImage(), scopeHeader_);
  customizeButton_->setObjectName(QStringLiteral("customizeButton"));
  revertButton_ = new QPushButton(ui::revertToGlobal(), scopeHeader_);
  revertButton_->setObjectName(QStringLiteral("revertButton"));
  header->addControl(customizeButton_);
  header->addControl(revertButton_);
  connect(customizeButton_, &QPushButton::clicked, this, &InspectorView::customizeSelectedImage);
  connect(revertButton_, &QPushButton::clicked, this, &InspectorView::revertToGlobal);
  section->addRow(scopeHeader_);

  auto* presetRow = new QWidget;
  auto* presets = new QHBoxLayout(presetRow);
  presets->setContentsMargins(0, 0, 0, 0);
  auto* presetLabel = new QLabel(ui::preset(), presetRow);
  presetPicker_ = new FocusWheelComboBox(presetRow);
  presetPicker_->setObjectName(QStringLiteral("presetPicker"));
  // The picker takes the room the row leaves and shows its choice shortened
  // there, so that no preset name widens the pane.
  presetPicker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  presetPicker_->setMinimumContentsLength(8);
  presetLabel->setBuddy(presetPicker_);
  connect(presetPicker_, &QComboBox::activated, this, [this](int index) {
    selectPreset(presetPicker_->itemData(index).toString());
    // A choice that changed nothing (its settings were already in force)
    // sent no change: the picker goes back to the preset that matches.
    syncPresets();
  });

  presetActions_ = new QToolButton(presetRow);
  presetActions_->setObjectName(QStringLiteral("presetActions"));
  presetActions_->setIcon(symbolIcon(QStringLiteral("ellipsis.circle")));
  presetActions_->setText(ui::presetActions());
  presetActions_->setAccessibleName(ui::presetActions());
  presetActions_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  presetActions_->setToolTip(ui::presetActionsHelp());
  presetActions_->setAutoRaise(true);
  presetActions_->setPopupMode(QToolButton::InstantPopup);
  presetActions_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  presetActions_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  presetMenu_ = new QMenu(presetActions_);
  connect(presetMenu_->addAction(ui::saveCurrentSettingsAsPreset()), &QAction::triggered, this,
          [this] { model_.beginSavePreset(); });
  deletePresetAction_ = presetMenu_->addAction(QString());
  connect(deletePresetAction_, &QAction::triggered, this, &InspectorView::deleteMatchingPreset);
  presetActions_->setMenu(presetMenu_);
  // The button sits at the pane's trailing edge, next to the window's.
  keepMenuInsideWindow(presetMenu_, presetActions_);

  presets->addWidget(presetLabel);
  presets->addWidget(presetPicker_, 1);
  presets->addWidget(presetActions_, 0, Qt::AlignVCenter);
  section->addRow(presetRow);
  form->addWidget(section);
}

void InspectorView::buildResetSection(QVBoxLayout* form) {
  auto* section = new InspectorSection(QString(), this);
  resetSection_ = section;
  resetButton_ = new QPushButton(ui::resetToDefaults());
  resetButton_->setObjectName(QStringLiteral("resetButton"));
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  resetButton_->setParent(row);
  layout->addWidget(resetButton_);
  layout->addStretch(1);
  section->addRow(row);
  connect(resetButton_, &QPushButton::clicked, this, [this] { model_.resetSettings(); });
  form->addWidget(section);
}

void InspectorView::edit(const std::function<void(ConversionSettings&)>& change) {
  ConversionSettings settings = model_.currentSettings();
  change(settings);
  model_.setCurrentSettings(settings);
}

void InspectorView::customizeSelectedImage() {
  const AppModel::ItemPointer item = model_.singleSelectedItem();
  if (!item) return;
  model_.setCustomSettings(ConversionSettings{model_.traceOptions(), model_.outputOptions()}, item,
                           ui::customizeImageAction(), false);
}

void InspectorView::revertToGlobal() {
  const AppModel::ItemPointer item = model_.singleSelectedItem();
  if (!item) return;
  model_.setCustomSettings(std::nullopt, item, ui::revertToGlobalAction(), false);
}

QString InspectorView::selectedPresetID() const {
  const std::optional<Preset> matching = model_.matchingPreset();
  return matching ? matching->id : customTag();
}

void InspectorView::selectPreset(const QString& id) {
  for (const Preset& preset : builtinPresets())
    if (preset.id == id) return model_.applyPreset(preset);
  for (const Preset& preset : model_.userPresets())
    if (preset.id == id) return model_.applyPreset(preset);
}

void InspectorView::deleteMatchingPreset() {
  const std::optional<Preset> matching = model_.matchingPreset();
  if (matching && !matching->isBuiltin()) model_.deletePreset(*matching);
}

void InspectorView::followItems() {
  for (const auto& connection : itemConnections_) disconnect(connection);
  itemConnections_.clear();
  // Any image's own settings count in the header; the selected one's are the
  // current settings.
  for (const AppModel::ItemPointer& item : model_.items())
    itemConnections_.push_back(
        connect(item.get(), &TraceItem::customSettingsChanged, this, &InspectorView::sync));
}

void InspectorView::sync() {
  syncScope();
  syncPresets();
  syncControls();
  syncLayersSection();
}

void InspectorView::syncScope() {
  const AppModel::ItemPointer item = model_.singleSelectedItem();
  const bool own = item && item->customSettings();
  QString symbol;
  if (own) {
    symbol = QStringLiteral("slider.horizontal.3");
    scopeTitle_->setText(ui::customSettingsLabel());
    scopeCount_->hide();
    scopeHeader_->setToolTip(ui::onlyImageUsesTheseSettings(elidedName(item->name())));
    customizeButton_->hide();
    revertButton_->show();
  } else {
    symbol = QStringLiteral("square.stack.3d.up");
    scopeTitle_->setText(ui::globalSettingsLabel());
    qsizetype customized = 0;
    for (const AppModel::ItemPointer& open : model_.items())
      if (open->customSettings()) ++customized;
    scopeCount_->setText(customized > 0 ? ui::imagesWithCustomSettings(customized) : QString());
    scopeCount_->setVisible(customized > 0);
    scopeHeader_->setToolTip(QString());
    customizeButton_->setVisible(item != nullptr);
    customizeButton_->setToolTip(item ? ui::giveImageItsOwnSettings(elidedName(item->name()))
                                      : QString());
    revertButton_->hide();
  }
  const QPixmap icon = symbolPixmap(symbol, this);
  scopeIcon_->setPixmap(icon);
  scopeIcon_->setVisible(!icon.isNull());
}

void InspectorView::syncPresets() {
  std::vector<PresetChoice> choices;
  for (const Preset& preset : builtinPresets()) choices.push_back({preset.name, preset.id});
  if (!model_.userPresets().empty()) {
    choices.push_back({});
    for (const Preset& preset : model_.userPresets()) choices.push_back({preset.name, preset.id});
  }
  const std::optional<Preset> matching = model_.matchingPreset();
  if (!matching) {
    choices.push_back({});
    choices.push_back({ui::customPreset(), customTag()});
  }

  const QSignalBlocker blocker(presetPicker_);
  // Rebuilt only when the rows differ, so an open list is not pulled away
  // under the pointer by a change that leaves it alone.
  bool same = presetPicker_->count() == int(choices.size());
  for (int i = 0; same && i < presetPicker_->count(); ++i)
    same = presetPicker_->itemData(i, presetNameRole).toString() == choices[i].name &&
           presetPicker_->itemData(i).toString() == choices[i].id;
  if (!same) {
    presetPicker_->clear();
    for (const PresetChoice& choice : choices) {
      if (choice.id.isEmpty()) {
        presetPicker_->insertSeparator(presetPicker_->count());
        continue;
      }
      // A long name is shortened in the list; its whole text is then the
      // row's tooltip.
      const QString title = elidedName(choice.name);
      presetPicker_->addItem(title, choice.id);
      const int row = presetPicker_->count() - 1;
      presetPicker_->setItemData(row, choice.name, presetNameRole);
      if (title != choice.name) presetPicker_->setItemData(row, choice.name, Qt::ToolTipRole);
    }
  }
  presetPicker_->setCurrentIndex(presetPicker_->findData(selectedPresetID()));

  // The items stay; deleting one while it is being triggered (deleting a
  // preset updates this menu) would pull it from under the menu.
  const bool deletable = matching && !matching->isBuiltin();
  deletePresetAction_->setText(deletable ? ui::deletePreset(menuText(matching->name)) : QString());
  deletePresetAction_->setVisible(deletable);
}

void InspectorView::syncLayersSection() {
  const AppModel::ItemPointer item = model_.singleSelectedItem();
  if (layers_ && layers_->item() != item) {
    LayersSection* old = std::exchange(layers_, nullptr);
    form_->removeWidget(old);
    old->hide();
    // A name being typed goes to the image the rows were built for (never to
    // one that has been removed meanwhile).
    old->finish();
    old->deleteLater();
  }
  if (item && !layers_) {
    layers_ = new LayersSection(model_, item, form_->parentWidget());
    // Between the Canvas section and the reset section.
    form_->insertWidget(form_->indexOf(resetSection_), layers_);
  }
}

void InspectorView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Value texts follow the locale; symbol pixmaps follow the palette.
  if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) sync();
}

}  // namespace sketchloom
