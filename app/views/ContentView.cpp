#include "views/ContentView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "export/FolderAccess.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DetailView.h"
#include "views/DropZoneView.h"
#include "views/FileDialogs.h"
#include "views/InspectorView.h"
#include "views/SelectionGridView.h"
#include "views/SidebarView.h"
#include "views/UiText.h"
#include "views/WindowPanels.h"
#include "views/WindowToolbar.h"

namespace sketchloom {

// The outline drawn around the whole window content while files hover over
// it and an image is selected. It takes no clicks and no drops.
class DropHighlight : public QWidget {
 public:
  explicit DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  static constexpr qreal inset = 4;
  static constexpr qreal radius = 12;
  static constexpr qreal lineWidth = 3;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), lineWidth));
    painter.setBrush(Qt::NoBrush);
    // Stroked inside the inset rectangle's edge.
    const qreal edge = inset + lineWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(edge, edge, -edge, -edge),
                            radius - lineWidth / 2, radius - lineWidth / 2);
  }
};

namespace {

// A hairline between the panes, with the usual few pixels to grab on either
// side of it.
class PaneDivider : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    const QColor line = window.lightness() < 128 ? window.darker(160) : window.darker(118);
    painter.fillRect(rect(), line);
  }
};

class PaneSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;

 protected:
  QSplitterHandle* createHandle() override { return new PaneDivider(orientation(), this); }
};

// A pane of the split kept between its least and greatest width; the view
// inside fills it.
QWidget* widthLimited(QWidget* view, int minimum, int maximum, QWidget* parent) {
  auto* host = new QWidget(parent);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  host->setMinimumWidth(minimum);
  host->setMaximumWidth(maximum);
  return host;
}

constexpr int sidebarMinimum = 200, sidebarIdeal = 240, sidebarMaximum = 360;
constexpr int inspectorMinimum = 250, inspectorIdeal = 280, inspectorMaximum = 360;

}  // namespace

ContentView::ContentView(AppModel& model, std::unique_ptr<FileDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtFileDialogs>()) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(text::appName());
  setUnifiedTitleAndToolBarOnMac(true);

  auto* central = new QWidget(this);
  central->setMinimumSize(820, 520);
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new PaneSplitter(Qt::Horizontal, central);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(1);
  centralLayout->addWidget(splitter_);

  sidebar_ = new SidebarView(model_, nullptr);
  splitter_->addWidget(widthLimited(sidebar_, sidebarMinimum, sidebarMaximum, splitter_));
  detailHost_ = new QWidget(splitter_);
  detailHost_->setMinimumWidth(0);
  auto* detailLayout = new QVBoxLayout(detailHost_);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  splitter_->addWidget(detailHost_);
  inspector_ = new InspectorView(model_, nullptr);
  splitter_->addWidget(widthLimited(inspector_, inspectorMinimum, inspectorMaximum, splitter_));
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 0);
  setCentralWidget(central);

  highlight_ = new DropHighlight(central);
  central->installEventFilter(this);

  toolbar_ = new WindowToolbar(model_, this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  panels_ = new WindowPanels(model_, *dialogs_, *this, this);
  // Saving next to the originals asks here, over the window, for each folder
  // no grant covers yet. Once the window is gone nothing is granted. The
  // prompt runs an event loop of its own, in which the window may be closed
  // and destroyed: the dialogs stay until the prompt has returned.
  model_.folderAccess().setRequestAccess(
      [window = QPointer<ContentView>(this)](const QString& folder) -> std::optional<QString> {
        if (!window) return std::nullopt;
        const std::shared_ptr<FileDialogs> dialogs = window->dialogs_;
        return dialogs->askForFolderAccess(window, folder);
      });

  setAcceptDrops(true);
  qApp->installEventFilter(this);

  const auto showInspector = [this] { splitter_->widget(2)->setVisible(model_.showInspector()); };
  connect(&model_, &AppModel::showInspectorChanged, this, showInspector);
  connect(&model_, &AppModel::selectionChanged, this, [this] {
    updateDetail();
    updateDropHighlight();
  });
  connect(&model_, &AppModel::itemsChanged, this, &ContentView::updateDetail);
  // Dropped files take a moment to decode before they appear in the list:
  // the pointer says the drop was taken.
  connect(&model_, &AppModel::isAddingImagesChanged, this, [this] {
    if (model_.isAddingImages())
      setCursor(Qt::BusyCursor);
    else
      unsetCursor();
  });
  showInspector();
  updateDetail();
  splitter_->setSizes(
      {sidebarIdeal, defaultSize.width() - sidebarIdeal - inspectorIdeal, inspectorIdeal});
}

