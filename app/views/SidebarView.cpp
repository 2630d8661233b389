/*
 * Builds the sidebar column: an ImageListView showing ImageListModel rows painted by SidebarRow
 * from a ThumbnailCache, stacked over a "No Images" placeholder, with a footer holding the count
 * and Clear. Selection travels both ways between AppModel and the list's selection model. The
 * syncing_ flag keeps each direction from echoing into the other, and it stays set while the list
 * model rebuilds its rows. listChanged swaps placeholder and list, refreshes the footer and
 * re-applies the model's selection. A context menu is built afresh for each secondary click and
 * deletes itself on close.
 */
#include "views/SidebarView.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "export/Pasteboard.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DesktopAppearance.h"
#include "views/Icons.h"
#include "views/ImageListModel.h"
#include "views/PreviewStyle.h"
#include "views/SidebarRow.h"
#include "views/ThumbnailCache.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

QString name(std::string_view text) {
  // The length is passed explicitly, so the view needs no terminating null.
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// "No Images": the symbol, the title and the invitation, centred.
QWidget* makePlaceholder(QWidget* parent) {
  auto* placeholder = new QWidget(parent);
  auto* layout = new QVBoxLayout(placeholder);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  layout->addStretch(1);
  auto* symbol = new QLabel(placeholder);
  symbol->setAlignment(Qt::AlignCenter);
  // The pixmap depends on the palette's secondary colour and the widget's pixel ratio, so it is
  // made in the callback handed to followPalette rather than once here.
  followPalette(*placeholder, [symbol, placeholder] {
    symbol->setPixmap(symbolPixmap(QStringLiteral("photo.on.rectangle.angled"), 40,
                                   previewSecondaryColor(placeholder->palette()),
                                   placeholder->devicePixelRatioF()));
  });
  layout->addWidget(symbol);
  auto* title = new QLabel(text::noImagesTitle(), placeholder);
  title->setObjectName(QStringLiteral("placeholderTitle"));
  QFont titleFont = title->font();
  titleFont.setBold(true);
  // pointSizeF() is -1 for a font sized in pixels, and this guard skips the scaling then; a 10 pt
  // font becomes 12.5 pt.
  if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* description = new QLabel(text::noImagesDescription(), placeholder);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignCenter);
  useSecondaryText(*description);
  layout->addWidget(description);
  layout->addStretch(1);
  return placeholder;
}

}  // namespace

// --- ImageListView

