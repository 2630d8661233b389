/*
 * Mirrors AppModel's item list as a flat Qt list model and turns each change into the narrowest Qt
 * notification it can recognise. On every itemsChanged, follow compares the new list with its own
 * copy: pure removals become row removals, pure insertions become row insertions, and anything
 * else becomes a reset. rows_ maps item ids to rows and is rebuilt after every step. attach and
 * detach tie each listed item's change signals to a dataChanged for its row and hold or release it
 * in the DragPreparer. listAboutToChange and listChanged bracket each change, and itemsRemoved
 * reports the ids that left.
 */
#include "views/ImageListModel.h"

#include <QMimeData>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DragPreparer.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

using ItemList = std::vector<std::shared_ptr<TraceItem>>;

// The positions in `large` of the entries left out of `small`, when `small` is
// `large` with some entries left out and the rest in the same order.
std::optional<std::vector<int>> leftOut(const ItemList& small, const ItemList& large) {
  // A greedy walk matches `small` against `large` in order. For small [A, C] and large [A, B, C,
  // D] it returns {1, 3}. If `small` has an entry missing from `large` or out of order, `next`
  // never reaches its end and the result is nullopt; equal lists give an empty vector.
  if (small.size() > large.size()) return std::nullopt;
  std::vector<int> positions;
  std::size_t next = 0;
  for (std::size_t i = 0; i < large.size(); ++i) {
    if (next < small.size() && small[next] == large[i])
      ++next;
    else
      positions.push_back(int(i));
  }
  if (next != small.size()) return std::nullopt;
  return positions;
}

// Consecutive positions as first-last runs.
std::vector<std::pair<int, int>> runs(const std::vector<int>& positions) {
  // Expects ascending positions, as leftOut gives: {1, 2, 5} becomes (1, 2) and (5, 5).
  std::vector<std::pair<int, int>> result;
  for (int position : positions) {
    if (!result.empty() && result.back().second + 1 == position)
      result.back().second = position;
    else
      result.emplace_back(position, position);
  }
  return result;
}

}  // namespace

ImageListModel::ImageListModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), preparer_(&DragPreparer::of(model)) {
  connect(&model_, &AppModel::itemsChanged, this, &ImageListModel::follow);
  // With the list still empty, a non-empty first list always takes the insertion path, so every
  // initial item is attached.
  follow();
}

ImageListModel::~ImageListModel() {
  // Drops each item's connections to this model and releases its hold in the preparer.
  for (const auto& item : items_) detach(item);
}

int ImageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(items_.size());
}

ImageListModel::RowState ImageListModel::rowState(const TraceItem& item) {
  // An item counts as tracing only while it has no result yet, so a retrace with an earlier result
  // shows that result. Tracing is checked first, so it also wins over a failure reason.
  if (item.isTracing() && !item.result()) return RowState::tracing;
  if (item.failureReason()) return RowState::failed;
  return RowState::sized;
}

QString ImageListModel::subtitle(const TraceItem& item) {
  switch (rowState(item)) {
    case RowState::tracing:
      return text::tracing();
    case RowState::failed:
      return *item.failureReason();
    case RowState::sized:
      break;
  }
  return text::pixelSize(item.bitmap().width(), item.bitmap().height());
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
  const std::shared_ptr<TraceItem> item = this->item(index);
  if (!item) return {};
  const auto& accuracy = item->accuracy();
  // Needs both an accuracy and its needsAttention; several roles below share this value.
  const bool attention = accuracy && accuracy->needsAttention();
  switch (role) {
    case Qt::DisplayRole:
      return item->name();
    case Qt::ToolTipRole:
      if (item->failureReason()) return text::traceFailed(*item->failureReason());
      return {};
    case Qt::AccessibleTextRole: {
      QStringList parts{item->name(), subtitle(*item)};
      if (attention)
        parts << text::traceNeedsAttention(QString::fromStdString(accuracy->matchText()),
                                           QString::fromStdString(accuracy->helpText()));
      if (item->customSettings()) parts << text::customSettings();
      return parts.join(QStringLiteral(", "));
    }
    case ItemIdRole:
      return item->id();
    case RowStateRole:
      return int(rowState(*item));
    case SubtitleRole:
      return subtitle(*item);
    case NeedsAttentionRole:
      return attention;
    case AttentionHelpRole:
      return attention ? QString::fromStdString(accuracy->helpText()) : QString();
    case HasCustomSettingsRole:
      return item->customSettings().has_value();
    case FailureReasonRole:
      return item->failureReason().value_or(QString());
    default:
      return {};
  }
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Rows can be dragged out but are never drop targets.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
         Qt::ItemNeverHasChildren;
}

