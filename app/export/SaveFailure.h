#pragma once

// How every road that writes a file the user asked for tells a failure: the
// system's own reason, after the name of the file it was for.

#include <string>

#include <QString>

namespace sketchloom {

// The system's text for an errno value ("No space left on device").
std::string systemReason(int error);

// "Couldn't save NAME: REASON".
QString saveFailureMessage(const QString& fileName, const QString& reason);
QString saveFailureMessage(const QString& fileName, int error);

}  // namespace sketchloom
