#pragma once

#include <memory>
#include <vector>

#include <QListView>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;

namespace sketchloom {

class AppModel;
class ImageListModel;
class SidebarRow;
class ThumbnailCache;
class TraceItem;

// The list itself: extended selection with Shift and Ctrl, Delete and
// Backspace remove the selected images, and a row drags out as its image's
// file. A secondary click leaves the selection as it is: the context menu
// acts on the clicked row, which need not be selected.
class ImageListView : public QListView {
  Q_OBJECT

 public:
  ImageListView(AppModel& model, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  static bool isDeleteKey(const QKeyEvent& event);
  static bool isSecondaryOnly(const QMouseEvent& event);
  AppModel& model_;
};

// The sidebar column: the open images in list order, their selection as the
// model's selection, a context menu that copies, exports, reveals and removes
// the clicked images, and under the list a footer with the count and Clear.
// With no image open a placeholder invites a drop instead.
class SidebarView : public QWidget {
  Q_OBJECT

 public:
  explicit SidebarView(AppModel& model, QWidget* parent = nullptr);
  ~SidebarView() override;

  ImageListView& list() const { return *list_; }
  ImageListModel& listModel() const { return *listModel_; }
  ThumbnailCache& thumbnails() const { return *thumbnails_; }

  // The ids the context menu acts on for a click on `row` (-1: no row): the
  // row's image, or every selected image when the row is one of them.
  QSet<QUuid> clickedIds(int row) const;
  // The context menu of those ids, built afresh (the caller owns it).
  QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);
  // The menu opened last, while it is open.
  QMenu* contextMenu() const;

  // Shows the source files of the images in the file manager, in the given
  // order, skipping pasted images; nothing when none has a file.
  void showInFileManager(const std::vector<std::shared_ptr<TraceItem>>& items);

  QLabel& footerCount() const { return *count_; }
  QPushButton& clearButton() const { return *clear_; }
  bool showsPlaceholder() const;

 private:
  void selectionFromModel();
  void selectionFromView();
  void listChanged();
  void showContextMenu(const QPoint& position);

  AppModel& model_;
  ThumbnailCache* thumbnails_;
  ImageListModel* listModel_;
  ImageListView* list_;
  SidebarRow* row_;
  QStackedLayout* stack_;
  QWidget* placeholder_;
  QWidget* footer_;
  QLabel* count_;
  QPushButton* clear_;
  QPointer<QMenu> contextMenu_;
  // Set while the view is brought in line with the model, so the view's own
  // selection signals write nothing back.
  bool syncing_ = false;
};

}  // namespace sketchloom
