#pragma once

// The single file a save panel writes: one rendered export held in memory with
// its proposed file name and MIME type. The window shows its save dialog while
// the model holds one.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/FileWrapper.h"

namespace sketchloom {

struct ExportFile {
  QByteArray data;      // the complete file content
  QString filename;     // the export file name with its extension
  QString contentType;  // the format's MIME type

  // The type the document could be opened from: SVG only.
  static const QStringList& readableContentTypes();
  // Every format's type, in the order of the formats (the image set included).
  static const QStringList& writableContentTypes();

  // As the file is written: a regular file holding exactly `data`, without a
  // name of its own (the user names it in the dialog).
  FileWrapper fileWrapper() const;

  // A document read back from a file: its contents (empty for a folder), its
  // name or "image.svg" when it has none.
  static ExportFile fromFileWrapper(const FileWrapper& wrapper, const QString& contentType);

  // Writes `data` to the path the user chose, replacing it only once
  // everything is written. When that fails: "Couldn't save NAME: " and the
  // system's reason, as a folder batch says it.
  std::optional<QString> write(const QString& path) const;
};

}  // namespace sketchloom
