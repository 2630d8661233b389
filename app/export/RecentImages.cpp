/*
 * Keeps the recent-images list in memory and mirrors every change to the settings store as JSON
 * text. add and removeEntries build a new list and pass it to setEntries, which announces only a
 * real change but always saves. Before writing, save hands keepUnreadable a test of whether the
 * stored value decodes. resolve drops an entry whose bookmark no longer leads to a file, which
 * saves the shortened list.
 */
#include "export/RecentImages.h"

#include <nlohmann/json.hpp>

#include "export/Bookmark.h"
#include "export/FilePaths.h"
#include "model/StoredValues.h"
#include "sketchloom/Options.h"

namespace sketchloom {

using nlohmann::json;

RecentImages::RecentImages(QSettings& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  entries_ = decode(defaults_.value(storeKey)).value_or(QList<Entry>());
}

QByteArray RecentImages::encode(const QList<Entry>& entries) {
  json array = json::array();
  for (const Entry& entry : entries)
    array.push_back({{"path", entry.path.toStdString()},
                     {"bookmark", entry.bookmark.toBase64().toStdString()}});
  return QByteArray::fromStdString(encodeJSONText(array));
}

// One bad element rejects the whole list: a missing or non-string path or bookmark, or a bookmark
// that is not strict Base64, gives absence rather than a shorter list.
std::optional<QList<RecentImages::Entry>> RecentImages::decode(const QVariant& stored) {
  const std::optional<QByteArray> data = storedData(stored);
  if (!data) return std::nullopt;
  try {
    const json array = parseJSON(std::string_view(data->constData(), std::size_t(data->size())));
    if (!array.is_array()) return std::nullopt;
    QList<Entry> entries;
    for (const json& element : array) {
      if (!element.is_object()) return std::nullopt;
      const auto path = element.find("path");
      const auto bookmark = element.find("bookmark");
      if (path == element.end() || !path->is_string()) return std::nullopt;
      if (bookmark == element.end() || !bookmark->is_string()) return std::nullopt;
      const auto decoded =
          QByteArray::fromBase64Encoding(QByteArray::fromStdString(bookmark->get<std::string>()),
                                         QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return std::nullopt;
      entries.append(Entry{QString::fromStdString(path->get<std::string>()), *decoded});
    }
    return entries;
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

void RecentImages::save() {
  keepUnreadable(defaults_, storeKey, [](const QVariant& v) { return decode(v).has_value(); });
  try {
    defaults_.setValue(storeKey, encode(entries_));
  } catch (const EncodingError&) {
    defaults_.remove(storeKey);
  }
}

void RecentImages::setEntries(QList<Entry> entries) {
  if (entries != entries_) {
    entries_ = std::move(entries);
    emit entriesChanged();
  }
  // Saving even when nothing changed lets stored data that did not decode be set aside and
  // replaced by the current list.
  save();
}

void RecentImages::add(const QStringList& files) {
  QList<Entry> entries = entries_;
  for (const QString& file : files) {
    const QString path = standardizedPath(file);
    const std::optional<QByteArray> data = bookmark::make(path);
    if (!data) continue;
    // Dropping any earlier entry for the same path before prepending keeps paths unique; adding A
    // then B in one call gives a list that starts B, A.
    entries.removeIf([&](const Entry& entry) { return entry.path == path; });
    entries.prepend(Entry{path, *data});
  }
  // Trimming happens once, after every new file is in front, so the oldest entries at the end are
  // the ones cut.
  if (entries.size() > maximumCount) entries.resize(maximumCount);
  setEntries(std::move(entries));
}

void RecentImages::removeEntries(const QString& path) {
  QList<Entry> entries = entries_;
  entries.removeIf([&](const Entry& entry) { return entry.path == path; });
  setEntries(std::move(entries));
}

std::optional<QString> RecentImages::resolve(QString path, QByteArray bookmark) {
  // A path bookmark is never stale, so there is nothing to renew.
  const std::optional<QString> resolved = bookmark::resolveFile(bookmark);
  if (!resolved) {
    removeEntries(path);
    return std::nullopt;
  }
  return resolved;
}

QString RecentImages::menuTitle(const QString& path) const {
  const QString name = lastPathComponent(path);
  qsizetype sameName = 0;
  for (const Entry& entry : entries_)
    if (lastPathComponent(entry.path) == name) ++sameName;
  // The count covers every entry, including this path's own entry when it is listed. With two
  // entries named logo.png, the one in folder icons shows as "logo.png — icons"; a name found once
  // stays bare.
  if (sameName < 2) return name;
  return name + QStringLiteral(" \u2014 ") + lastPathComponent(deletingLastPathComponent(path));
}

}  // namespace sketchloom
