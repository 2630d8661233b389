#pragma once

// What stands in for a security-scoped bookmark without a sandbox: the
// remembered absolute path, as UTF-8 bytes. It can be made only for something
// that exists and resolves while it still exists.

#include <optional>

#include <QByteArray>
#include <QString>

namespace sketchloom::bookmark {

// Absent when nothing exists at the path.
std::optional<QByteArray> make(const QString& path);

// The remembered path, when the data holds an absolute path and a file (any
// kind) exists there.
std::optional<QString> resolveFile(const QByteArray& data);

// The remembered path, when the data holds an absolute path of an existing
// folder.
std::optional<QString> resolveFolder(const QByteArray& data);

}  // namespace sketchloom::bookmark
