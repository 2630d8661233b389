#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QUuid>

namespace sketchloom {

class AppModel;
class DragPreparer;
class TraceItem;

// The open images as rows of the sidebar, in list order. It follows the
// model's list (insertions and removals become row insertions and removals,
// so the view keeps its scroll position) and each image's change signals, and
// keeps the drag-out file of every listed image prepared ahead of a drag.
class ImageListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    ItemIdRole = Qt::UserRole + 1,  // QUuid
    RowStateRole,                   // RowState as int
    SubtitleRole,                   // QString: "Tracing…", the failure, or the pixel size
    NeedsAttentionRole,             // bool
    AttentionHelpRole,              // QString, the accuracy's help text
    HasCustomSettingsRole,          // bool
    FailureReasonRole,              // QString, empty without a failure
  };

  // What the subtitle says: the first trace runs, the latest trace failed, or
  // the image's pixel size.
  enum class RowState { tracing, failed, sized };

  explicit ImageListModel(AppModel& model, QObject* parent = nullptr);
  ~ImageListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QStringList mimeTypes() const override;
  // The drag of one row: the image's prepared file, or one written when the
  // drop target asks for it. Only the first index counts.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  std::shared_ptr<TraceItem> item(const QModelIndex& index) const;
  std::shared_ptr<TraceItem> item(int row) const;
  // The row of the image, -1 when it is not listed.
  int row(const QUuid& id) const;

  static RowState rowState(const TraceItem& item);
  static QString subtitle(const TraceItem& item);

 signals:
  // Around every change of the rows that follows the model's list, so a view
  // can tell the selection changes it causes from the user's.
  void listAboutToChange();
  void listChanged();
  // Images that left the list; their thumbnails are of no use any more.
  void itemsRemoved(const QList<QUuid>& ids);

 private:
  void follow();
  void apply(const std::vector<std::shared_ptr<TraceItem>>& next);
  void attach(const std::shared_ptr<TraceItem>& item);
  void detach(const std::shared_ptr<TraceItem>& item);
  void rowChanged(const QUuid& id);
  void reindex();

  AppModel& model_;
  QPointer<DragPreparer> preparer_;
  std::vector<std::shared_ptr<TraceItem>> items_;
  QHash<QUuid, int> rows_;
};

}  // namespace sketchloom
