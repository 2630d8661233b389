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
#include <QImageReader>

#include "model/ProcessMemory.h"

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

// The picture as premultiplied sRGB RGBA8, a strip of rows at a time. An
// image tagged with another colour space is converted to straight colour,
// transformed to sRGB, then premultiplied; an untagged one is taken as sRGB,
// as the platforms we mirror do.
class SRGBStrips {
 public:
  explicit SRGBStrips(const QImage& image)
      : image_(image),
        space_(image.colorSpace()),
        transform_(space_.isValid() && space_ != srgb_),
        rows_(int(std::clamp<qsizetype>(stripPixels / image_.width(), 1, image_.height()))) {}

  // Rows in every strip but maybe the last; the image's height when one
  // strip covers it.
  int rows() const { return rows_; }

  // The converted strip of rows top ..< top + rows() (fewer at the bottom);
  // when one strip covers the picture, the whole of it. Null where memory is
  // short. Qt converts some formats in place differently from into a new
  // image, so the picture is never handed over for an in-place conversion.
  QImage strip(int top) const {
    if (rows_ >= image_.height()) return convert(image_);
    const int count = std::min(rows_, image_.height() - top);
    QImage piece(image_.constScanLine(top), image_.width(), count, image_.bytesPerLine(),
                 image_.format());
    piece.setColorTable(image_.colorTable());
    piece.setColorSpace(space_);
    return convert(std::move(piece));
  }

  // The colour space of the converted pixels.
  QColorSpace space() const { return transform_ ? srgb_ : space_; }

