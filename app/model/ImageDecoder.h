#pragma once

// The one door through which pictures enter Sketchloom: files, pasted data and
// images the clipboard already decoded all become the same premultiplied
// 8-bit sRGB pixels before the engine sees them, so every road traces alike.

#include <cstddef>
#include <filesystem>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "sketchloom/Accuracy.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom {

// A decoded picture: the planes the engine reads and a preview of the same
// pixels (sRGB, Format_RGBA8888_Premultiplied, one point per pixel).
struct DecodedImage {
  ImageBitmap bitmap;
  QImage preview;
};

class ImageDecoder {
 public:
  // The largest decoded image we accept, in megabytes: a 32,767-pixel square
  // at four bytes per pixel fits. Qt's own default (128 MB) would turn away an
  // ordinary 6000 × 6000 photo.
  static constexpr int allocationLimitMB = 4096;

  // What tracing a picture holds at its peak per pixel, beyond the program
  // itself: the decoded picture (4 bytes, 8 for a 16-bit file), the engine's
  // four float planes (16), and the trace's work grids on top of the planes.
  // Measured as the growth of the peak address space (VmPeak) and resident
  // set over a 8 × 8 image's, on squares of 2000, 4000 and 6000 pixels scaled
  // from the large corpus images, smooth and pixel exact: 20 to 28 bytes for
  // the planes alone (the converter), 31 to 32 where the preview is kept too
  // and the accuracy is measured with its difference map (the window).
  static constexpr std::size_t planesBytesPerPixel = 28;
  static constexpr std::size_t previewBytesPerPixel = 32;

  // Gives Qt's image reading, for the whole process, the limit above. Every
  // program calls it at start-up, before anything can decode: Qt also decodes
  // on its own (a picture on the clipboard), and would do so with its default.
  static void setUpImageReading();

  // Why a decode gave no image.
  enum class Failure {
    unreadable,  // not an image file the decoder can read
    tooLarge,    // an image, but too large for the memory available
  };

  // Every decode reads the pixel size from the header first and refuses, as
  // too large and without decoding, a picture whose tracing would not fit in
  // the memory this process can still have (ProcessMemory::available()), at
  // previewBytesPerPixel, or planesBytesPerPixel where no preview is made.

  // The first image of the file at `path`, read from the file as it is
  // decoded. Links are followed; anything but a regular file (a FIFO, a
  // device, a folder) is unreadable and is never opened, so it cannot block or
  // drain the caller. Absent when unreadable or too large; `failure`, when not
  // null, tells which.
  static std::optional<DecodedImage> decodeFile(const QString& path, Failure* failure = nullptr);

  // The first image in `data`, e.g. pasted bytes. The content decides the
  // format; `formatHint` ("png", "tga") is tried when the content alone does
  // not, as a file's suffix is.
  static std::optional<DecodedImage> decodeData(const QByteArray& data,
                                                const QByteArray& formatHint = {},
                                                Failure* failure = nullptr);

  // The engine's planes alone, for callers that never draw the picture (the
  // converter, the bench): no preview is made, and the planes are filled
  // from the decoded pixels a strip at a time, without a converted copy of
  // the whole picture. The same planes as decodeFile's and decodeData's.
  static std::optional<ImageBitmap> bitmapFromFile(const QString& path, Failure* failure = nullptr);
  static std::optional<ImageBitmap> bitmapFromData(const QByteArray& data,
                                                   const QByteArray& formatHint = {},
                                                   Failure* failure = nullptr);

  // The pixel size the header of the image file at `path` gives; invalid
  // when it gives none or the path is not a regular file.
  static QSize sizeOf(const QString& path);

  // bitmapFromFile and sizeOf for a path in the file system's own bytes,
  // which need not be valid UTF-8 (a name written under another encoding):
  // a QString cannot name such a file.
  static std::optional<ImageBitmap> bitmapFromFile(const std::filesystem::path& path,
                                                   Failure* failure = nullptr);
  static QSize sizeOf(const std::filesystem::path& path);

  // An image someone else decoded (the clipboard's), taken the same way.
  static std::optional<DecodedImage> fromImage(const QImage& image, Failure* failure = nullptr);

  // The lower-case file name suffixes the decoder can read ("png", "jpg", ...).
  static QStringList readableSuffixes();

  // Engine pixels (premultiplied RGBA8, e.g. a difference map) as an image the
  // views can draw; the pixels move into the image without a copy.
  static QImage toQImage(RGBAImage pixels);
};

}  // namespace sketchloom
