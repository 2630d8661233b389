#pragma once

#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QPushButton;

namespace sketchloom {

class AppModel;
class ExportMenu;
class StatusLine;
class ThumbnailCache;
class TraceItem;

// The selected images as square tiles in columns that adapt to the width: as
// many as fit at 150 points with 16 between them, each then widened up to 220,
// centred. A tile shows the edited trace (a spinner until the first trace
// arrives) and the name; a click anywhere on it selects that image alone.
// Only tiles on screen are painted, from pictures made once per trace.
class SelectionGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Columns {
    int count = 1;
    int width = 0;  // of one column, and of a tile's square
    int left = 0;   // of the first column, in the viewport
  };

  static constexpr int padding = 20;
  static constexpr int spacing = 16;
  static constexpr int minimumColumn = 150;
  static constexpr int maximumColumn = 220;
  static constexpr int nameGap = 6;

  SelectionGrid(AppModel& model, QWidget* parent = nullptr);

  void setItems(std::vector<std::shared_ptr<TraceItem>> items);
  const std::vector<std::shared_ptr<TraceItem>>& items() const { return items_; }

  // The columns for a viewport `width` points wide.
  static Columns columnsFor(int width);
  // A tile's whole rectangle (square and name), in content coordinates.
  QRect tileRect(int index) const;
  // The tile under a viewport point; -1 beside every tile.
  int tileAt(QPoint viewportPoint) const;
  int contentHeight() const;

  ThumbnailCache& thumbnails() const { return *thumbnails_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void updateScrollRange();
  void paintTile(QPainter& painter, const TraceItem& item, const QRect& tile);
  int nameHeight() const;

  AppModel& model_;
  ThumbnailCache* thumbnails_;
  std::vector<std::shared_ptr<TraceItem>> items_;
  QTimer spinner_;
  int spinnerPhase_ = 0;
  int pressedTile_ = -1;
};

// The detail area while two or more images are selected: the grid of their
// traces, and under it a footer with the status line, Remove and the export
// menu of the selection. Its window title counts the selected images. The
// status message is cut to the room the footer leaves it: Remove and the
// export menu always stay whole.
class SelectionGridView : public QWidget {
  Q_OBJECT

 public:
  explicit SelectionGridView(AppModel& model, QWidget* parent = nullptr);

  SelectionGrid& grid() const { return *grid_; }
  StatusLine& status() const { return *status_; }
  QPushButton& removeButton() const { return *remove_; }
  ExportMenu& exportMenu() const { return *exportMenu_; }

 private:
  void refresh();
  void updateStatus();

  AppModel& model_;
  SelectionGrid* grid_;
  StatusLine* status_;
  QPushButton* remove_;
  ExportMenu* exportMenu_;
};

}  // namespace sketchloom
