#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include "views/ReadableColor.h"

namespace sketchloom {

class AppModel;
class ImageListModel;
class ThumbnailCache;

// Draws one image of the sidebar: a thumbnail of the original on the chosen
// backdrop, the name (elided in the middle, so both ends stay readable), the
// badges after it, and a subtitle with the tracing state, the failure or the
// pixel size. Every row has the same height, so the list lays out 500 rows
// without measuring them and paints only those on screen.
class SidebarRow : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // What lies under a point of a row.
  enum class Part { none, thumbnail, name, attentionBadge, customBadge, failureBadge, subtitle };

  struct Layout {
    QRect thumbnail;
    QRect name;
    QRect attentionBadge;  // empty when absent
    QRect customBadge;
    QRect failureBadge;
    QRect subtitle;
  };

  static constexpr int rowHeight = 44;
  static constexpr int thumbnailSide = 34;
  static constexpr int thumbnailInset = 3;

  SidebarRow(AppModel& model, ThumbnailCache& cache, QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  Part partAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;
  // The tooltip over a point of the row; empty where there is none.
  QString toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                    QPoint point) const;

 private:
  void paintThumbnail(QPainter& painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const QRect& rect) const;

  AppModel& model_;
  ThumbnailCache& cache_;
  // The badges' shades, worked out once for every row that shows them.
  mutable ReadableShades badgeShades_;
};

}  // namespace sketchloom