ImageListView::ImageListView(AppModel& model, QWidget* parent) : QListView(parent), model_(model) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Lets the view take one row's size for all, matching SidebarRow's fixed row height.
  setUniformItemSizes(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Secondary clicks emit customContextMenuRequested, which SidebarView turns into its menu.
  setContextMenuPolicy(Qt::CustomContextMenu);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool ImageListView::isDeleteKey(const QKeyEvent& event) {
  // Only the keypad flag is ignored, so the keypad's Delete counts, while Shift+Delete or
  // Ctrl+Backspace fall through to the list.
  return (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace) &&
         (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ImageListView::event(QEvent* event) {
  // The list takes Delete itself while it has the focus, before any menu
  // shortcut could claim it.
  if (event->type() == QEvent::ShortcutOverride && isDeleteKey(*static_cast<QKeyEvent*>(event))) {
    // Accepting the override makes Qt deliver the key as a key press to this widget, where
    // keyPressEvent removes the selection.
    event->accept();
    return true;
  }
  return QListView::event(event);
}

void ImageListView::keyPressEvent(QKeyEvent* event) {
  if (isDeleteKey(*event)) {
    // The model's selection, which SidebarView keeps equal to the view's; with none, the key is
    // still swallowed.
    if (!model_.selection().isEmpty()) model_.removeItems(model_.selection());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

bool ImageListView::isSecondaryOnly(const QMouseEvent& event) {
  // Press and release carry the button in button(); a move carries NoButton there and the held
  // buttons in buttons(), so a move counts only with the right button held alone.
  return event.button() == Qt::RightButton ||
         (event.button() == Qt::NoButton && event.buttons() == Qt::RightButton);
}

// The list's own handling would select the row under a secondary click and
// make it current; the menu that follows names what it acts on instead.
void ImageListView::mousePressEvent(QMouseEvent* event) {
  if (isSecondaryOnly(*event)) {
    // Focus still moves to the list, as a primary press would give it.
    setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void ImageListView::mouseMoveEvent(QMouseEvent* event) {
  if (isSecondaryOnly(*event)) {
    event->accept();
    return;
  }
  QListView::mouseMoveEvent(event);
}

void ImageListView::mouseReleaseEvent(QMouseEvent* event) {
  if (isSecondaryOnly(*event)) {
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

void ImageListView::startDrag(Qt::DropActions) {
  // A row drags itself, the one under the press, whatever else is selected.
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  // The unique_ptr deletes the data on either early return; release() then hands it to QDrag,
  // which owns it.
  std::unique_ptr<QMimeData> data(model()->mimeData({index}));
  if (!data || data->formats().isEmpty()) return;  // nothing traced yet
  auto* drag = new QDrag(this);
  drag->setMimeData(data.release());
  // The drag image is the row as painted on screen.
  drag->setPixmap(viewport()->grab(visualRect(index)));
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// --- SidebarView

SidebarView::SidebarView(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      thumbnails_(new ThumbnailCache(600, this)),
      listModel_(new ImageListModel(model, this)),
      list_(new ImageListView(model, this)),
      row_(new SidebarRow(model, *thumbnails_, this)) {
  // The list's selection model exists only once a model is set, so this comes before the
  // connection that uses it below.
  list_->setModel(listModel_);
  list_->setItemDelegate(row_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* stackHost = new QWidget(this);
  stack_ = new QStackedLayout(stackHost);
  stack_->addWidget(list_);
  placeholder_ = makePlaceholder(stackHost);
  stack_->addWidget(placeholder_);
  layout->addWidget(stackHost, 1);

  footer_ = new QWidget(this);
  auto* footerLayout = new QHBoxLayout(footer_);
  footerLayout->setContentsMargins(12, 8, 12, 8);
  count_ = new QLabel(footer_);
  clear_ = new QPushButton(text::clearImages(), footer_);
  clear_->setFlat(true);
  clear_->setCursor(Qt::PointingHandCursor);
  // The casts give the braced list one element type, QWidget*.
  for (QWidget* widget : {static_cast<QWidget*>(count_), static_cast<QWidget*>(clear_)}) {
    widget->setFont(previewCaptionFont(font()));
    useSecondaryText(*widget);
  }
  footerLayout->addWidget(count_);
  footerLayout->addStretch(1);
  footerLayout->addWidget(clear_);
  layout->addWidget(footer_);

  connect(clear_, &QPushButton::clicked, this, [this] { model_.clearImages(); });
  connect(&model_, &AppModel::selectionChanged, this, &SidebarView::selectionFromModel);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SidebarView::selectionFromView);
  // Row removals and insertions fire the view's selectionChanged; with syncing_ set, those partial
  // selections are not written to the model.
  connect(listModel_, &ImageListModel::listAboutToChange, this, [this] { syncing_ = true; });
  connect(listModel_, &ImageListModel::listChanged, this, [this] {
    syncing_ = false;
    listChanged();
  });
  connect(listModel_, &ImageListModel::itemsRemoved, this, [this](const QList<QUuid>& ids) {
    // Removed images no longer need their thumbnails.
    for (const QUuid& id : ids) thumbnails_->forget(id);
  });
  connect(thumbnails_, &ThumbnailCache::ready, this, [this](const QUuid& id) {
    const int row = listModel_->row(id);
    // row is -1 when the image was removed before its thumbnail was ready.
    if (row >= 0) list_->update(listModel_->index(row));
  });
  // The backdrop lies under every thumbnail, so the whole viewport repaints; qOverload picks the
  // argument-free update().
  connect(&model_, &AppModel::backgroundChanged, list_->viewport(), qOverload<>(&QWidget::update));
  connect(list_, &QWidget::customContextMenuRequested, this, &SidebarView::showContextMenu);
  // Brings placeholder, footer and selection in line with the images already open.
  listChanged();
}

SidebarView::~SidebarView() {
  // contextMenu_ is a QPointer and becomes null once a closed menu deletes itself, so only a
  // still-open menu is deleted here.
  if (contextMenu_) delete contextMenu_;
}

bool SidebarView::showsPlaceholder() const { return stack_->currentWidget() == placeholder_; }

void SidebarView::listChanged() {
  const auto count = qsizetype(model_.items().size());
  // The cast gives both branches of the conditional one type.
  stack_->setCurrentWidget(count == 0 ? placeholder_ : static_cast<QWidget*>(list_));
  footer_->setVisible(count > 0);
  count_->setText(text::imageCount(count));
  // Row numbers may have shifted, so the model's selection is mapped onto the new rows.
  selectionFromModel();
}

void SidebarView::selectionFromModel() {
  if (syncing_) return;
  // Set while selecting, so the view's selectionChanged signal does not call selectionFromView and
  // write the same set back.
  syncing_ = true;
  QItemSelection selection;
  int first = -1;
  for (const QUuid& id : model_.selection()) {
    const int row = listModel_->row(id);
    // Selected ids with no row are skipped.
    if (row < 0) continue;
    const QModelIndex index = listModel_->index(row);
    selection.select(index, index);
    // Keeps the lowest selected row: rows 7 and 3 give 3.
    if (first < 0 || row < first) first = row;
  }
  QItemSelectionModel* selectionModel = list_->selectionModel();
  // Selecting only on a difference avoids a signal and a repaint when the view already matches.
  if (selection != selectionModel->selection())
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
  // Keyboard navigation and drags start from a selected row.
  if (first >= 0 && !selectionModel->isSelected(selectionModel->currentIndex())) {
    // NoUpdate moves the current index without touching the selection; it moves only when the
    // current row is not selected.
    selectionModel->setCurrentIndex(listModel_->index(first), QItemSelectionModel::NoUpdate);
    list_->scrollTo(listModel_->index(first));
  }
  syncing_ = false;
}

void SidebarView::selectionFromView() {
  // Writes nothing back while the view is being brought in line with the model.
  if (syncing_) return;
  QSet<QUuid> ids;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows())
    ids.insert(index.data(ImageListModel::ItemIdRole).toUuid());
  model_.setSelection(ids);
}

QSet<QUuid> SidebarView::clickedIds(int row) const {
  const auto item = listModel_->item(row);
  if (!item) return {};
  // Selection {A, C}: a click on C gives {A, C}, a click on B gives {B}.
  if (!model_.selection().contains(item->id())) return {item->id()};
  QSet<QUuid> ids;
  for (const auto& open : model_.items())
    if (model_.selection().contains(open->id())) ids.insert(open->id());
  return ids;
}

QMenu* SidebarView::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
  std::vector<std::shared_ptr<TraceItem>> clicked;
  // Built by walking the model's items, so export and reveal get the images in list order, not in
  // the set's order.
  for (const auto& item : model_.items())
    if (ids.contains(item->id())) clicked.push_back(item);
  const auto count = qsizetype(clicked.size());
  const bool allTraced =
      std::all_of(clicked.begin(), clicked.end(), [](const auto& item) { return item->result(); });
  const bool anyFile =
      std::any_of(clicked.begin(), clicked.end(), [](const auto& item) { return item->url(); });
  const ExportFormat format = model_.exportFormat();

  auto* menu = new QMenu(parent);
  if (count == 1) {
    const auto item = clicked.front();
    QAction* copy = menu->addAction(
        text::copyLabel(name(format.clipboardName())), menu,
        [this, item] { model_.copy(*item, std::nullopt, SystemPasteboard::general()); });
    // Copy is offered for one image only and needs its tracing result.
    copy->setEnabled(item->result().has_value());
  }
  QAction* exportAction = menu->addAction(text::exportLabel(count, name(format.shortName())), menu,
                                          [this, clicked] { model_.exportItems(clicked); });
  // Export needs a result for every clicked image.
  exportAction->setEnabled(allTraced);
  menu->addSeparator();
  QAction* reveal = menu->addAction(text::showInFileManager(), menu,
                                    [this, clicked] { showInFileManager(clicked); });
  reveal->setEnabled(anyFile);
  menu->addSeparator();
  // Removal acts on the ids themselves, not on the items gathered above.
  menu->addAction(text::removeImages(count), menu, [this, ids] { model_.removeItems(ids); });
  return menu;
}

QMenu* SidebarView::contextMenu() const { return contextMenu_; }

void SidebarView::showContextMenu(const QPoint& position) {
  const QModelIndex index = list_->indexAt(position);
  if (!index.isValid()) return;  // a click beside the rows offers nothing
  // The earlier menu deletes itself on close, which nulls contextMenu_.
  if (contextMenu_) contextMenu_->close();
  QMenu* menu = makeContextMenu(clickedIds(index.row()), this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  contextMenu_ = menu;
  // The position comes in viewport coordinates, the same ones indexAt took above.
  menu->popup(list_->viewport()->mapToGlobal(position));
}

void SidebarView::showInFileManager(const std::vector<std::shared_ptr<TraceItem>>& items) {
  QStringList paths;
  for (const auto& item : items)
    if (item->url()) paths << item->url()->toLocalFile();
  if (!paths.isEmpty()) model_.fileRevealer().reveal(paths);
}

}  // namespace sketchloom
