#include "export/ExportBatchWriter.h"

#include <filesystem>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "export/ExportRendering.h"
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
  const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
  Outcome outcome;
  for (const ExportSnapshot& snapshot : snapshots) {
    const std::string name = snapshot.name.toStdString();
    const std::string fileName = format.fileName(name);
    const FileWrapper wrapper =
        renderExportFile(snapshot.result, snapshot.edits, snapshot.options, name, format);
    const UniqueFileWriter::Outcome written =
        UniqueFileWriter::write(folderPath, fileName, wrapper);
    if (!written.written) {
      // The name the user knows the image by, before any number was added.
      outcome.failure = QStringLiteral("Couldn't save ") + QString::fromStdString(fileName) +
                        QStringLiteral(": ") + QString::fromStdString(written.error);
      return outcome;
    }
    ++outcome.written;
  }
  return outcome;
}

}  // namespace sketchloom
