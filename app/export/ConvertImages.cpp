#include "export/ConvertImages.h"

#include "export/ExportNames.h"
#include "export/ExportRendering.h"
#include "model/ImageDecoder.h"
#include "sketchloom/Tracer.h"

namespace sketchloom {

QString ConvertImages::inputName(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A leading dot starts a hidden name, not an extension.
  const QString name = dot > 0 ? fileName.left(dot) : fileName;
  return name.isEmpty() ? QStringLiteral("Image") : name;
}

QString ConvertImages::unreadableMessage(const QString& name) {
  return QStringLiteral("\u201C%1\u201D isn't an image Sketchloom can read.").arg(name);
}

std::optional<ConvertedFile> ConvertImages::convert(const QString& name, const QByteArray& bytes,
                                                    const QByteArray& formatHint,
                                                    ExportFormat format,
                                                    const ConversionSettings& settings,
                                                    const QString& prefix, const QString& suffix) {
  const auto decoded = ImageDecoder::decodeData(bytes, formatHint);
  if (!decoded) return std::nullopt;
  const TraceResult result = Tracer::trace(decoded->bitmap, settings.trace);
  const QString base = exportBaseName(prefix, name, suffix);
  return ConvertedFile{renderExportData(result, {}, settings.output, base.toStdString(), format),
                       exportFileName(base, format).toStdString(),
                       std::string(format.contentType())};
}

}  // namespace sketchloom