ContentView::~ContentView() { qApp->removeEventFilter(this); }

QWidget* ContentView::dropHighlight() const { return highlight_; }

void ContentView::restoreRememberedGeometry() {
  const QByteArray geometry = model_.defaults().value(geometryKey()).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(defaultSize);
}

void ContentView::rememberGeometry() { model_.defaults().setValue(geometryKey(), saveGeometry()); }

void ContentView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  // Before anything the user does, so every change of the run can be undone.
  model_.setUndoManager(&undoManager_);
  emit contentShown();
}

void ContentView::closeEvent(QCloseEvent* event) {
  rememberGeometry();
  QMainWindow::closeEvent(event);
}

void ContentView::updateDetail() {
  const auto item = model_.singleSelectedItem();
  DetailKind kind = DetailKind::grid;
  QUuid id;
  if (item) {
    kind = DetailKind::detail;
    id = item->id();
  } else if (model_.selection().size() < 2) {
    kind = DetailKind::dropZone;
  }
  if (kind == detailKind_ && id == detailItem_ && detail_) return;

  QWidget* next = nullptr;
  switch (kind) {
    case DetailKind::detail:
      next = new DetailView(model_, item, detailHost_);
      break;
    case DetailKind::dropZone: {
      auto* dropZone = new DropZoneView(detailHost_);
      dropZone->setTargeted(dropTargeted_);
      connect(dropZone, &DropZoneView::choose, this, [this] { model_.setShowingImporter(true); });
      next = dropZone;
      break;
    }
    case DetailKind::grid:
    case DetailKind::none:
      next = new SelectionGridView(model_, detailHost_);
      break;
  }
  if (detail_) {
    // Until it is deleted the old view still follows the model; nothing it
    // says may reach the window any more.
    disconnect(detail_, nullptr, this, nullptr);
    detailHost_->layout()->removeWidget(detail_);
    detail_->hide();
    // Later: the old view may be the sender of the change that replaced it.
    detail_->deleteLater();
  }
  detail_ = next;
  detailKind_ = kind;
  detailItem_ = id;
  detailHost_->layout()->addWidget(next);
  next->show();

  // The window is named by what the detail area shows: the image, the count
  // of a selection, or the application.
  const auto followTitle = [this, next] {
    setWindowTitle(next->windowTitle().isEmpty() ? text::appName() : next->windowTitle());
  };
  connect(next, &QWidget::windowTitleChanged, this, followTitle);
  followTitle();
}

void ContentView::setDropTargeted(bool targeted) {
  leavePending_ = false;
  if (dropTargeted_ == targeted) return;
  dropTargeted_ = targeted;
  if (auto* dropZone = qobject_cast<DropZoneView*>(detail_)) dropZone->setTargeted(targeted);
  updateDropHighlight();
}

void ContentView::updateDropHighlight() {
  const bool show = dropTargeted_ && !model_.selection().isEmpty();
  if (show) {
    highlight_->setGeometry(centralWidget()->rect());
    highlight_->raise();
  }
  highlight_->setVisible(show);
}

bool ContentView::handleDrop(const QList<QUrl>& urls) {
  model_.addImages(urls);
  return !urls.isEmpty();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize)
    highlight_->setGeometry(centralWidget()->rect());
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget->window() != this) return false;
      return handleDragEvent(event);
    }
    default:
      return false;
  }
}

// Every drag over the window passes here before the widget under the pointer
// sees it, so a text field cannot take dropped files as text.
bool ContentView::handleDragEvent(QEvent* event) {
  if (event->type() == QEvent::DragLeave) {
    // Moving from one widget to the next leaves one and enters the other at
    // once; only a leave that no enter follows leaves the window.
    leavePending_ = true;
    QTimer::singleShot(0, this, [this] {
      if (leavePending_) setDropTargeted(false);
    });
    return false;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  if (!data || !data->hasUrls()) return false;
  // A file dragged out of the window itself is an export on its way out.
  if (auto* source = qobject_cast<QWidget*>(drop->source()); source && source->window() == this)
    return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      setDropTargeted(true);
      return true;
    case QEvent::Drop: {
      setDropTargeted(false);
      if (handleDrop(data->urls())) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
      } else {
        drop->ignore();
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace sketchloom
