// The export entry: every export command chooses its road here, and the road
// of one image in a single-file format ends in the save dialog.

#include <cerrno>
#include <new>
#include <optional>

#include <QPointer>

#include "export/ExportRendering.h"
#include "export/SaveFailure.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

const QString preparingExport = QStringLiteral("Preparing export\u2026");

// Renders one image for the save dialog off the GUI thread. The render always
// runs to its end; a newer export request makes its bytes stale, and stale
// bytes are dropped when they arrive.
void exportSingleFile(AppModel& model, const TraceItem& item, ExportFormat format,
                      qint64 generation) {
  if (!item.result()) return;
  TraceResult result = *item.result();
  LayerEdits edits = item.layerEdits();
  OutputOptions options = model.effectiveSettings(item).output;
  std::string name = model.exportBaseName(item).toStdString();
  QString fileName = model.exportFileName(item, format);

  model.setStatusMessage(preparingExport);

  QPointer<AppModel> receiver(&model);
  runInBackground([result = std::move(result), edits = std::move(edits), options,
                   name = std::move(name), fileName = std::move(fileName), format, generation,
                   receiver = std::move(receiver)]() mutable {
    std::optional<ExportFile> document;
    // An exception leaving a pool thread would end the whole program: a
    // render that does not fit in memory fails like a write that cannot be
    // made.
    try {
      const Bytes bytes = renderExportData(result, edits, options, name, format);
      document = ExportFile{
          QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
          fileName, QString::fromUtf8(format.contentType())};
    } catch (const std::bad_alloc&) {
      document.reset();
    }
    postToGuiThread([receiver = std::move(receiver), document = std::move(document),
                     fileName = std::move(fileName), generation]() mutable {
      AppModel* model = receiver.data();
      if (!model || model->exportGeneration() != generation) return;
      if (model->statusMessage() == preparingExport) model->setStatusMessage(std::nullopt);
      if (document)
        model->setExportDocument(std::move(*document));
      else
        model->setAlertMessage(saveFailureMessage(fileName, ENOMEM));
    });
  });
}

}  // namespace

void AppModel::exportItems(const ItemList& items, std::optional<ExportFormat> requestedFormat) {
  const qint64 generation = exportGeneration() + 1;
  setExportGeneration(generation);
  // Whatever road this request takes, a single file still rendering for an
  // earlier one is outdated now, and so is its progress text.
  if (statusMessage() == preparingExport) setStatusMessage(std::nullopt);
  const ExportFormat format = requestedFormat.value_or(exportFormat());

  ItemList remaining;
  if (saveNextToOriginals()) {
    ItemList withSource;
    for (const ItemPointer& item : items) (item->url() ? withSource : remaining).push_back(item);
    if (!withSource.empty()) exportNextToOriginals(withSource, format);
  } else {
    remaining = items;
  }

  if (remaining.empty()) return;
  if (remaining.size() == 1 && format != ExportFormat::imageSet)
    exportSingleFile(*this, *remaining.front(), format, generation);
  else
    requestFolderExport(remaining, format);
}

}  // namespace sketchloom
