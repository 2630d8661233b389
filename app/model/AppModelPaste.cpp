// Edit > Paste: file URLs on the clipboard come in like dropped files;
// otherwise a picture on the clipboard becomes a new image without a source
// file, named "Pasted Image", "Pasted Image 2", ...

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSet>

#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"
#include "model/TraceWorkLimiter.h"

namespace sketchloom {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

}  // namespace

bool AppModel::paste(const QClipboard& clipboard) { return paste(clipboard.mimeData()); }

bool AppModel::paste(const QMimeData* data) {
  if (!data) return false;

  // File URLs only: a web address on the clipboard is no file to add.
  QList<QUrl> candidates;
  if (data->hasUrls())
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) candidates.append(imageURLs(url));
  if (!candidates.isEmpty()) {
    addImages(candidates);
    return true;
  }

  std::optional<DecodedImage> image = pasteboardImage(*data);
  if (!image) return false;
  auto item = std::make_shared<TraceItem>(
      std::move(*image), nextPastedImageName(), std::nullopt, traceEngine(),
      traceLimiter_ ? *traceLimiter_ : TraceWorkLimiter::shared());
  insertItems({item}, QStringLiteral("Paste Image"));
  return true;
}

std::optional<DecodedImage> AppModel::pasteboardImage(const QMimeData& data) {
  // An entry that is there but does not decode falls through to the next.
  if (data.hasFormat(pngType))
    if (auto image = ImageDecoder::decodeData(data.data(pngType), "png")) return image;
  if (data.hasFormat(tiffType))
    if (auto image = ImageDecoder::decodeData(data.data(tiffType), "tiff")) return image;
  // Any other picture: one Qt holds decoded already, else any image type
  // offered as bytes, in the clipboard's own order.
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (!image.isNull())
      if (auto decoded = ImageDecoder::fromImage(image)) return decoded;
  }
  for (const QString& format : data.formats()) {
    if (!format.startsWith(QLatin1String("image/")) || format == pngType || format == tiffType)
      continue;
    const QByteArray hint = format.mid(6).toLatin1();
    if (auto image = ImageDecoder::decodeData(data.data(format), hint)) return image;
  }
  return std::nullopt;
}

QString AppModel::nextPastedImageName() const {
  QSet<QString> names;
  for (const ItemPointer& item : items_) names.insert(item->name());
  const QString base = QStringLiteral("Pasted Image");
  if (!names.contains(base)) return base;
  // The first free number from 2, so a gap left by a removed image is filled.
  for (qint64 number = 2;; ++number) {
    const QString name = base + QLatin1Char(' ') + QString::number(number);
    if (!names.contains(name)) return name;
  }
}

}  // namespace sketchloom