QStringList ImageListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* ImageListModel::mimeData(const QModelIndexList& indexes) const {
  // Only the first index is dragged; ownership of the returned data passes to the caller.
  if (indexes.isEmpty()) return nullptr;
  const std::shared_ptr<TraceItem> item = this->item(indexes.front());
  if (!item) return nullptr;
  return model_.dragMimeData(*item).release();
}

std::shared_ptr<TraceItem> ImageListModel::item(const QModelIndex& index) const {
  // Indexes from any other model, such as a proxy, are rejected rather than read as rows of this
  // one.
  if (!index.isValid() || index.model() != this) return nullptr;
  return item(index.row());
}

std::shared_ptr<TraceItem> ImageListModel::item(int row) const {
  if (row < 0 || row >= int(items_.size())) return nullptr;
  return items_[std::size_t(row)];
}

int ImageListModel::row(const QUuid& id) const { return rows_.value(id, -1); }

void ImageListModel::follow() {
  const ItemList& next = model_.items();
  // Compares pointers element by element, so only a change in which items are listed, or in their
  // order, counts.
  if (next == items_) return;
  emit listAboutToChange();
  apply(next);
  emit listChanged();
}

void ImageListModel::apply(const ItemList& next) {
  if (const auto removed = leftOut(next, items_)) {
    QList<QUuid> ids;
    const auto removedRuns = runs(*removed);
    // Runs are removed from last to first so the row numbers of earlier runs stay valid. For [A,
    // B, C, D, E] becoming [A, D], {1, 2, 4} gives runs (1, 2) and (4, 4); row 4 goes first, then
    // rows 1–2. reindex runs before endRemoveRows so row() is correct when views react.
    for (auto run = removedRuns.rbegin(); run != removedRuns.rend(); ++run) {
      beginRemoveRows({}, run->first, run->second);
      for (int row = run->second; row >= run->first; --row) {
        detach(items_[std::size_t(row)]);
        ids << items_[std::size_t(row)]->id();
      }
      items_.erase(items_.begin() + run->first, items_.begin() + run->second + 1);
      reindex();
      endRemoveRows();
    }
    emit itemsRemoved(ids);
    return;
  }
  if (const auto added = leftOut(items_, next)) {
    // Positions are indexes into `next`, and runs go in ascending order, so each run lands at its
    // final row. For [A, C] becoming [A, B, C, D], B goes in at 1 and then D at 3. Items are
    // attached only after their rows exist.
    for (const auto& [first, last] : runs(*added)) {
      beginInsertRows({}, first, last);
      items_.insert(items_.begin() + first, next.begin() + first, next.begin() + last + 1);
      reindex();
      endInsertRows();
      for (int row = first; row <= last; ++row) attach(items_[std::size_t(row)]);
    }
    return;
  }
  // Any other change (a reorder, or removals and additions at once) rebuilds.
  QList<QUuid> gone;
  // Collected before the reset replaces the list. Items kept across the reset are detached and
  // attached again.
  for (const auto& item : items_) {
    if (std::find(next.begin(), next.end(), item) == next.end()) gone << item->id();
  }
  beginResetModel();
  for (const auto& item : items_) detach(item);
  items_ = next;
  reindex();
  endResetModel();
  for (const auto& item : items_) attach(item);
  if (!gone.isEmpty()) emit itemsRemoved(gone);
}

void ImageListModel::reindex() {
  rows_.clear();
  rows_.reserve(qsizetype(items_.size()));
  for (std::size_t row = 0; row < items_.size(); ++row) rows_.insert(items_[row]->id(), int(row));
}

void ImageListModel::attach(const std::shared_ptr<TraceItem>& item) {
  const QUuid id = item->id();
  for (auto signal :
       {&TraceItem::resultChanged, &TraceItem::accuracyChanged, &TraceItem::customSettingsChanged,
        &TraceItem::isTracingChanged, &TraceItem::failureReasonChanged})
    connect(item.get(), signal, this, [this, id] { rowChanged(id); });
  if (preparer_) preparer_->hold(item);
}

void ImageListModel::detach(const std::shared_ptr<TraceItem>& item) {
  // Removes every connection from the item to this model, covering the five made in attach.
  disconnect(item.get(), nullptr, this, nullptr);
  if (preparer_) preparer_->release(item->id());
}

void ImageListModel::rowChanged(const QUuid& id) {
  const int row = this->row(id);
  if (row < 0) return;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed);
}

}  // namespace sketchloom
