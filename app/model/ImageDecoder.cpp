#include "model/ImageDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <vector>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace sketchloom {

namespace {

// Formats whose channels carry more than 8 bits: their colour conversion runs
// at 16 bits so that a wide-gamut 16-bit file does not band before it is
// reduced to 8 bits.
bool isWide(QImage::Format format) {
  switch (format) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      return true;
    default:
      return false;
  }
}

std::optional<DecodedImage> toDecoded(QImage image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  try {
    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace space = image.colorSpace();
    // An untagged image is taken as sRGB, as the platforms we mirror do.
    if (space.isValid() && space != srgb) {
      // Colour transforms act on straight colour, so convert before
      // premultiplying; Qt transforms these two formats in every version.
      image.convertTo(isWide(image.format()) ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
      if (image.isNull()) return std::nullopt;
      image.convertToColorSpace(srgb);
    }
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;  // out of memory
    auto bitmap = ImageBitmap::fromPremultipliedRGBA(image.constBits(), image.width(),
                                                     image.height(), image.bytesPerLine());
    if (!bitmap) return std::nullopt;
    return DecodedImage{std::move(*bitmap), std::move(image)};
  } catch (const std::bad_alloc&) {
    // A picture too large for this machine is unreadable, not a crash.
    return std::nullopt;
  }
}

// The first image on `device`, whose format the content decides; `suffix`
// only helps formats without a recognisable signature. A misleading suffix
// must not win: Qt trusts a named format without looking at the bytes.
std::optional<DecodedImage> readFirstImage(QIODevice& device, const QByteArray& suffix = {}) {
  // Process-wide in Qt; set before every read so no other code can lower it.
  QImageReader::setAllocationLimit(ImageDecoder::allocationLimitMB);
  const qint64 start = device.pos();
  std::vector<QByteArray> formats{QByteArray()};
  if (!suffix.isEmpty()) formats.push_back(suffix);
  for (const QByteArray& format : formats) {
    if (!device.seek(start)) break;
    QImageReader reader(&device, format);
    // The stored pixels as they are: orientation tags are not applied, so the
    // trace, the preview and every export keep the file's own pixel grid.
    reader.setAutoTransform(false);
    QImage image;
    if (reader.read(&image)) return toDecoded(std::move(image));
    if (reader.error() != QImageReader::UnsupportedFormatError) break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> ImageDecoder::decodeFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // Look before opening: opening a FIFO blocks until a writer comes, and
  // reading a device may never end.
  struct stat info {};
  if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  // Non-blocking, and checked again on the open descriptor, in case the path
  // was replaced by something else in between.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  return readFirstImage(file, QFileInfo(path).suffix().toLower().toLatin1());
}

std::optional<DecodedImage> ImageDecoder::decodeData(const QByteArray& data,
                                                     const QByteArray& formatHint) {
  if (data.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  return readFirstImage(buffer, formatHint);
}

std::optional<DecodedImage> ImageDecoder::fromImage(const QImage& image) {
  return toDecoded(image);
}

QStringList ImageDecoder::readableSuffixes() {
  QStringList suffixes;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    suffixes.append(QString::fromLatin1(format).toLower());
  return suffixes;
}

QImage ImageDecoder::toQImage(RGBAImage pixels) {
  const int width = pixels.width;
  const int height = pixels.height;
  if (width <= 0 || height <= 0 ||
      pixels.pixels.size() != std::size_t(width) * std::size_t(height) * 4)
    return {};
  auto* storage = new std::vector<std::uint8_t>(std::move(pixels.pixels));
  return QImage(
      storage->data(), width, height, qsizetype(width) * 4, QImage::Format_RGBA8888_Premultiplied,
      [](void* info) { delete static_cast<std::vector<std::uint8_t>*>(info); }, storage);
}

}  // namespace sketchloom
