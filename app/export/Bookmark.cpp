/*
 * Turns a path into remembered UTF-8 bytes and back: make stores the standardized path only when
 * something exists there, and each resolver accepts only an absolute path that re-encodes to the
 * same bytes, then checks the file system again.
 */
#include "export/Bookmark.h"

#include <QFileInfo>

#include "export/FilePaths.h"

namespace sketchloom::bookmark {

namespace {

std::optional<QString> rememberedPath(const QByteArray& data) {
  if (data.isEmpty() || data.contains('\0')) return std::nullopt;
  const QString path = QString::fromUtf8(data);
  // Invalid UTF-8 decodes with replacement characters and so fails the byte comparison.
  if (!path.startsWith(QLatin1Char('/')) || path.toUtf8() != data) return std::nullopt;
  return path;
}

}  // namespace

std::optional<QByteArray> make(const QString& path) {
  const QString standardized = standardizedPath(path);
  if (!QFileInfo::exists(standardized)) return std::nullopt;
  return standardized.toUtf8();
}

std::optional<QString> resolveFile(const QByteArray& data) {
  auto path = rememberedPath(data);
  if (!path || !QFileInfo::exists(*path)) return std::nullopt;
  return path;
}

std::optional<QString> resolveFolder(const QByteArray& data) {
  auto path = rememberedPath(data);
  if (!path || !QFileInfo(*path).isDir()) return std::nullopt;
  return path;
}

}  // namespace sketchloom::bookmark
