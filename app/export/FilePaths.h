#pragma once

// Files are told apart by the text of their standardized path: open images
// against added files, recent entries and folder grants.

#include <QString>

namespace sketchloom {

// Absolute (relative paths against the working folder), "." and ".."
// resolved, no repeated or trailing "/" except the root "/". Links are not
// followed: the path is compared as the user named it.
QString standardizedPath(const QString& path);

// The last component of a path ("logo.png" of "/a/logo.png"; "/" of "/").
QString lastPathComponent(const QString& path);

// The path without its last component ("/a" of "/a/logo.png"; "/" of "/a").
QString deletingLastPathComponent(const QString& path);

// True when `folder` is `path` itself or one of its ancestors, by text: a
// grant for /p/ab does not cover /p/abc.
bool pathIsCoveredBy(const QString& path, const QString& folder);

}  // namespace sketchloom
