/*
 * Predicates the menus call from their refresh to decide which commands are enabled. Each one
 * reads the model's items and selection afresh at the moment of the call.
 */
#include "commands/CommandRules.h"

#include <algorithm>

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom::rules {

namespace {

bool allHaveResults(const AppModel::ItemList& items) {
  // An empty list gives false, not the vacuous true of all_of, so with no images open both export
  // commands stay disabled.
  return !items.empty() &&
         std::all_of(items.begin(), items.end(), [](const auto& item) { return item->result(); });
}

}  // namespace

bool oneSelectedImage(const AppModel& model) { return model.singleSelectedItem() != nullptr; }

bool oneTracedImage(const AppModel& model) {
  const auto item = model.singleSelectedItem();
  return item && item->result();
}

bool selectionTraced(const AppModel& model) { return allHaveResults(model.selectedItems()); }

bool allTraced(const AppModel& model) { return allHaveResults(model.items()); }

bool aSelectedFile(const AppModel& model) {
  const auto selected = model.selectedItems();
  // An empty selection gives false.
  return std::any_of(selected.begin(), selected.end(),
                     [](const auto& item) { return item->url().has_value(); });
}

bool somethingSelected(const AppModel& model) { return !model.selection().isEmpty(); }

}  // namespace sketchloom::rules
