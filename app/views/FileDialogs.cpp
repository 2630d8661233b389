#include "views/FileDialogs.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include "export/FolderAccess.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

// Where the next dialog opens: where the last one was left, else the
// pictures folder, else home.
QString& lastFolder() {
  static QString folder;
  return folder;
}

QString startFolder() {
  if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

// Qt's own dialog, sized for reading. Left to itself it opens at a size that
// cuts the sizes, types and dates of its list and the names of the places
// beside it. This one opens at most of its window's size (within a size
// comfortable to read at, and on the screen), gives the places the room their
// names take, and fits the size, type and date columns to each folder it
// shows, the name column taking what is left.
class RoomyFileDialog : public QFileDialog {
 public:
  RoomyFileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    resize(initialSize(parent));
    splitter_ = findChild<QSplitter*>(QStringLiteral("splitter"));
    places_ = findChild<QListView*>(QStringLiteral("sidebar"));
    list_ = findChild<QTreeView*>(QStringLiteral("treeView"));
    // Rows and names arrive as the folders are read, after the dialog shows;
    // each fit waits until the views have taken them.
    auto fitColumnsLater = [this] { QTimer::singleShot(0, this, [this] { fitColumns(); }); };
    if (auto* files = findChild<QFileSystemModel*>())
      connect(files, &QFileSystemModel::directoryLoaded, this, fitColumnsLater);
    // A folder read before is not read again.
    connect(this, &QFileDialog::directoryEntered, this, fitColumnsLater);
    if (splitter_ && places_ && places_->model()) {
      auto fitLater = [this] { QTimer::singleShot(0, this, [this] { fitPlaces(); }); };
      connect(places_->model(), &QAbstractItemModel::rowsInserted, this, fitLater);
      connect(places_->model(), &QAbstractItemModel::dataChanged, this, fitLater);
      // From then on the places keep the width the user gave them.
      connect(splitter_, &QSplitter::splitterMoved, this, [this] { placesSizedByUser_ = true; });
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    fitPlaces();
    fitColumns();
  }

 private:
  QSize initialSize(const QWidget* parent) const {
    const QFontMetrics metrics(font());
    const QSize least(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 26);
    const QSize most(metrics.averageCharWidth() * 150, metrics.lineSpacing() * 46);
    const QWidget* window = parent ? parent->window() : nullptr;
    QSize size = window ? window->size() * 4 / 5 : least;
    size = size.expandedTo(least).boundedTo(most).expandedTo(minimumSizeHint());
    if (const QScreen* screen = window ? window->screen() : this->screen())
      size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    return size;
  }

  // The places as wide as their longest name, up to a third of the dialog;
  // never narrower than they were.
  void fitPlaces() {
    if (!isVisible() || !splitter_ || !places_ || splitter_->count() != 2 || placesSizedByUser_)
      return;
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes[0] + sizes[1];
    const int wanted = places_->sizeHintForColumn(0) + 2 * places_->frameWidth() +
                       places_->verticalScrollBar()->sizeHint().width();
    const int width = std::min(wanted, total / 3);
    if (sizes[0] < width) splitter_->setSizes({width, total - width});
  }

  void fitColumns() {
    if (!isVisible() || !list_) return;
    QHeaderView* header = list_->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      list_->resizeColumnToContents(column);
      others += header->sectionSize(column);
    }
    header->resizeSection(
        0, std::max(header->minimumSectionSize(), list_->viewport()->width() - others));
  }

  QSplitter* splitter_ = nullptr;
  QListView* places_ = nullptr;
  QTreeView* list_ = nullptr;
  bool placesSizedByUser_ = false;
};

// An open dialog in which files and folders can be chosen together: Qt's own
// dialog takes either files or one folder, so "Open" here takes the selected
// rows as they are, folders included. Double-clicking a folder still opens it.
class FilesAndFoldersDialog : public RoomyFileDialog {
 public:
  explicit FilesAndFoldersDialog(QWidget* parent)
      : RoomyFileDialog(parent, text::addImagesDialogTitle()) {
    setDirectory(startFolder());
    setFileMode(QFileDialog::ExistingFiles);
    setOption(QFileDialog::HideNameFilterDetails);
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
      patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix));
    setNameFilters(
        {text::imageFilesFilter(patterns.join(QLatin1Char(' '))), text::allFilesFilter()});
    for (auto* view : findChildren<QAbstractItemView*>())
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }

  QList<QUrl> chosen() const { return chosen_; }

  void accept() override {
    QList<QUrl> urls;
    QSet<QString> seen;
    for (auto* view : findChildren<QAbstractItemView*>()) {
      if (!view->isVisible() || !view->selectionModel()) continue;
      for (const QModelIndex& row : view->selectionModel()->selectedRows()) {
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty() && !seen.contains(path)) {
          seen.insert(path);
          urls.append(QUrl::fromLocalFile(path));
        }
      }
    }
    if (!urls.isEmpty()) {
      chosen_ = urls;
      QDialog::accept();
      return;
    }
    // Names typed into the name field.
    QFileDialog::accept();
    if (result() == QDialog::Accepted) chosen_ = selectedUrls();
  }

 private:
  QList<QUrl> chosen_;
};

