/*
 * Builds the text a user sees when a save fails, turning an errno value into the system's message
 * through std::generic_category and putting it after the file name.
 */
#include "export/SaveFailure.h"

#include <system_error>

namespace sketchloom {

std::string systemReason(int error) { return std::generic_category().message(error); }

QString saveFailureMessage(const QString& fileName, const QString& reason) {
  return QStringLiteral("Couldn't save ") + fileName + QStringLiteral(": ") + reason;
}

QString saveFailureMessage(const QString& fileName, int error) {
  return saveFailureMessage(fileName, QString::fromStdString(systemReason(error)));
}

}  // namespace sketchloom
