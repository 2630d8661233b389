/*
 * Converts between QString and std::string around the engine's ExportFormat naming rules.
 */
#include "export/ExportNames.h"

namespace sketchloom {

// The three parts are joined before sanitizing, so the rule judges the whole name.
QString exportBaseName(const QString& prefix, const QString& name, const QString& suffix) {
  return QString::fromStdString(
      ExportFormat::sanitizedBaseName((prefix + name + suffix).toStdString()));
}

QString exportFileName(const QString& baseName, ExportFormat format) {
  return QString::fromStdString(format.fileName(baseName.toStdString()));
}

}  // namespace sketchloom
