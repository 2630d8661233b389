// Image > Previous Image / Next Image step through the open images from the
// edges of the selection; File > Show in File Manager shows the selected
// images' files. Selection changes are not undoable, so nothing here
// registers an undo step.

#include <optional>

#include <QStringList>

#include "model/AppModel.h"
#include "model/FileRevealer.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

// The indices of the first and the last selected open image; ids of images
// no longer open are ignored.
struct SelectedRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

std::optional<SelectedRange> selectedRange(const AppModel& model) {
  std::optional<SelectedRange> range;
  const AppModel::ItemList& items = model.items();
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!model.selection().contains(items[index]->id())) continue;
    if (!range) range = SelectedRange{index, index};
    range->last = index;
  }
  return range;
}

}  // namespace

bool AppModel::canSelectPrevious() const {
  if (items_.empty()) return false;
  if (selection_.isEmpty()) return true;
  const std::optional<SelectedRange> range = selectedRange(*this);
  return range && range->first > 0;
}

bool AppModel::canSelectNext() const {
  if (items_.empty()) return false;
  if (selection_.isEmpty()) return true;
  const std::optional<SelectedRange> range = selectedRange(*this);
  return range && range->last + 1 < items_.size();
}

void AppModel::selectPrevious() {
  if (!canSelectPrevious()) return;
  if (selection_.isEmpty()) {
    setSelection({items_.back()->id()});
    return;
  }
  setSelection({items_[selectedRange(*this)->first - 1]->id()});
}

void AppModel::selectNext() {
  if (!canSelectNext()) return;
  if (selection_.isEmpty()) {
    setSelection({items_.front()->id()});
    return;
  }
  setSelection({items_[selectedRange(*this)->last + 1]->id()});
}

void AppModel::revealSelectedInFinder() {
  // Pasted images have no file to show.
  QStringList files;
  for (const ItemPointer& item : selectedItems())
    if (item->url()) files.append(item->url()->toLocalFile());
  if (!files.isEmpty()) fileRevealer().reveal(files);
}

}  // namespace sketchloom
