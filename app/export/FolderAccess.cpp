/*
 * Keeps folder grants as bookmark data keyed by standardized folder path under one settings key,
 * with the sorted keys mirrored in folders_. Each change rereads the store, edits it and goes
 * through save, which writes it and refreshes the mirror. Lookups try the deepest covering grant
 * and drop grants that no longer resolve.
 */
#include "export/FolderAccess.h"

#include <algorithm>

#include "export/Bookmark.h"
#include "export/FilePaths.h"
#include "model/StoredValues.h"

namespace sketchloom {

namespace {

// Plain text order by Unicode scalars, no case folding. QMap's keys come in
// UTF-16 order, which differs for characters beyond U+FFFF.
QStringList sortedFolders(const FolderAccess::Store& store) {
  QStringList folders = store.keys();
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  return folders;
}

}  // namespace

FolderAccess::FolderAccess(QSettings& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), folders_(sortedFolders(readStore())) {}

std::optional<FolderAccess::Store> FolderAccess::decodeStore(const QVariant& value) {
  // A value that is not a map, or that holds a single entry that is not a byte array, rejects the
  // whole store rather than keeping part of it.
  if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
  Store store;
  const QVariantMap map = value.toMap();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it.value().metaType().id() != QMetaType::QByteArray) return std::nullopt;
    store.insert(it.key(), it.value().toByteArray());
  }
  return store;
}

FolderAccess::Store FolderAccess::readStore() const {
  // An unreadable stored value reads as no grants.
  return decodeStore(defaults_.value(storeKey)).value_or(Store());
}

void FolderAccess::save(const Store& store) {
  keepUnreadable(defaults_, storeKey, [](const QVariant& v) { return decodeStore(v).has_value(); });
  QVariantMap map;
  for (auto it = store.begin(); it != store.end(); ++it) map.insert(it.key(), it.value());
  defaults_.setValue(storeKey, map);
  refreshFolders(store);
}

void FolderAccess::refreshFolders(const Store& store) {
  QStringList folders = sortedFolders(store);
  // An unchanged key list emits nothing, so saving the same grants is silent to observers.
  if (folders == folders_) return;
  folders_ = std::move(folders);
  emit foldersChanged();
}

std::optional<QString> FolderAccess::resolvedFolder(const QString& folder) {
  const QString path = standardizedPath(folder);
  QStringList candidates;
  for (const QString& key : readStore().keys())
    if (pathIsCoveredBy(path, key)) candidates.append(key);
  // Longest path first: the deepest covering grant is tried before its ancestors.
  std::sort(candidates.begin(), candidates.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& candidate : candidates) {
    // The store is reread on each turn because a failed candidate's removal saves a changed store.
    const Store store = readStore();
    if (auto it = store.find(candidate); it != store.end())
      if (auto resolved = bookmark::resolveFolder(it.value())) return resolved;
    // Reached when the candidate is gone or its bookmark no longer resolves; the grant is dropped
    // and the next, shallower one is tried.
    Store remaining = readStore();
    remaining.remove(candidate);
    save(remaining);
  }
  return std::nullopt;
}

std::optional<QString> FolderAccess::askForAccess(const QString& folder) {
  if (!requestAccess_) return std::nullopt;
  const std::optional<QString> chosen = requestAccess_(folder);
  if (!chosen) return std::nullopt;
  const QString granted = standardizedPath(*chosen);
  // A choice that does not contain the requested folder, such as a sibling, grants nothing and
  // stores nothing.
  if (!pathIsCoveredBy(standardizedPath(folder), granted)) return std::nullopt;
  storeBookmark(granted);
  return granted;
}

void FolderAccess::storeBookmark(const QString& folder) {
  const std::optional<QByteArray> data = bookmark::make(folder);
  // When no bookmark can be made, the store is left untouched.
  if (!data) return;
  Store store = readStore();
  store.insert(standardizedPath(folder), *data);
  save(store);
}

void FolderAccess::removeFolder(const QString& path) {
  Store store = readStore();
  store.remove(path);
  save(store);
}

// This default refuses every request.
std::optional<QString> FolderAccess::defaultRequestAccess(const QString&) { return std::nullopt; }

QString FolderAccess::promptMessage(const QString& folder) {
  return QStringLiteral("To save next to the originals, allow Sketchloom to write in \u201C") +
         lastPathComponent(standardizedPath(folder)) +
         QStringLiteral("\u201D. You can remove this later in Settings.");
}

}  // namespace sketchloom
