#include "export/DragFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace sketchloom {

const DragFolder& DragFolder::standard() {
  static const DragFolder folder(
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
          .filePath(QStringLiteral("Sketchloom/Drag")));
  return folder;
}

QString DragFolder::newSubfolder() const {
  return QDir(path_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void DragFolder::cleanUpAtLaunch() const {
  QDir().mkpath(path_);
  QFile::setPermissions(path_,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Every running instance holds a shared lock on the folder's lock file for
  // its whole life; only an instance that gets the lock exclusively is alone
  // and may remove the files of earlier runs.
  const QByteArray lockPath = QFile::encodeName(path_ + QStringLiteral(".lock"));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    QDir dir(path_);
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      QDir(dir.filePath(entry)).removeRecursively() || QFile::remove(dir.filePath(entry));
  }
  ::flock(fd, LOCK_SH);  // kept open on purpose until the process ends
}

}  // namespace sketchloom
