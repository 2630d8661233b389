#pragma once

// The folders the user allowed Sketchloom to write into, for saving next to
// the originals. Each grant is remembered under "folderBookmarks" as a map
// from the folder's standardized path to its bookmark; the settings window
// lists them and forgets them one by one.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace sketchloom {

class FolderAccess : public QObject {
  Q_OBJECT

 public:
  using Store = QMap<QString, QByteArray>;
  // Asks the user to grant a folder; gives the chosen folder or nothing.
  using RequestAccess = std::function<std::optional<QString>(const QString& folder)>;

  static inline const QString storeKey = QStringLiteral("folderBookmarks");

  // Reads the granted folders; writes nothing.
  explicit FolderAccess(QSettings& defaults, QObject* parent = nullptr);

  // The granted folders' paths, sorted ascending by plain text.
  const QStringList& folders() const { return folders_; }

  // A granted folder that is `folder` or one of its ancestors, longest first,
  // resolved from its bookmark. A grant that no longer resolves is forgotten
  // and the next shorter one tried.
  std::optional<QString> resolvedFolder(const QString& folder);

  // Asks through `requestAccess`; a chosen folder that is `folder` or one of
  // its ancestors is granted and given back (standardized), anything else
  // grants nothing.
  std::optional<QString> askForAccess(const QString& folder);

  // Remembers a fresh bookmark under the folder's standardized path; nothing
  // when the bookmark cannot be made.
  void storeBookmark(const QString& folder);

  // Forgets a grant; the store is written even when there was none.
  void removeFolder(const QString& path);

  // Writes the whole store and refreshes `folders`.
  void save(const Store& store);

  // The prompt. Without widgets the model has none and grants nothing; the
  // window installs a folder chooser showing `promptMessage` and
  // `promptButtonTitle`, starting in the folder.
  void setRequestAccess(RequestAccess requestAccess) { requestAccess_ = std::move(requestAccess); }
  static std::optional<QString> defaultRequestAccess(const QString& folder);
  static QString promptMessage(const QString& folder);
  static QString promptButtonTitle() { return QStringLiteral("Allow"); }

  // The stored map; empty when it is missing or of the wrong shape.
  Store readStore() const;
  // The stored value read as a map; absent when it is not one.
  static std::optional<Store> decodeStore(const QVariant& value);

 signals:
  void foldersChanged();

 private:
  void refreshFolders(const Store& store);

  QSettings& defaults_;
  RequestAccess requestAccess_ = &FolderAccess::defaultRequestAccess;
  QStringList folders_;
};

}  // namespace sketchloom