// The consent to save next to the originals: a folder chooser that opens in
// the originals' folder, says why it asks above the file list and confirms
// with "Allow". Only folders are listed, and nothing can be created, renamed
// or deleted in it. Accepted without a choice, it gives the folder it shows.
class FolderAccessPrompt : public RoomyFileDialog {
 public:
  FolderAccessPrompt(QWidget* parent, const QString& folder)
      : RoomyFileDialog(parent, text::appName()) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setOption(QFileDialog::ReadOnly);
    setDirectory(folder);
    setLabelText(QFileDialog::Accept, FolderAccess::promptButtonTitle());

    auto* message = new QLabel(FolderAccess::promptMessage(folder), this);
    message->setObjectName(QStringLiteral("folderAccessMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    putOnTop(message);
  }

 private:
  // Qt's dialog lays itself out on a grid with no room for a message: every
  // row moves down one, and the message spans the first.
  void putOnTop(QLabel* message) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
      setWindowTitle(message->text());
      message->hide();
      return;
    }
    struct Placed {
      QLayoutItem* item;
      int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    for (int i = grid->count() - 1; i >= 0; --i) {
      Placed p{nullptr, 0, 0, 1, 1};
      grid->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
      p.item = grid->takeAt(i);
      placed.push_back(p);
    }
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
      grid->addItem(it->item, it->row + 1, it->column, it->rowSpan, it->columnSpan);
    grid->addWidget(message, 0, 0, 1, grid->columnCount());
  }
};

template <class Dialog, class Answer>
void present(Dialog* dialog, Answer answer) {
  QObject::connect(dialog, &QFileDialog::directoryEntered, dialog,
                   [](const QString& folder) { lastFolder() = folder; });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, answer](int result) { answer(dialog, result == QDialog::Accepted); });
  dialog->open();
}

}  // namespace

void QtFileDialogs::chooseImages(QWidget* parent, std::function<void(QList<QUrl>)> done) {
  present(new FilesAndFoldersDialog(parent), [done](FilesAndFoldersDialog* dialog, bool accepted) {
    done(accepted ? dialog->chosen() : QList<QUrl>());
  });
}

void QtFileDialogs::chooseFolder(QWidget* parent,
                                 std::function<void(std::optional<QString>)> done) {
  auto* dialog = new RoomyFileDialog(parent, text::exportFolderDialogTitle());
  dialog->setDirectory(startFolder());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  present(dialog, [done](QFileDialog* dialog, bool accepted) {
    const QStringList files = dialog->selectedFiles();
    done(accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
  });
}

void QtFileDialogs::chooseSaveLocation(QWidget* parent, const QString& fileName,
                                       const QString& mimeType,
                                       std::function<void(std::optional<QString>)> done) {
  Q_UNUSED(mimeType);
  auto* dialog = new RoomyFileDialog(parent, text::saveDialogTitle());
  dialog->setDirectory(startFolder());
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // The file's own extension names its type; MIME names such as text/jsx are
  // unknown to many systems' type databases.
  const QString suffix = QFileInfo(fileName).suffix();
  if (!suffix.isEmpty()) {
    dialog->setNameFilter(QStringLiteral("*.") + suffix);
    dialog->setDefaultSuffix(suffix);
  }
  dialog->selectFile(fileName);
  present(dialog, [done](QFileDialog* dialog, bool accepted) {
    const QStringList files = dialog->selectedFiles();
    done(accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
  });
}

std::optional<QString> QtFileDialogs::askForFolderAccess(QWidget* parent, const QString& folder) {
  // Held by a guard: the window may go away while the prompt runs its own
  // event loop.
  QPointer<FolderAccessPrompt> prompt = new FolderAccessPrompt(parent, folder);
  prompt->setWindowModality(Qt::WindowModal);
  const bool accepted = prompt->exec() == QDialog::Accepted;
  if (!prompt) return std::nullopt;
  const QStringList files = prompt->selectedFiles();
  delete prompt;
  if (!accepted || files.isEmpty()) return std::nullopt;
  return files.first();
}

}  // namespace sketchloom
