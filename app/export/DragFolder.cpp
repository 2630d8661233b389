#include "export/DragFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace sketchloom {

namespace {

// Opening a folder to look inside it: a link is never followed, and a FIFO or
// device named like a folder never blocks the launch.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Only the folder's own mount is cleaned: whatever is mounted inside it (a
// bind mount of a folder elsewhere included) is left as it is.
bool sameMount(int a, int b) {
  struct statx first, second;
  const unsigned mask = STATX_MNT_ID;
  if (::statx(a, "", AT_EMPTY_PATH, mask, &first) != 0 ||
      ::statx(b, "", AT_EMPTY_PATH, mask, &second) != 0)
    return false;
  if (first.stx_dev_major != second.stx_dev_major || first.stx_dev_minor != second.stx_dev_minor)
    return false;
  return !(first.stx_mask & second.stx_mask & STATX_MNT_ID) ||
         first.stx_mnt_id == second.stx_mnt_id;
}

std::vector<std::string> entryNames(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

void removeContents(int folder);

// Removes one entry of `folder`. Whatever cannot be opened as a folder
// without following a link (a file, a link to anything, a socket) is
// unlinked; a folder is emptied the same way, then removed.
void removeEntry(int folder, const std::string& name) {
  const int child = ::openat(folder, name.c_str(), folderFlags);
  if (child < 0) {
    ::unlinkat(folder, name.c_str(), 0);
    return;
  }
  if (sameMount(folder, child)) removeContents(child);
  ::close(child);
  ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

void removeContents(int folder) {
  for (const std::string& name : entryNames(folder)) removeEntry(folder, name);
}

// The folder at `path` when it is a real folder (not a link) of this user,
// opened and made private; -1 otherwise.
int openPrivateFolder(const QByteArray& path) {
  ::mkdir(path.constData(), 0700);
  const int folder = ::open(path.constData(), folderFlags);
  if (folder < 0) return -1;
  struct stat info;
  if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(folder);
    return -1;
  }
  if ((info.st_mode & 07777) != 0700) ::fchmod(folder, 0700);
  return folder;
}

// Fresh folders stand in for a folder that could not be used; their names are
// the folder's name, a hyphen and six letters or digits.
bool isStandIn(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 7 || name.compare(0, base.size() + 1, base + "-") != 0)
    return false;
  for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Stand-ins made by earlier runs, when the folder could not be used then.
void removeStandIns(const QString& name, const QString& keep) {
  const QByteArray parentPath = QFile::encodeName(QFileInfo(name).absolutePath());
  const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  const std::string base = QFile::encodeName(QFileInfo(name).fileName()).toStdString();
  const std::string kept = QFile::encodeName(QFileInfo(keep).fileName()).toStdString();
  for (const std::string& entry : entryNames(parent)) {
    if (entry == kept || !isStandIn(entry, base)) continue;
    struct stat info;
    if (::fstatat(parent, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
      removeEntry(parent, entry);
  }
  ::close(parent);
}

}  // namespace

DragFolder& DragFolder::standard() {
  static DragFolder folder(
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
          .filePath(QStringLiteral("Sketchloom/Drag")));
  return folder;
}

QString DragFolder::newSubfolder() const {
  if (path_.isEmpty()) return QString();
  return QDir(path_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void DragFolder::removeFolder(const QString& path) {
  const QFileInfo folder(path);
  const QByteArray parentPath = QFile::encodeName(folder.absolutePath());
  const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  removeEntry(parent, QFile::encodeName(folder.fileName()).toStdString());
  ::close(parent);
}

void DragFolder::cleanUpAtLaunch() {
  QDir().mkpath(QFileInfo(name_).absolutePath());
  // Every running instance holds a shared lock on the folder's lock file for
  // its whole life; only an instance that gets the lock exclusively is alone
  // and may remove the files of earlier runs. It is taken before the folder
  // is chosen, so no launch cleaning up removes a stand-in another has just
  // made; a launch that finds one cleaning up waits for it to finish. The
  // lock file stays open on purpose until the process ends.
  const QByteArray lockPath = QFile::encodeName(name_ + QStringLiteral(".lock"));
  const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool alone = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
  if (lock >= 0 && !alone) ::flock(lock, LOCK_SH);

  path_ = name_;
  int folder = openPrivateFolder(QFile::encodeName(name_));
  if (folder < 0) {
    // A link or a file where the folder belongs may point anywhere: neither
    // it nor what it points to is touched. This run's files go into a fresh
    // private folder beside it instead (mkdtemp makes it 0700); without one,
    // no drag-out file is written at all.
    QByteArray pattern = QFile::encodeName(name_ + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data())) folder = openPrivateFolder(pattern);
    if (folder < 0) {
      const int error = errno;
      path_.clear();
      qWarning(
          "Sketchloom: %s is not a private folder and none could be made beside it (%s); "
          "no drag-out files are written this time",
          qPrintable(name_), std::strerror(error));
    } else {
      path_ = QFile::decodeName(pattern);
      qWarning("Sketchloom: %s is not a private folder; drag-out files go to %s this time",
               qPrintable(name_), qPrintable(path_));
    }
  }
  if (alone) {
    if (folder >= 0 && path_ == name_) removeContents(folder);
    removeStandIns(name_, path_);
  }
  if (folder >= 0) ::close(folder);
  if (alone) ::flock(lock, LOCK_SH);
}

}  // namespace sketchloom
