#pragma once

#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include "model/UndoManager.h"
#include "views/FileDialogs.h"

class QSplitter;

namespace sketchloom {

class AppModel;
class DropHighlight;
class DropZoneView;

class InspectorView;
class SidebarView;
class WindowPanels;
class WindowToolbar;

// The main window: the image list beside the detail area, the inspector as a
// trailing pane while the model shows it, the toolbar, the panels and alerts.
// Files dropped anywhere on the window, text fields included, are added to
// the model; while they hover, the window is outlined (or the drop zone lights
// up). It hands its undo stack to the model when it is first shown, and asks
// the user's consent whenever saving next to the originals needs a folder.
class ContentView : public QMainWindow {
  Q_OBJECT

 public:
  // `dialogs`: the file dialogs to open (Qt's own when null).
  explicit ContentView(AppModel& model, std::unique_ptr<FileDialogs> dialogs = nullptr,
                       QWidget* parent = nullptr);
  ~ContentView() override;

  AppModel& model() const { return model_; }
  UndoManager& undoManager() { return undoManager_; }

  // The size the window opens at when none is remembered.
  static constexpr QSize defaultSize{1100, 680};
  // The settings key of the remembered window geometry.
  static QString geometryKey() { return QStringLiteral("windowGeometry"); }
  // Restores the remembered geometry, else takes the default size.
  void restoreRememberedGeometry();
  void rememberGeometry();

  // What the detail area shows now: a DetailView, a SelectionGridView or a
  // DropZoneView.
  QWidget* detailContent() const { return detail_; }
  QSplitter* splitter() const { return splitter_; }
  SidebarView* sidebar() const { return sidebar_; }
  InspectorView* inspector() const { return inspector_; }
  WindowToolbar* toolbar() const { return toolbar_; }
  WindowPanels* panels() const { return panels_; }
  QWidget* dropHighlight() const;
  bool isDropTargeted() const { return dropTargeted_; }

  // The window's drop: adds the URLs in one call; accepted when there was one.
  bool handleDrop(const QList<QUrl>& urls);

 signals:
  // The window's content has been shown (every time it is shown).
  void contentShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class DetailKind { none, detail, dropZone, grid };

  void updateDetail();
  void setDropTargeted(bool targeted);
  void updateDropHighlight();
  bool handleDragEvent(QEvent* event);

  AppModel& model_;
  UndoManager undoManager_;
  // Shared with a folder prompt in progress, which outlives the window when
  // the window is destroyed while the prompt runs.
  std::shared_ptr<FileDialogs> dialogs_;
  QSplitter* splitter_;
  SidebarView* sidebar_;
  QWidget* detailHost_;
  QWidget* detail_ = nullptr;
  DetailKind detailKind_ = DetailKind::none;
  QUuid detailItem_;
  InspectorView* inspector_;
  WindowToolbar* toolbar_;
  WindowPanels* panels_;
  DropHighlight* highlight_;
  bool dropTargeted_ = false;
  bool leavePending_ = false;
};

}  // namespace sketchloom
