#pragma once

// How every road out of the application names its output: the user's prefix,
// the image's name and the user's suffix, joined without separators and made
// safe as a file name by the engine's one rule.

#include <QString>

#include "sketchloom/ExportFormat.h"

namespace sketchloom {

// The export base name: never empty, never a path.
QString exportBaseName(const QString& prefix, const QString& name, const QString& suffix);

// The file name of a base name in a format; the SwiftUI and React formats
// name the file after the type name derived from it.
QString exportFileName(const QString& baseName, ExportFormat format);

}  // namespace sketchloom
