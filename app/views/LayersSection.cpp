/*
 * Builds the inspector's layer rows for one image and keeps them in step with the model. The
 * constructor sets up the hidden restore row and connects `refresh` to the item's result,
 * layer-edit and custom-settings signals and to the model's output options. `refresh` guards
 * against re-entry and runs `rebuild`, which reuses rows by layer id, creates the missing ones
 * through `makeRow`, and retires the rest after committing their typed names. Rows reach the model
 * only through the callback `makeRow` gives them. `finish` and the destructor cut the recorded
 * connections and detach the rows, so no draft reaches the model afterwards.
 */
#include "views/LayersSection.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "model/TraceItem.h"
#include "views/LayerRow.h"
#include "views/UiText.h"

namespace sketchloom {

namespace ui = sketchloom::text::inspector;

namespace {

// Returns the map entry for `key`, or one shared default-constructed edit when the layer has none;
// either way the reference outlives the call.
const LayerEdit& editOf(const LayerEdits& edits, const std::string& key) {
  static const LayerEdit empty;
  const auto found = edits.find(key);
  return found == edits.end() ? empty : found->second;
}

}  // namespace

LayersSection::LayersSection(AppModel& model, AppModel::ItemPointer item, QWidget* parent)
    : InspectorSection(ui::layers(), parent), model_(model), item_(std::move(item)) {
  setObjectName(QStringLiteral("layersSection"));
  restoreRow_ = new QWidget(card());
  auto* layout = new QHBoxLayout(restoreRow_);
  layout->setContentsMargins(0, 0, 0, 0);
  restoreButton_ = new QPushButton(restoreRow_);
  restoreButton_->setObjectName(QStringLiteral("restoreDeletedLayers"));
  layout->addWidget(restoreButton_);
  layout->addStretch(1);
  restoreRow_->hide();
  connect(restoreButton_, &QPushButton::clicked, this, [this] {
    // The model may already have dropped the image; restoring then would act on an item it no
    // longer holds.
    if (model_.containsItem(item_->id())) model_.restoreDeletedLayers(item_);
  });

  // Each connection is recorded so that `finish` and the destructor cut exactly these, not every
  // connection of the section.
  const auto follow = [this](auto* sender, auto signal) {
    connections_.push_back(connect(sender, signal, this, &LayersSection::refresh));
  };
  follow(item_.get(), &TraceItem::resultChanged);
  follow(item_.get(), &TraceItem::layerEditsChanged);
  // The effective fill decides whether colours can be edited.
  follow(item_.get(), &TraceItem::customSettingsChanged);
  follow(&model_, &AppModel::outputOptionsChanged);
  refresh();
}

LayersSection::~LayersSection() {
  for (const auto& connection : connections_) disconnect(connection);
  // Rows still alive must not reach the model while they are torn down.
  for (const auto& [key, row] : rows_) row->detach();
}

void LayersSection::finish() {
  // `closed_` makes `finish` run once and also stops any later `refresh` and the repeat loop
  // inside it.
  if (closed_) return;
  closed_ = true;
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  // `order_` holds only the rows still shown; rows retired earlier by `rebuild` already committed
  // there.
  for (LayerRow* row : order_) {
    row->commitName();
    row->detach();
  }
}

bool LayersSection::colorsEditable() const {
  return model_.effectiveSettings(*item_).output.fill == FillOption::detected;
}

int LayersSection::deletedCount() const {
  // Without a result there are no layers, so nothing counts as deleted.
  if (!item_->result()) return 0;
  int count = 0;
  for (const TracedLayer& layer : item_->result()->layers)
    if (editOf(item_->layerEdits(), layer.id).isDeleted) ++count;
  return count;
}

std::vector<LayerRow*> LayersSection::rows() const { return order_; }

LayerRow* LayersSection::row(const std::string& layerID) const {
  const auto found = rows_.find(layerID);
  return found == rows_.end() ? nullptr : found->second;
}

void LayersSection::refresh() {
  if (closed_) return;
  // A row that loses the keyboard while the rows change commits its name,
  // which changes the edits again: run once more after this pass instead.
  if (updating_) {
    again_ = true;
    return;
  }
  updating_ = true;
  // For example, a commit inside `rebuild` calls `refresh` again, which only sets `again_`; the
  // loop then rebuilds once more, unless `finish` ran in between.
  do {
    again_ = false;
    rebuild();
  } while (again_ && !closed_);
  updating_ = false;
}

LayerRow* LayersSection::makeRow(const TracedLayer& layer, const LayerEdit& edit,
                                 bool colorsEditable) {
  const std::string key = layer.id;
  const QString identity = item_->id().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') +
                           QString::fromStdString(key);
  // The key is captured by value, so each row keeps naming its own layer however the maps change;
  // rows are children of the card.
  return new LayerRow(
      identity, layer, edit, colorsEditable,
      [this, key](const QString& actionName, const AppModel::LayerChange& change) {
        // A name typed for an image that has since been removed is dropped:
        // the image is gone, and its undo step must not follow its removal.
        if (!model_.containsItem(item_->id())) return;
        model_.updateLayer(key, item_, actionName, change);
      },
      card());
}

void LayersSection::rebuild() {
  const std::optional<TraceResult>& result = item_->result();
  const bool editable = colorsEditable();
  const LayerEdits& edits = item_->layerEdits();

  std::vector<LayerRow*> order;
  std::map<std::string, LayerRow*> kept;
  if (result) {
    // Walks the layers backwards, so the result's last layer becomes the first row, top layer
    // first.
    for (auto layer = result->layers.rbegin(); layer != result->layers.rend(); ++layer) {
      const LayerEdit& edit = editOf(edits, layer->id);
      if (edit.isDeleted) continue;
      LayerRow* row = nullptr;
      // A reused row is taken out of `rows_`, so whatever remains there after the loop is exactly
      // the rows whose layer is deleted or gone.
      if (const auto found = rows_.find(layer->id); found != rows_.end()) {
        row = found->second;
        rows_.erase(found);
        row->setLayer(*layer, edit, editable);
      } else {
        row = makeRow(*layer, edit, editable);
      }
      kept[layer->id] = row;
      order.push_back(row);
    }
  }
  std::vector<LayerRow*> gone;
  for (const auto& [key, row] : rows_) gone.push_back(row);
  rows_ = std::move(kept);
  order_ = order;

  const int deleted = deletedCount();
  std::vector<QWidget*> shown(order.begin(), order.end());
  if (deleted > 0) {
    restoreButton_->setText(ui::restoreDeletedLayers(deleted));
    shown.push_back(restoreRow_);
  }
  // Retired rows are hidden before `setRows`, so they never show in the list while they wait for
  // deletion.
  for (LayerRow* row : gone) row->hide();
  setRows(shown);
  restoreRow_->setVisible(deleted > 0);
  setFooter(editable ? QString() : ui::layerColorsFooter());
  // With layers that are all deleted the section stays visible and shows only the restore row.
  setVisible(result && !result->layers.empty());

  // Rows that disappear commit what was typed into them, then go.
  for (LayerRow* row : gone) {
    row->commitName();
    row->detach();
    row->deleteLater();
  }
}

}  // namespace sketchloom