 private:
  QImage convert(QImage piece) const {
    if (transform_) {
      // Colour transforms act on straight colour, so convert before
      // premultiplying; Qt transforms these two formats in every version.
      piece.convertTo(isWide(piece.format()) ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
      if (piece.isNull()) return piece;
      piece.convertToColorSpace(srgb_);
    }
    // Qt gives a null image where the memory for the converted one is not
    // there.
    piece.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return piece;
  }

  const QImage& image_;
  const QColorSpace srgb_{QColorSpace::SRgb};
  const QColorSpace space_;
  const bool transform_;
  const int rows_;
};

// The picture as one premultiplied sRGB RGBA8 image, the preview. Null where
// memory is short.
QImage premultipliedSRGB(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  const SRGBStrips strips(image);
  if (strips.rows() >= height) return strips.strip(0);
  QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
  if (result.isNull()) return {};
  result.setColorSpace(strips.space());
  for (int top = 0; top < height; top += strips.rows()) {
    const QImage strip = strips.strip(top);
    if (strip.isNull()) return {};
    for (int row = 0; row < strip.height(); ++row)
      std::memcpy(result.scanLine(top + row), strip.constScanLine(row), std::size_t(width) * 4);
  }
  return result;
}

// The engine's planes straight from the converted strips, without a
// converted copy of the whole picture. Absent, with `tooLarge` set, where
// memory is short.
std::optional<ImageBitmap> planesOf(const QImage& image, bool& tooLarge) {
  const int width = image.width();
  const int height = image.height();
  const SRGBStrips strips(image);
  QImage held;  // the strip the rows are read from
  int heldTop = 0;
  tooLarge = false;
  return ImageBitmap::fromPremultipliedRows(width, height, [&](int y) -> const std::uint8_t* {
    // Rows come in order, so a row past the held strip starts the next.
    if (held.isNull() || y >= heldTop + held.height()) {
      held = QImage();  // its memory goes before the next strip's
      held = strips.strip(y);
      heldTop = y;
      if (held.isNull()) {
        tooLarge = true;
        return nullptr;
      }
    }
    return held.constScanLine(y - heldTop);
  });
}

// The decoded picture in the engine's planes and, when asked for, as the
// preview.
std::optional<DecodedImage> toDecoded(QImage decoded, bool withPreview,
                                      ImageDecoder::Failure* failure) {
  using Failure = ImageDecoder::Failure;
  if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0)
    return failed(failure, Failure::unreadable);
  try {
    if (!withPreview) {
      bool tooLarge = false;
      auto bitmap = planesOf(decoded, tooLarge);
      if (!bitmap) return failed(failure, tooLarge ? Failure::tooLarge : Failure::unreadable);
      return DecodedImage{std::move(*bitmap), QImage()};
    }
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

// Whether tracing a picture of `size` would need more memory than this
// process can still have.
bool exceedsMemory(const QSize& size, bool withPreview) {
  if (!size.isValid() || size.isEmpty()) return false;
  const double bytes =
      double(size.width()) * double(size.height()) *
      double(withPreview ? ImageDecoder::previewBytesPerPixel : ImageDecoder::planesBytesPerPixel);
  return bytes > double(ProcessMemory::available());
}

// The format the first bytes on `device` announce, for the formats whose
// reader is built into Qt; empty for any other. Named, the format spares Qt
// asking every image plug-in whether it reads the bytes, which loads them
// all.
QByteArray builtinFormatOf(QIODevice& device) {
  static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
  return device.peek(png.size()) == png ? QByteArrayLiteral("png") : QByteArray();
}

// The first image on `device`, whose format the content decides; `suffix`
// only helps formats without a recognisable signature. A misleading suffix
// must not win: Qt trusts a named format without looking at the bytes.
std::optional<DecodedImage> readFirstImage(QIODevice& device, const QByteArray& suffix,
                                           bool withPreview, ImageDecoder::Failure* failure) {
  // A program that forgot to set the limit at start-up still decodes large
  // images. Only a differing value is written: Qt's limit is a plain global.
  if (QImageReader::allocationLimit() != ImageDecoder::allocationLimitMB)
    ImageDecoder::setUpImageReading();
  const qint64 start = device.pos();
  const QByteArray builtin = builtinFormatOf(device);
  std::vector<QByteArray> formats{builtin};
  if (!suffix.isEmpty()) formats.push_back(suffix);
  for (const QByteArray& format : formats) {
    if (!device.seek(start)) break;
    QImageReader reader(&device, format);
    // A format the content announced is read by Qt's own reader for it, with
    // no plug-in asked first.
    if (!builtin.isEmpty() && format == builtin) reader.setAutoDetectImageFormat(false);
    // The stored pixels as they are: orientation tags are not applied, so the
    // trace, the preview and every export keep the file's own pixel grid.
    reader.setAutoTransform(false);
    // The size from the header, asked before reading: a failed read leaves
    // nothing to ask, and a picture too large for the memory left is turned
    // away before its pixels take any: decoded, a 1 MB file can claim
    // gigabytes, and where the machine rather than a limit runs out, the
    // kernel ends the program instead of failing an allocation.
    const QSize size = reader.size();
    if (exceedsMemory(size, withPreview)) return failed(failure, ImageDecoder::Failure::tooLarge);
    QImage image;
    try {
      if (reader.read(&image)) return toDecoded(std::move(image), withPreview, failure);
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

namespace {

// Opens the regular file at `native` (the file system's bytes) for reading,
// or gives no file.
std::unique_ptr<QFile> openRegularFile(const QByteArray& native) {
  // Look before opening: opening a FIFO blocks until a writer comes, and
  // reading a device may never end.
  struct stat info {};
  if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  // Non-blocking, and checked again on the open descriptor, in case the path
  // was replaced by something else in between.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return nullptr;
  }
  return file;
}

// The lower-case suffix of the file name at `native`: what follows the last
// dot that does not start the name.
QByteArray suffixOf(const QByteArray& native) {
  const QByteArray name = native.mid(native.lastIndexOf('/') + 1);
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.mid(dot + 1).toLower() : QByteArray();
}

std::optional<DecodedImage> decodeFileAs(const QByteArray& native, bool withPreview,
                                         ImageDecoder::Failure* failure) {
  const std::unique_ptr<QFile> file = openRegularFile(native);
  if (!file) return failed(failure, ImageDecoder::Failure::unreadable);
  return readFirstImage(*file, suffixOf(native), withPreview, failure);
}

QByteArray nativeOf(const std::filesystem::path& path) {
  return QByteArray(path.c_str(), qsizetype(path.native().size()));
}

std::optional<DecodedImage> decodeDataAs(const QByteArray& data, const QByteArray& formatHint,
                                         bool withPreview, ImageDecoder::Failure* failure) {
  if (data.isEmpty()) return failed(failure, ImageDecoder::Failure::unreadable);
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return failed(failure, ImageDecoder::Failure::unreadable);
  return readFirstImage(buffer, formatHint, withPreview, failure);
}

std::optional<ImageBitmap> bitmapOf(std::optional<DecodedImage> decoded) {
  if (!decoded) return std::nullopt;
  return std::move(decoded->bitmap);
}

}  // namespace

std::optional<DecodedImage> ImageDecoder::decodeFile(const QString& path, Failure* failure) {
  return decodeFileAs(QFile::encodeName(path), true, failure);
}

std::optional<ImageBitmap> ImageDecoder::bitmapFromFile(const QString& path, Failure* failure) {
  return bitmapOf(decodeFileAs(QFile::encodeName(path), false, failure));
}

std::optional<ImageBitmap> ImageDecoder::bitmapFromFile(const std::filesystem::path& path,
                                                        Failure* failure) {
  return bitmapOf(decodeFileAs(nativeOf(path), false, failure));
}

QSize ImageDecoder::sizeOf(const QString& path) {
  return sizeOf(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

QSize ImageDecoder::sizeOf(const std::filesystem::path& path) {
  const std::unique_ptr<QFile> file = openRegularFile(nativeOf(path));
  if (!file) return {};
  const QByteArray head = file->peek(24);
  // A PNG gives its size in the header chunk that must come first.
  if (builtinFormatOf(*file) == "png" && head.size() == 24 && head.mid(12, 4) == "IHDR") {
    const auto number = [&](int at) {
      return (std::uint32_t(std::uint8_t(head[at])) << 24) |
             (std::uint32_t(std::uint8_t(head[at + 1])) << 16) |
             (std::uint32_t(std::uint8_t(head[at + 2])) << 8) | std::uint8_t(head[at + 3]);
    };
    const std::uint32_t width = number(16), height = number(20);
    if (width > 0 && height > 0 && width <= 0x7fffffff && height <= 0x7fffffff)
      return QSize(int(width), int(height));
    return {};
  }
  return QImageReader(file.get()).size();
}

std::optional<DecodedImage> ImageDecoder::decodeData(const QByteArray& data,
                                                     const QByteArray& formatHint,
                                                     Failure* failure) {
  return decodeDataAs(data, formatHint, true, failure);
}

std::optional<ImageBitmap> ImageDecoder::bitmapFromData(const QByteArray& data,
                                                        const QByteArray& formatHint,
                                                        Failure* failure) {
  return bitmapOf(decodeDataAs(data, formatHint, false, failure));
}

std::optional<DecodedImage> ImageDecoder::fromImage(const QImage& image, Failure* failure) {
  if (exceedsMemory(image.size(), true)) return failed(failure, Failure::tooLarge);
  return toDecoded(image, true, failure);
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
