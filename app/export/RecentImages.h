#pragma once

// The image files opened most recently, newest first, at most ten, kept across
// runs under "recentImages" as a JSON array of {"path", "bookmark"} objects
// (the bookmark Base64-encoded) for the File menu's "Open Recent".

#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace sketchloom {

class RecentImages : public QObject {
  Q_OBJECT

 public:
  struct Entry {
    QString path;         // standardized, as it was when recorded
    QByteArray bookmark;  // read-only access to the file

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static inline const QString storeKey = QStringLiteral("recentImages");
  static constexpr qsizetype maximumCount = 10;

  // Reads the stored list as it is (no shortening, no de-duplication);
  // unreadable data gives an empty list. Writes nothing.
  explicit RecentImages(QSettings& defaults, QObject* parent = nullptr);

  const QList<Entry>& entries() const { return entries_; }
  // Stores the list (announcing it only when it differs) and saves it, even
  // when it is unchanged. "Clear Menu" assigns an empty list.
  void setEntries(QList<Entry> entries);

  // Records opened files: each moves to the front with a fresh bookmark, so
  // the last file of one call ends first; files whose bookmark cannot be made
  // are left out. Keeps the first ten and saves.
  void add(const QStringList& files);

  // The file an entry names, while it is still there. An entry whose bookmark
  // no longer resolves, or whose file is gone, is removed and saved. Takes
  // copies, since the arguments are usually one of the entries it removes.
  std::optional<QString> resolve(QString path, QByteArray bookmark);

  // The file name, followed by " — " and its folder's name when another entry
  // has the same file name.
  QString menuTitle(const QString& path) const;

  // Writes the list; a list that cannot be encoded removes the stored one.
  void save();

  // The stored form, and reading it back (absent when it does not decode).
  static QByteArray encode(const QList<Entry>& entries);
  static std::optional<QList<Entry>> decode(const QVariant& stored);

 signals:
  void entriesChanged();

 private:
  void removeEntries(const QString& path);

  QSettings& defaults_;
  QList<Entry> entries_;
};

}  // namespace sketchloom
