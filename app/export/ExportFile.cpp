#include "export/ExportFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <QFile>
#include <QFileInfo>

#include "export/FileWriting.h"
#include "export/SaveFailure.h"

namespace sketchloom {

namespace {

// Where the bytes go: the file a link at the chosen path points to, as a
// save replaces the file and keeps the link.
std::string targetOf(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  ::free(resolved);
  return target;
}

// Writes `data` in full under a hidden name beside the target, then moves it
// over the target, so the target is either the old file or the whole new one.
// Returns 0 or the errno value of the first call that failed; nothing of the
// attempt is left behind.
int writeReplacing(const std::string& path, const QByteArray& data) {
  const std::string target = targetOf(path);
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::filesystem::path temporary;
  int fd = -1;
  while (fd < 0) {
    temporary = fileWriting::temporaryPath(folder);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  // A replaced file keeps its permissions.
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd, existing.st_mode & 07777);
  int error = fileWriting::writeAndSync(fd, data.constData(), std::size_t(data.size()));
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

QString text(std::string_view view) {
  return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

}  // namespace

const QStringList& ExportFile::readableContentTypes() {
  static const QStringList types{text(ExportFormat(ExportFormat::svg).contentType())};
  return types;
}

const QStringList& ExportFile::writableContentTypes() {
  static const QStringList types = [] {
    QStringList list;
    for (ExportFormat format : ExportFormat::allCases) list.append(text(format.contentType()));
    return list;
  }();
  return types;
}

FileWrapper ExportFile::fileWrapper() const {
  return FileWrapper::regularFile(Bytes(data.begin(), data.end()));
}

ExportFile ExportFile::fromFileWrapper(const FileWrapper& wrapper, const QString& contentType) {
  ExportFile file;
  if (wrapper.isRegularFile())
    file.data = QByteArray(reinterpret_cast<const char*>(wrapper.contents.data()),
                           qsizetype(wrapper.contents.size()));
  file.filename = wrapper.preferredFilename ? QString::fromStdString(*wrapper.preferredFilename)
                                            : QStringLiteral("image.svg");
  file.contentType = contentType;
  return file;
}

std::optional<QString> ExportFile::write(const QString& path) const {
  if (const int error = writeReplacing(QFile::encodeName(path).toStdString(), data))
    return saveFailureMessage(QFileInfo(path).fileName(), error);
  return std::nullopt;
}

}  // namespace sketchloom
