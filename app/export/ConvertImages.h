#pragma once

// Converting image files without the window: each input is decoded from its
// bytes, traced, framed and rendered in one format, in memory, with the saved
// settings or a preset. Nothing here writes a file.

#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/FileWrapper.h"
#include "sketchloom/Options.h"

namespace sketchloom {

struct ConvertedFile {
  Bytes data;
  std::string fileName;
  std::string contentType;
};

class ConvertImages {
 public:
  // The formats a conversion offers: every format but the image set, which is
  // a folder rather than a file.
  static bool offers(ExportFormat format) { return !format.isDirectory(); }

  // An input's name: its file name without the last extension
  // ("photo.final.png" gives "photo.final"), "Image" when that is empty.
  static QString inputName(const QString& fileName);

  // "“NAME” isn't an image Sketchloom can read."
  static QString unreadableMessage(const QString& name);

  // One input, from its name and bytes; absent when the bytes are not an image
  // the decoder can read. `formatHint` is the file's suffix, tried when the
  // content alone does not tell the format.
  static std::optional<ConvertedFile> convert(const QString& name, const QByteArray& bytes,
                                              const QByteArray& formatHint, ExportFormat format,
                                              const ConversionSettings& settings,
                                              const QString& prefix, const QString& suffix);
};

}  // namespace sketchloom
