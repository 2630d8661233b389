#pragma once

// The controls that put traced images on their way out of the window: copy one
// image, export one or several, drag one out as a file. Each names its primary
// action after the default export format and follows it at once; each only
// calls the model's copy, export and drag operations.

#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QMimeData;
class QMenu;

namespace sketchloom {

class AppModel;
class DragPreparer;
class Pasteboard;
class TraceItem;

// "Copy SVG" with a menu of every other format and the data URI. The button
// copies in the default format; disabled while the image has no trace.
class CopyMenu : public QToolButton {
  Q_OBJECT

 public:
  CopyMenu(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent = nullptr);

  void setItem(std::shared_ptr<TraceItem> item);
  const std::shared_ptr<TraceItem>& item() const { return item_; }

  // Narrow windows show the symbol only; the label stays the tooltip's subject
  // and the accessible name.
  void setIconOnly(bool iconOnly);
  bool isIconOnly() const { return toolButtonStyle() == Qt::ToolButtonIconOnly; }

  // Where copies go; the desktop's clipboard unless replaced.
  void setPasteboard(Pasteboard& pasteboard) { pasteboard_ = &pasteboard; }

  // The label of the button as it reads now, also in icon-only mode.
  QString label() const { return label_; }

 private:
  void rebuild();
  void updateEnabled();

  AppModel& model_;
  std::shared_ptr<TraceItem> item_;
  Pasteboard* pasteboard_;
  QMenu* menu_;
  QString label_;
};

// "Export SVG…" for one image, "Export 3 Files…" for any other number, with a
// menu of every format. Disabled when there is nothing to export or one of the
// images has no trace yet.
class ExportMenu : public QToolButton {
  Q_OBJECT

 public:
  ExportMenu(AppModel& model, std::vector<std::shared_ptr<TraceItem>> items,
             QWidget* parent = nullptr);

  void setItems(std::vector<std::shared_ptr<TraceItem>> items);
  const std::vector<std::shared_ptr<TraceItem>>& items() const { return items_; }

  void setIconOnly(bool iconOnly);
  bool isIconOnly() const { return toolButtonStyle() == Qt::ToolButtonIconOnly; }

  QString label() const { return label_; }

 private:
  void rebuild();
  void updateEnabled();

  AppModel& model_;
  std::vector<std::shared_ptr<TraceItem>> items_;
  QMenu* menu_;
  QString label_;
};

// "Drag SVG": a chip that is dragged out of the window as the image's file in
// the default format. The file is prepared ahead while the chip shows, so a
// drag normally hands over a finished file; never disabled (an image without
// a trace drags nothing).
class DragOutChip : public QWidget {
  Q_OBJECT

 public:
  DragOutChip(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent = nullptr);
  ~DragOutChip() override;

  void setItem(std::shared_ptr<TraceItem> item);
  const std::shared_ptr<TraceItem>& item() const { return item_; }

  void setIconOnly(bool iconOnly);
  bool isIconOnly() const { return iconOnly_; }

  QString label() const { return label_; }

  // What a drag started now carries (the model's drag data of the image).
  std::unique_ptr<QMimeData> dragData() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void startDrag();

  AppModel& model_;
  std::shared_ptr<TraceItem> item_;
  QPointer<DragPreparer> preparer_;
  QString label_;
  bool iconOnly_ = false;
  std::optional<QPoint> pressPosition_;
};

}  // namespace sketchloom
