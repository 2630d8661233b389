#pragma once

// The rows of every default-format choice: the File menu's "Default Export
// Format" and the settings window's "Default format".

#include <vector>

#include <QString>

#include "sketchloom/ExportFormat.h"

namespace sketchloom {

struct ExportFormatOption {
  QString title;  // the display name, shown as it is
  ExportFormat format;
};

inline ExportFormatOption exportFormatOption(ExportFormat format) {
  return {QString::fromUtf8(format.displayName()), format};
}

// One row per format, in menu order.
inline std::vector<ExportFormatOption> exportFormatOptions() {
  std::vector<ExportFormatOption> options;
  for (ExportFormat format : ExportFormat::allCases) options.push_back(exportFormatOption(format));
  return options;
}

}  // namespace sketchloom
