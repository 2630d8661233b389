#include "export/ExportBatchWriter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "export/ConvertImages.h"
#include "export/ExportRendering.h"
#include "export/SaveFailure.h"
#include "export/UniqueFileWriter.h"

namespace sketchloom {

ExportBatchWriter& ExportBatchWriter::shared() {
  static ExportBatchWriter writer;
  return writer;
}

ExportBatchWriter::ExportBatchWriter() {
  // One thread: batches queue up in arrival order and never overlap, which is
  // what keeps their numbering apart.
  pool_.setMaxThreadCount(1);
}

ExportBatchWriter::~ExportBatchWriter() { pool_.waitForDone(); }

void ExportBatchWriter::waitForDone() { pool_.waitForDone(); }

void ExportBatchWriter::write(std::vector<ExportSnapshot> snapshots, ExportFormat format,
                              QString folder, QObject* context, std::function<void(Outcome)> done) {
  QPointer<QObject> receiver(context);
  pool_.start([snapshots = std::move(snapshots), format, folder = std::move(folder),
               receiver = std::move(receiver), done = std::move(done)]() mutable {
    Outcome outcome = writeBatch(snapshots, format, folder);
    // The application object outlives every window; the receiver is looked at
    // only on the GUI thread, where it could be destroyed.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [receiver = std::move(receiver), done = std::move(done),
         outcome = std::move(outcome)]() mutable {
          if (receiver && done) done(std::move(outcome));
        },
        Qt::QueuedConnection);
  });
}

ExportBatchWriter::Outcome ExportBatchWriter::writeBatch(
    const std::vector<ExportSnapshot>& snapshots, ExportFormat format, const QString& folder) {
  return writeBatch(snapshots, format, folder,
                    std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

ExportBatchWriter::Outcome ExportBatchWriter::writeBatch(
    const std::vector<ExportSnapshot>& snapshots, ExportFormat format, const QString& folder,
    unsigned threads) {
  const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
  // Files are rendered and staged under hidden names several at once, then
  // moved into place one after the other in snapshot order, so the numbering
  // and what a failure keeps are those of writing them one by one. Staged
  // files after a failure are removed with their handles.
  struct Rendered {
    FileWrapper wrapper;
    UniqueFileWriter::Staged staged;
  };
  Outcome outcome;
  try {
    convertInOrder<Rendered>(
        snapshots.size(), threads, std::size_t(-1),
        [&](std::size_t i, unsigned) {
          const ExportSnapshot& snapshot = snapshots[i];
          Rendered rendered{renderExportFile(snapshot.result, snapshot.edits, snapshot.options,
                                             snapshot.name.toStdString(), format),
                            {}};
          rendered.staged = UniqueFileWriter::stage(folderPath, rendered.wrapper);
          return rendered;
        },
        [](std::size_t) { return std::size_t(0); },
        [&](std::size_t i, Rendered rendered) {
          const std::string fileName = format.fileName(snapshots[i].name.toStdString());
          const UniqueFileWriter::Outcome written =
              UniqueFileWriter::place(rendered.staged, folderPath, fileName, rendered.wrapper);
          if (!written.written) {
            // The name the user knows the image by, before any number was added.
            outcome.failure = saveFailureMessage(QString::fromStdString(fileName),
                                                 QString::fromStdString(written.error));
            return false;
          }
          ++outcome.written;
          return true;
        });
  } catch (const std::bad_alloc&) {
    // A render that did not fit in memory comes out in its file's turn, after
    // every file before it was placed: the batch stops there, as at a write
    // that failed. An exception leaving the writer's thread would end the
    // whole program.
    const std::string fileName = format.fileName(snapshots[outcome.written].name.toStdString());
    outcome.failure = saveFailureMessage(QString::fromStdString(fileName), ENOMEM);
  }
  return outcome;
}

}  // namespace sketchloom
