#include "model/ImageDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// Sets `failure` (when asked for) and gives no image.
std::optional<DecodedImage> failed(ImageDecoder::Failure* failure, ImageDecoder::Failure why) {
  if (failure) *failure = why;
  return std::nullopt;
}

// Qt converts an image of 2 × 65,536 pixels or more on its global thread
// pool and waits for the pieces; where a pool thread cannot start because the
// address space is used up, it waits for good. Strips below that size are
// converted on the calling thread.
constexpr qsizetype stripPixels = 2 * 65536 - 1;

// The picture as premultiplied sRGB RGBA8: an image tagged with another
// colour space is converted to straight colour, transformed to sRGB, then
// premultiplied; an untagged one is taken as sRGB, as the platforms we mirror
// do. Null where memory is short.
QImage premultipliedSRGB(const QImage& image) {
  const QColorSpace srgb(QColorSpace::SRgb);
  const QColorSpace space = image.colorSpace();
  const bool transform = space.isValid() && space != srgb;
  const auto convert = [&](QImage piece) {
    if (transform) {
      // Colour transforms act on straight colour, so convert before
      // premultiplying; Qt transforms these two formats in every version.
      piece.convertTo(isWide(piece.format()) ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
      if (piece.isNull()) return piece;
      piece.convertToColorSpace(srgb);
    }
    // Qt gives a null image where the memory for the converted one is not
    // there.
    piece.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return piece;
  };
  const int width = image.width();
  const int height = image.height();
  const int rows = int(std::clamp<qsizetype>(stripPixels / width, 1, height));
  if (rows >= height) return convert(image);

  QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
  if (result.isNull()) return {};
  result.setColorSpace(transform ? srgb : space);
  for (int top = 0; top < height; top += rows) {
    const int count = std::min(rows, height - top);
    QImage strip(image.constScanLine(top), width, count, image.bytesPerLine(), image.format());
    strip.setColorTable(image.colorTable());
    strip.setColorSpace(space);
    strip = convert(std::move(strip));
    if (strip.isNull()) return {};
    for (int row = 0; row < count; ++row)
      std::memcpy(result.scanLine(top + row), strip.constScanLine(row), std::size_t(width) * 4);
  }
  return result;
}

std::optional<DecodedImage> toDecoded(QImage decoded, ImageDecoder::Failure* failure) {
  using Failure = ImageDecoder::Failure;
  if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0)
    return failed(failure, Failure::unreadable);
  try {
    QImage image = premultipliedSRGB(decoded);
    decoded = QImage();  // its memory goes before the planes take theirs
    if (image.isNull()) return failed(failure, Failure::tooLarge);
    auto bitmap = ImageBitmap::fromPremultipliedRGBA(image.constBits(), image.width(),
                                                     image.height(), image.bytesPerLine());
    if (!bitmap) return failed(failure, Failure::unreadable);
    return DecodedImage{std::move(*bitmap), std::move(image)};
  } catch (const std::bad_alloc&) {
    // A picture too large for this machine is a failure to report, not a
    // crash.
    return failed(failure, Failure::tooLarge);
  }
}

// Whether an image the reader could not read was refused for its size, as
// its header gives it: Qt's allocation limit turned it away, or not even its
// pixels find memory.
bool refusedForSize(const QSize& size) {
  if (!size.isValid() || size.isEmpty()) return false;
  const double megabytes = double(size.width()) * double(size.height()) * 4 / (1024.0 * 1024.0);
  if (megabytes > ImageDecoder::allocationLimitMB) return true;
  // Allocated but never touched, so it costs no more than the asking.
  return QImage(size, QImage::Format_ARGB32).isNull();
}

// The first image on `device`, whose format the content decides; `suffix`
// only helps formats without a recognisable signature. A misleading suffix
// must not win: Qt trusts a named format without looking at the bytes.
std::optional<DecodedImage> readFirstImage(QIODevice& device, const QByteArray& suffix,
                                           ImageDecoder::Failure* failure) {
  // A program that forgot to set the limit at start-up still decodes large
  // images. Only a differing value is written: Qt's limit is a plain global.
  if (QImageReader::allocationLimit() != ImageDecoder::allocationLimitMB)
    ImageDecoder::setUpImageReading();
  const qint64 start = device.pos();
  std::vector<QByteArray> formats{QByteArray()};
  if (!suffix.isEmpty()) formats.push_back(suffix);
  for (const QByteArray& format : formats) {
    if (!device.seek(start)) break;
    QImageReader reader(&device, format);
    // The stored pixels as they are: orientation tags are not applied, so the
    // trace, the preview and every export keep the file's own pixel grid.
    reader.setAutoTransform(false);
    // The size from the header, asked before reading: a failed read leaves
    // nothing to ask.
    const QSize size = reader.size();
    QImage image;
    try {
      if (reader.read(&image)) return toDecoded(std::move(image), failure);
    } catch (const std::bad_alloc&) {
      return failed(failure, ImageDecoder::Failure::tooLarge);
    }
    if (reader.error() != QImageReader::UnsupportedFormatError)
      return failed(failure, refusedForSize(size) ? ImageDecoder::Failure::tooLarge
                                                  : ImageDecoder::Failure::unreadable);
  }
  return failed(failure, ImageDecoder::Failure::unreadable);
}

}  // namespace

void ImageDecoder::setUpImageReading() { QImageReader::setAllocationLimit(allocationLimitMB); }

std::optional<DecodedImage> ImageDecoder::decodeFile(const QString& path, Failure* failure) {
  const QByteArray native = QFile::encodeName(path);
  // Look before opening: opening a FIFO blocks until a writer comes, and
  // reading a device may never end.
  struct stat info {};
  if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return failed(failure, Failure::unreadable);
  // Non-blocking, and checked again on the open descriptor, in case the path
  // was replaced by something else in between.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failed(failure, Failure::unreadable);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(failure, Failure::unreadable);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(failure, Failure::unreadable);
  }
  return readFirstImage(file, QFileInfo(path).suffix().toLower().toLatin1(), failure);
}

std::optional<DecodedImage> ImageDecoder::decodeData(const QByteArray& data,
                                                     const QByteArray& formatHint,
                                                     Failure* failure) {
  if (data.isEmpty()) return failed(failure, Failure::unreadable);
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return failed(failure, Failure::unreadable);
  return readFirstImage(buffer, formatHint, failure);
}

std::optional<DecodedImage> ImageDecoder::fromImage(const QImage& image, Failure* failure) {
  return toDecoded(image, failure);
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
