// Folder batches: the waiting batch continues once the user picked a folder,
// the images are copied into snapshots here on the GUI thread, and the one
// batch writer writes them in the background.

#include "export/ExportBatchWriter.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

const QString exporting = QStringLiteral("Exporting\u2026");

}  // namespace

std::optional<ExportSnapshot> AppModel::exportSnapshot(const TraceItem& item) const {
  if (!item.result()) return std::nullopt;
  return ExportSnapshot{*item.result(), item.layerEdits(), effectiveSettings(item).output,
                        exportBaseName(item)};
}

void AppModel::requestFolderExport(const ItemList& items, ExportFormat format) {
  PendingFolderExport pending;
  pending.format = format;
  for (const ItemPointer& item : items) pending.ids.append(item->id());
  setPendingFolderExport(std::move(pending));
  setShowingFolderPicker(true);
}

void AppModel::exportPending(const QString& folder) {
  const PendingFolderExport pending = pendingFolderExport();
  setPendingFolderExport(PendingFolderExport{{}, exportFormat()});
  // Images closed while the picker was open drop out; the list's order wins.
  ItemList chosen;
  for (const ItemPointer& item : items())
    if (pending.ids.contains(item->id())) chosen.push_back(item);
  exportItems(chosen, pending.format, folder, true);
}

void AppModel::exportItems(const ItemList& items, ExportFormat format, const QString& folder,
                           bool revealWhenDone) {
  std::vector<ExportSnapshot> snapshots;
  for (const ItemPointer& item : items)
    if (std::optional<ExportSnapshot> snapshot = exportSnapshot(*item))
      snapshots.push_back(std::move(*snapshot));
  const int given = int(items.size());
  const int stillTracing = given - int(snapshots.size());

  setStatusMessage(exporting);
  ExportBatchWriter::shared().write(
      std::move(snapshots), format, folder, this,
      [this, folder, revealWhenDone, given, stillTracing](ExportBatchWriter::Outcome outcome) {
        if (statusMessage() == exporting) setStatusMessage(std::nullopt);
        if (outcome.failure) {
          setAlertMessage(outcome.failure);
          return;
        }
        if (revealWhenDone) fileRevealer().reveal({folder});
        if (stillTracing >= 1)
          setAlertMessage(QStringLiteral("Exported %1 of %2 images. The rest are still tracing.")
                              .arg(outcome.written)
                              .arg(given));
      });
}

}  // namespace sketchloom
