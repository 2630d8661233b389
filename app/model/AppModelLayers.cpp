// Editing layers: each change of an image's layer edits is one named undo
// step, and quick colour changes of one layer share one.

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

const QString changeLayerColor = QStringLiteral("Change Layer Color");

// Whether any layer of the image's current result has an entry for which
// `counts` holds; entries of layers the result lacks do not count.
template <class Counts>
bool anyLayer(const TraceItem* item, Counts counts) {
  if (!item || !item->result()) return false;
  const LayerEdits& edits = item->layerEdits();
  for (const TracedLayer& layer : item->result()->layers) {
    const auto entry = edits.find(layer.id);
    if (entry != edits.end() && counts(entry->second)) return true;
  }
  return false;
}

}  // namespace

void AppModel::updateLayer(const std::string& key, const ItemPointer& item,
                           const QString& actionName, const LayerChange& change) {
  const auto found = item->layerEdits().find(key);
  const LayerEdit old = found != item->layerEdits().end() ? found->second : LayerEdit{};
  LayerEdit edited = old;
  change(edited);
  if (edited == old) return;

  LayerEdits edits = item->layerEdits();
  edits[key] = std::move(edited);
  std::optional<BurstTarget> burst;
  if (actionName == changeLayerColor)
    burst = BurstTarget::forLayer(item->id(), QString::fromStdString(key));
  setLayerEdits(std::move(edits), item, actionName, burst);
}

void AppModel::toggleLayerHidden(const std::string& key, const ItemPointer& item,
                                 const QString& actionName, bool wasHidden) {
  // Sets the state opposite to what the caller showed, not to what is stored.
  updateLayer(key, item, actionName, [wasHidden](LayerEdit& edit) { edit.isHidden = !wasHidden; });
}

void AppModel::setLayerEdits(LayerEdits edits, const ItemPointer& item, const QString& actionName,
                             const std::optional<BurstTarget>& burst) {
  if (item->layerEdits() == edits) return;
  LayerEdits previous = item->layerEdits();
  item->setLayerEdits(std::move(edits));

  // The step registered at the start of the burst restores the map from
  // before the whole burst.
  if (burst && shouldCoalesce(*burst)) return;
  if (!burst) setSettingsBurst(std::nullopt);
  registerUndo(actionName, [previous = std::move(previous), item, actionName](AppModel& model) {
    model.restoreLayerEdits(previous, item, actionName);
  });
}

void AppModel::restoreLayerEdits(LayerEdits edits, const ItemPointer& item,
                                 const QString& actionName) {
  LayerEdits current = item->layerEdits();
  item->setLayerEdits(std::move(edits));
  setSettingsBurst(std::nullopt);
  registerUndo(actionName, [current = std::move(current), item, actionName](AppModel& model) {
    model.restoreLayerEdits(current, item, actionName);
  });
}

void AppModel::showAllLayers(const ItemPointer& item) {
  LayerEdits edits = item->layerEdits();
  for (auto& [key, edit] : edits) edit.isHidden = false;
  setLayerEdits(std::move(edits), item, QStringLiteral("Show All Layers"), std::nullopt);
}

void AppModel::restoreDeletedLayers(const ItemPointer& item) {
  LayerEdits edits = item->layerEdits();
  for (auto& [key, edit] : edits) edit.isDeleted = false;
  setLayerEdits(std::move(edits), item, QStringLiteral("Restore Deleted Layers"), std::nullopt);
}

bool AppModel::hasHiddenLayers(const TraceItem* item) {
  return anyLayer(item, [](const LayerEdit& edit) { return edit.isHidden && !edit.isDeleted; });
}

bool AppModel::hasDeletedLayers(const TraceItem* item) {
  return anyLayer(item, [](const LayerEdit& edit) { return edit.isDeleted; });
}

}  // namespace sketchloom
