/*
 * Pure text work on '/' paths; only standardizedPath reads the working folder, and none follows
 * links.
 */
#include "export/FilePaths.h"

#include <QDir>

namespace sketchloom {

QString standardizedPath(const QString& path) {
  QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
  // Any leading "/.." left after cleaning is stripped: "/../../a" becomes "/a", and "/.." becomes
  // "/".
  QString clean = QDir::cleanPath(absolute);
  // The root's parent is the root itself.
  while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
    clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
  return clean;
}

QString lastPathComponent(const QString& path) {
  // Trimming keeps one character, so "/" would otherwise give an empty name.
  if (path == QLatin1String("/")) return path;
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString deletingLastPathComponent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  // No slash gives an empty string; a slash only at index 0, as in "/a", gives the root.
  if (slash < 0) return QString();
  if (slash == 0) return QStringLiteral("/");
  return trimmed.left(slash);
}

bool pathIsCoveredBy(const QString& path, const QString& folder) {
  // The appended slash stops "/p/ab" from covering "/p/abc".
  if (path == folder) return true;
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return path.startsWith(prefix);
}

}  // namespace sketchloom
