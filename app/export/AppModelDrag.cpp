#include <functional>
#include <new>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "export/ExportRendering.h"
#include "export/UniqueFileWriter.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

// Files prepared ahead wait behind the user's own requests.
constexpr int preparationPriority = -1;

struct DragContent {
  TraceResult result;
  LayerEdits edits;
  OutputOptions options;
  ExportFormat format = ExportFormat::svg;
  std::string baseName;
  QString fileName;
};

// The values a drag-out file is made of, captured on the GUI thread.
DragContent dragContent(const TraceItem& item, const DragPreparationKey& key,
                        const QString& baseName) {
  return DragContent{*item.result(), item.layerEdits(),      key.options,
                     key.format,     baseName.toStdString(), key.filename};
}

// Writes the file (an image set: its folder) into a fresh folder of its own.
// Absent when it cannot be written, also when rendering it does not fit in
// memory.
std::optional<QString> writeDragFile(const DragContent& content, const QString& folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
  try {
    const auto outcome = UniqueFileWriter::write(
        QFile::encodeName(folder).toStdString(), content.fileName.toStdString(),
        renderExportFile(content.result, content.edits, content.options, content.baseName,
                         content.format));
    if (!outcome.written) return std::nullopt;
    return QFile::decodeName(outcome.written->c_str());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// File work stays off the GUI thread: a folder removed there stalled the
// window while sixty images traced. `then` runs on the GUI thread once the
// folder is gone, so whoever waits for a preparation sees its clean-up done.
void removeFolderOf(const QString& path, std::function<void()> then) {
  runInBackground(
      [path, then = std::move(then)]() mutable {
        DragFolder::removeFolder(QFileInfo(path).absolutePath());
        if (then) postToGuiThread(std::move(then));
      },
      preparationPriority);
}

std::optional<PreparedDrag> preparedDragOf(const TraceItem& item) {
  if (!item.preparedDrag().canConvert<PreparedDrag>()) return std::nullopt;
  return item.preparedDrag().value<PreparedDrag>();
}

QMimeData* fileMimeData(const QString& path) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  return data;
}

// A drag whose file is not ready: the file is written only when the drop
// target asks for it, once, into the folder chosen when the drag began.
class LazyDragMimeData final : public QMimeData {
 public:
  LazyDragMimeData(DragContent content, QString folder)
      : content_(std::move(content)), folder_(std::move(folder)) {}

  QStringList formats() const override {
    QStringList formats{QStringLiteral("text/uri-list")};
    if (content_.format == ExportFormat::svg)
      formats << QString::fromLatin1(ExportFormat(ExportFormat::svg).contentType());
    return formats;
  }

  bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType == u"text/uri-list") {
      if (!written_) written_ = writeDragFile(content_, folder_).value_or(QString());
      if (written_->isEmpty()) return {};
      return QVariantList{QUrl::fromLocalFile(*written_)};
    }
    if (content_.format == ExportFormat::svg && hasFormat(mimeType)) {
      try {
        const Bytes bytes = renderExportData(content_.result, content_.edits, content_.options,
                                             content_.baseName, content_.format);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
      } catch (const std::bad_alloc&) {
        return {};  // no data for the drop target, as for a file not written
      }
    }
    return QMimeData::retrieveData(mimeType, type);
  }

 private:
  DragContent content_;
  QString folder_;
  mutable std::optional<QString> written_;
};

}  // namespace

std::optional<DragPreparationKey> AppModel::dragPreparationKey(const TraceItem& item) const {
  if (!item.result()) return std::nullopt;
  return DragPreparationKey{item.outputRevision(), effectiveSettings(item).output, exportFormat(),
                            exportFileName(item, exportFormat())};
}

std::stop_source AppModel::prepareDragFile(TraceItem& item,
                                           const std::optional<DragPreparationKey>& key,
                                           std::function<void()> finished) {
  std::stop_source stop;
  const auto current = dragPreparationKey(item);
  const auto prepared = preparedDragOf(item);
  if (!key || !current || *current != *key || (prepared && prepared->key == *key)) {
    if (finished) finished();
    return stop;
  }
  DragContent content = dragContent(item, *key, exportBaseName(item));
  const QString folder = dragFolder().newSubfolder();
  QPointer<AppModel> model(this);
  QPointer<TraceItem> guard(&item);
  runInBackground(
      [model, guard, content = std::move(content), folder, key = *key, stop,
       finished = std::move(finished)]() mutable {
        std::optional<QString> path;
        if (!stop.stop_requested()) path = writeDragFile(content, folder);
        postToGuiThread([model, guard, path, key, stop, finished = std::move(finished)] {
          const bool current = model && guard && !stop.stop_requested() && path &&
                               model->dragPreparationKey(*guard) == key;
          std::optional<QString> clutter;
          if (current) {
            // A file nobody was handed is only clutter once a newer one
            // replaces it; one a drop target got stays until the next launch.
            const auto old = preparedDragOf(*guard);
            if (old && !old->handedOut) clutter = old->path;
            guard->setPreparedDrag(QVariant::fromValue(PreparedDrag{key, *path, false}));
          } else if (path) {
            clutter = *path;  // never recorded, so never offered
          }
          if (clutter)
            removeFolderOf(*clutter, std::move(finished));
          else if (finished)
            finished();
        });
      },
      preparationPriority);
  return stop;
}

std::unique_ptr<QMimeData> AppModel::dragMimeData(TraceItem& item) {
  const auto key = dragPreparationKey(item);
  if (!key) return std::make_unique<QMimeData>();
  if (auto prepared = preparedDragOf(item);
      prepared && prepared->key == *key && QFileInfo::exists(prepared->path)) {
    if (!prepared->handedOut) {
      prepared->handedOut = true;
      item.setPreparedDrag(QVariant::fromValue(*prepared));
    }
    return std::unique_ptr<QMimeData>(fileMimeData(prepared->path));
  }
  return std::make_unique<LazyDragMimeData>(dragContent(item, *key, exportBaseName(item)),
                                            dragFolder().newSubfolder());
}

}  // namespace sketchloom
