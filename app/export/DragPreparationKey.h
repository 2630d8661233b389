#pragma once

#include <cstdint>

#include <QMetaType>
#include <QString>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/Options.h"

namespace sketchloom {

// What one drag-out file holds: when any part moves on (a new trace, edited
// layers, other output options, another default format, another prefix or
// suffix), a prepared file is stale.
struct DragPreparationKey {
  std::int64_t revision = 0;  // the image's output revision
  OutputOptions options;      // of the image's effective settings
  ExportFormat format = ExportFormat::svg;
  QString filename;  // the export file name

  friend bool operator==(const DragPreparationKey&, const DragPreparationKey&) = default;
};

// The file prepared for an image, kept on the image.
struct PreparedDrag {
  DragPreparationKey key;
  QString path;
  // Offered to a drag: from then on the file belongs to the drop target and
  // stays until the next launch.
  bool handedOut = false;

  // Qt 6 registers this with the meta type, so QVariants holding equal
  // prepared drags compare equal and storing an equal one tells no observer.
  friend bool operator==(const PreparedDrag&, const PreparedDrag&) = default;
};

}  // namespace sketchloom

Q_DECLARE_METATYPE(sketchloom::PreparedDrag)
