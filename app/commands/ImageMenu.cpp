/*
 * Builds the Image menu: moving to the previous or next image, giving the one selected image its
 * own settings or reverting them, a Layers submenu and removing images. The Layers submenu holds
 * one check toggle per layer that is not deleted, above three commands that act on all layers.
 * refresh recomputes enabled states and calls rebuildLayerRows, which compares the rows from
 * layerRows and the selected item's id with what is shown. It rebuilds the toggles only when
 * either differs.
 */
#include "commands/ImageMenu.h"

#include <QAction>
#include <QMenu>

#include "commands/CommandRules.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

ImageMenu::ImageMenu(AppModel& model, QMenu& menu, QObject* parent)
    : CommandMenu(model, menu, parent) {
  previous_ = addCommand(menu, t::previousImage(), [this] { model_.selectPrevious(); },
                         {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)});
  next_ = addCommand(menu, t::nextImage(), [this] { model_.selectNext(); },
                     {QKeySequence(Qt::CTRL | Qt::Key_BracketRight)});

  menu.addSeparator();
  customize_ = addCommand(menu, t::customizeThisImage(), [this] {
    if (const auto item = model_.singleSelectedItem()) {
      // The global trace and output options of this moment become the image's own starting
      // settings.
      const ConversionSettings global{model_.traceOptions(), model_.outputOptions()};
      model_.setCustomSettings(global, item, t::customizeImageStep(), false);
    }
  });
  revert_ = addCommand(menu, t::revertToGlobalSettings(), [this] {
    if (const auto item = model_.singleSelectedItem())
      model_.setCustomSettings(std::nullopt, item, t::revertToGlobalSettings(), false);
  });

  menu.addSeparator();
  layers_ = menu.addMenu(t::layers());
  layersDivider_ = layers_->addSeparator();
  showAll_ = addCommand(*layers_, t::showAllLayers(), [this] {
    if (const auto item = model_.singleSelectedItem()) model_.showAllLayers(item);
  });
  restoreDeleted_ = addCommand(*layers_, t::restoreDeletedLayers(), [this] {
    if (const auto item = model_.singleSelectedItem()) model_.restoreDeletedLayers(item);
  });
  resetLayerEdits_ = addCommand(*layers_, t::resetLayerEdits(), [this] {
    if (const auto item = model_.singleSelectedItem())
      model_.setLayerEdits({}, item, t::resetLayerEdits(), std::nullopt);
  });

  menu.addSeparator();
  removeSelected_ = addCommand(menu, t::removeSelectedImages(),
                               [this] { model_.removeItems(model_.selection()); });
  clearAll_ = addCommand(menu, t::clearAllImages(), [this] { model_.clearImages(); });

  refresh();
}

void ImageMenu::refresh() {
  previous_->setEnabled(model_.canSelectPrevious());
  next_->setEnabled(model_.canSelectNext());
  const auto item = model_.singleSelectedItem();
  // Customize and Revert are never both enabled: one needs no custom settings, the other needs
  // them, and both need exactly one selected image.
  customize_->setEnabled(item && !item->customSettings());
  revert_->setEnabled(item && item->customSettings());

  rebuildLayerRows();
  showAll_->setEnabled(AppModel::hasHiddenLayers(item.get()));
  restoreDeleted_->setEnabled(AppModel::hasDeletedLayers(item.get()));
  // Disabled with no single selection or with no layer edits.
  resetLayerEdits_->setEnabled(item && !item->layerEdits().empty());

  removeSelected_->setEnabled(rules::somethingSelected(model_));
  clearAll_->setEnabled(!model_.items().empty());
}

std::vector<ImageMenu::LayerRow> ImageMenu::layerRows() const {
  std::vector<LayerRow> rows;
  const auto item = model_.singleSelectedItem();
  // No single selection or no result yet gives no rows, so the submenu shows only the three
  // commands.
  if (!item || !item->result()) return rows;
  const LayerEdits& edits = item->layerEdits();
  const auto& layers = item->result()->layers;
  // Walks the layers in reverse, so the last layer of the result becomes the first row.
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    const auto edit = edits.find(layer->id);
    const bool hasEdit = edit != edits.end();
    if (hasEdit && edit->second.isDeleted) continue;
    const bool named = hasEdit && edit->second.name;
    // The row shows the layer's edited name when it has one, else its colour's hex string.
    rows.push_back({layer->id,
                    QString::fromStdString(named ? *edit->second.name : layer->color.hexString()),
                    !(hasEdit && edit->second.isHidden)});
  }
  return rows;
}

void ImageMenu::rebuildLayerRows() {
  const auto item = model_.singleSelectedItem();
  const QUuid itemId = item ? item->id() : QUuid();
  std::vector<LayerRow> rows = layerRows();
  // Two images with identical rows still rebuild when the selection changes, because the toggles
  // must act on the newly selected image.
  if (rows == shownRows_ && itemId == shownItem_) return;
  shownRows_ = rows;
  shownItem_ = itemId;

  removeRows(*layers_, layerToggles_);
  // The toggles act on the image they were built for, whatever is selected
  // by the time one is chosen.
  const std::weak_ptr<TraceItem> target = item;
  for (const LayerRow& row : rows) {
    auto* toggle = new QAction(menuText(row.title), layers_);
    toggle->setCheckable(true);
    toggle->setChecked(row.visible);
    connect(toggle, &QAction::triggered, this, [this, target, id = row.id](bool visible) {
      if (const auto image = target.lock()) {
        // The new state is set, not flipped: showing a shown layer changes
        // nothing.
        model_.toggleLayerHidden(id, image, visible ? t::showLayerStep() : t::hideLayerStep(),
                                 visible);
      }
      emit acted();
    });
    // Inserted before the divider, so the toggles sit above the three commands in row order.
    layers_->insertAction(layersDivider_, toggle);
    layerToggles_.push_back(toggle);
  }
  // The divider shows only while there are toggles above it.
  layersDivider_->setVisible(!layerToggles_.empty());
}

}  // namespace sketchloom
