#include <new>

#include <QMimeData>
#include <QPointer>

#include "export/ExportRendering.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

// The representations each format puts on the pasteboard.
std::unique_ptr<QMimeData> pasteboardContents(const Bytes& bytes, ExportFormat format) {
  auto contents = std::make_unique<QMimeData>();
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  switch (ExportFormat::Value(format)) {
    case ExportFormat::svg:
      contents->setText(QString::fromUtf8(data));
      contents->setData(QString::fromLatin1(ExportFormat(ExportFormat::svg).contentType()), data);
      break;
    case ExportFormat::pdf:
    case ExportFormat::imageSet:
      contents->setData(QStringLiteral("application/pdf"), data);
      break;
    case ExportFormat::swiftUI:
    case ExportFormat::vectorDrawable:
    case ExportFormat::react:
      contents->setText(QString::fromUtf8(data));
      break;
  }
  return contents;
}

std::unique_ptr<QMimeData> textContents(const Bytes& bytes) {
  auto contents = std::make_unique<QMimeData>();
  contents->setText(
      QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  return contents;
}

}  // namespace

// Both kinds of copy share the generation counter, so either overtakes the
// other; the render runs on captured values and writes only if nothing newer
// happened meanwhile.
// The pasteboard's representations are made on the GUI thread: a QMimeData
// belongs to the thread that made it.
template <class Render>
static void startCopy(AppModel& model, Pasteboard& pasteboard, Render render, ExportFormat format,
                      bool asText) {
  model.setCopyGeneration(model.copyGeneration() + 1);
  const qint64 generation = model.copyGeneration();
  const long long changeCount = pasteboard.changeCount();
  QPointer<AppModel> guard(&model);
  runInBackground([guard, &pasteboard, generation, changeCount, render = std::move(render), format,
                   asText] {
    std::shared_ptr<Bytes> bytes;
    // An exception leaving a pool thread would end the whole program; a copy
    // that does not fit in memory is dropped silently, as an overtaken one.
    try {
      bytes = std::make_shared<Bytes>(render());
    } catch (const std::bad_alloc&) {
      return;
    }
    postToGuiThread([guard, &pasteboard, generation, changeCount, bytes, format, asText] {
      if (!guard || guard->copyGeneration() != generation) return;
      if (pasteboard.changeCount() != changeCount) return;
      pasteboard.setContents(asText ? textContents(*bytes) : pasteboardContents(*bytes, format));
    });
  });
}

void AppModel::copy(const TraceItem& item, std::optional<ExportFormat> format,
                    Pasteboard& pasteboard) {
  const ExportFormat settled = format.value_or(exportFormat());
  if (!item.result()) return;
  startCopy(
      *this, pasteboard,
      [result = *item.result(), edits = item.layerEdits(), options = effectiveSettings(item).output,
       name = exportBaseName(item).toStdString(),
       settled] { return renderExportData(result, edits, options, name, settled); },
      settled, false);
}

void AppModel::copyDataURI(const TraceItem& item, Pasteboard& pasteboard) {
  if (!item.result()) return;
  startCopy(
      *this, pasteboard,
      [result = *item.result(), edits = item.layerEdits(),
       options = effectiveSettings(item).output] {
        const std::string uri = renderDataURI(result, edits, options);
        return Bytes(uri.begin(), uri.end());
      },
      ExportFormat::svg, true);
}

}  // namespace sketchloom
