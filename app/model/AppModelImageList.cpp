// The list of open images changes only here: inserting new images, removing
// images by id, putting removed images back where they were, and clearing.
// Each change is one undo step whose undo is again one of these operations,
// so undo and redo walk back and forth through the same code.

#include <algorithm>

#include <QTimer>

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

AppModel::ItemPointer findItem(const AppModel& model, const QUuid& id) {
  for (const AppModel::ItemPointer& item : model.items())
    if (item->id() == id) return item;
  return nullptr;
}

// Traces the image once the current operation has returned, with the
// settings and selection of that moment. An image removed in between (an
// undo, a quick delete) is left alone. A zero timer rather than a posted
// call: the window's repaint after a large insertion comes first, and the
// event loop gets a turn between the two instead of doing both at once.
void traceLater(AppModel& model, const QUuid& id) {
  QTimer::singleShot(0, &model, [&model, id] {
    const AppModel::ItemPointer item = findItem(model, id);
    if (!item) return;
    item->trace(model.effectiveSettings(*item).trace, model.selection().contains(id));
  });
}

}  // namespace

bool AppModel::containsItem(const QUuid& id) const { return findItem(*this, id) != nullptr; }

void AppModel::insertItems(ItemList newItems, const QString& actionName) {
  if (newItems.empty()) return;
  const QSet<QUuid> selectionBefore = selection_;

  QSet<QUuid> ids;
  ItemList list = items_;
  for (const ItemPointer& item : newItems) {
    ids.insert(item->id());
    list.push_back(item);
  }
  setItems(std::move(list));
  setSelection({newItems.front()->id()});

  for (const ItemPointer& item : newItems) traceLater(*this, item->id());

  registerUndo(actionName, [ids, actionName, selectionBefore](AppModel& model) {
    model.removeItems(ids, actionName, selectionBefore);
  });
}

void AppModel::removeItems(const QSet<QUuid>& ids, std::optional<QString> actionName,
                           std::optional<QSet<QUuid>> restoreSelection) {
  std::vector<RemovedEntry> removed;
  for (qsizetype index = 0; index < qsizetype(items_.size()); ++index)
    if (ids.contains(items_[std::size_t(index)]->id()))
      removed.push_back(RemovedEntry{index, items_[std::size_t(index)]});
  if (removed.empty()) return;

  const qsizetype firstIndex = removed.front().index;
  const QSet<QUuid> selectionBefore = selection_;

  for (const RemovedEntry& entry : removed) entry.item->cancelTracing();

  ItemList remaining;
  remaining.reserve(items_.size() - removed.size());
  for (const ItemPointer& item : items_)
    if (!ids.contains(item->id())) remaining.push_back(item);
  setItems(std::move(remaining));
  // An empty list is a cleared one: images still on their way in go too.
  if (items_.empty()) dropImagesInFlight();

  QSet<QUuid> selection = selection_;
  for (const QUuid& id : ids) selection.remove(id);

  if (restoreSelection) {
    selection.clear();
    for (const QUuid& id : *restoreSelection)
      if (containsItem(id)) selection.insert(id);
  } else {
    bool removedWasSelected = false;
    for (const RemovedEntry& entry : removed)
      removedWasSelected = removedWasSelected || selectionBefore.contains(entry.item->id());
    // The selection moves on to the image that followed the removed block, or
    // back to the new last image, so the user does not land on nothing.
    if (removedWasSelected && selection.isEmpty() && !items_.empty()) {
      const std::size_t index =
          firstIndex < qsizetype(items_.size()) ? std::size_t(firstIndex) : items_.size() - 1;
      selection.insert(items_[index]->id());
    }
  }
  setSelection(std::move(selection));

  const QString name = actionName.value_or(removed.size() == 1 ? QStringLiteral("Remove Image")
                                                               : QStringLiteral("Remove Images"));
  registerUndo(name, [removed, selectionBefore, name](AppModel& model) {
    model.restoreItems(removed, selectionBefore, name);
  });
}

void AppModel::restoreItems(std::vector<RemovedEntry> entries, const QSet<QUuid>& selection,
                            const QString& actionName) {
  if (entries.empty()) return;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RemovedEntry& a, const RemovedEntry& b) { return a.index < b.index; });

  QSet<QUuid> ids;
  for (const RemovedEntry& entry : entries) {
    ItemList list = items_;
    const std::size_t index =
        std::min(std::size_t(std::max<qsizetype>(entry.index, 0)), list.size());
    list.insert(list.begin() + std::ptrdiff_t(index), entry.item);
    setItems(std::move(list));
    ids.insert(entry.item->id());
  }
  setSelection(selection);

  // An image whose trace the removal stopped is traced anew; one that kept
  // its result is not, unless the settings changed in between.
  retraceAll();

  registerUndo(actionName,
               [ids, actionName](AppModel& model) { model.removeItems(ids, actionName); });
}

void AppModel::clearImages() {
  QSet<QUuid> ids;
  for (const ItemPointer& item : items_) ids.insert(item->id());
  removeItems(ids, QStringLiteral("Clear Images"));
  dropImagesInFlight();
}

}  // namespace sketchloom
