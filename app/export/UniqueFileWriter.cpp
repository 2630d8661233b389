#include "export/UniqueFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace sketchloom {

namespace fs = std::filesystem;

namespace {

std::string describe(int error) { return std::generic_category().message(error); }

bool isTaken(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool writeAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

// Creates the regular file `path`, which must not exist yet, and writes
// `bytes` into it. Returns 0 or an errno value; EEXIST when the name was
// taken, in which case nothing was touched. A file it created but could not
// fill is removed again.
int writeNewFile(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = writeAll(fd, bytes) ? 0 : errno;
  if (::fsync(fd) != 0 && error == 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

// Writes a wrapper's content at `path`, which must not exist yet. Returns 0
// or an errno value.
int writeTree(const fs::path& path, const FileWrapper& wrapper) {
  if (wrapper.isDirectory()) {
    if (::mkdir(path.c_str(), 0777) != 0) return errno;
    for (const FileWrapper& child : wrapper.children) {
      if (!child.preferredFilename || child.preferredFilename->empty() ||
          child.preferredFilename->find('/') != std::string::npos)
        return EINVAL;
      if (int error = writeTree(path / *child.preferredFilename, child)) return error;
    }
    return 0;
  }
  return writeNewFile(path, wrapper.contents);
}

// A hidden name in the folder for the output while it is being written.
fs::path temporaryPath(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    fs::path candidate = folder / (".sketchloom-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter.fetch_add(1)) + ".tmp");
    if (!isTaken(candidate)) return candidate;
  }
}

int systemRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int systemLink(const char* from, const char* to) { return ::link(from, to); }

// The answers of a file system that does not offer a call at all, rather than
// refusing it for this name.
bool isUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EPERM || error == EXDEV || error == EMLINK;
}

// moveWithoutReplacing's answer when the file system offers no move that
// refuses to replace a file.
constexpr int noSafeMove = -1;

// Moves `from` to `to` unless something is at `to`. Returns 0, an errno, or
// noSafeMove.
int moveWithoutReplacing(const fs::path& from, const fs::path& to, bool isDirectory) {
  const UniqueFileWriter::MoveCalls& calls = UniqueFileWriter::moveCalls();
  if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  // File systems without RENAME_NOREPLACE: a hard link refuses an existing
  // name just the same; folders cannot be linked, so they fall back to a check.
  if (!isDirectory) {
    if (calls.link(from.c_str(), to.c_str()) != 0) return isUnsupported(errno) ? noSafeMove : errno;
    ::unlink(from.c_str());
    return 0;
  }
  if (isTaken(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Without any move that refuses to replace, a file is created under its
// final name with O_EXCL, which no file system lets replace anything, and
// written in place; a failed write takes the file away again.
UniqueFileWriter::Outcome writeInPlace(const fs::path& folder, const std::string& fileName,
                                       const Bytes& bytes) {
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / UniqueFileWriter::numberedName(fileName, n);
    if (isTaken(candidate)) continue;
    const int error = writeNewFile(candidate, bytes);
    if (error == 0) return {candidate, {}};
    if (error != EEXIST) return {std::nullopt, describe(error)};
  }
}

}  // namespace

std::string UniqueFileWriter::numberedName(const std::string& fileName, int n) {
  if (n < 2) return fileName;
  const std::size_t dot = fileName.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
  return stem + " " + std::to_string(n) + extension;
}

fs::path UniqueFileWriter::uniquePath(const fs::path& folder, const std::string& fileName) {
  for (int n = 1;; ++n) {
    fs::path candidate = folder / numberedName(fileName, n);
    if (!isTaken(candidate)) return candidate;
  }
}

UniqueFileWriter::Staged UniqueFileWriter::stage(const fs::path& folder,
                                                 const FileWrapper& wrapper) {
  Staged staged;
  const fs::path temporary = temporaryPath(folder);
  if (int error = writeTree(temporary, wrapper)) {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    staged.error_ = describe(error);
  } else {
    staged.temporary_ = temporary;
  }
  return staged;
}

UniqueFileWriter::Outcome UniqueFileWriter::place(Staged& staged, const fs::path& folder,
                                                  const std::string& fileName,
                                                  const FileWrapper& wrapper) {
  if (staged.temporary_.empty()) return {std::nullopt, staged.error_};
  const fs::path temporary = std::exchange(staged.temporary_, fs::path());
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / numberedName(fileName, n);
    if (isTaken(candidate)) continue;
    const int error = moveWithoutReplacing(temporary, candidate, wrapper.isDirectory());
    if (error == 0) return {candidate, {}};
    if (error == EEXIST || error == ENOTEMPTY) continue;
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    if (error == noSafeMove) return writeInPlace(folder, fileName, wrapper.contents);
    return {std::nullopt, describe(error)};
  }
}

UniqueFileWriter::Staged::~Staged() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  fs::remove_all(temporary_, ignored);
}

UniqueFileWriter::Staged::Staged(Staged&& other) noexcept
    : temporary_(std::exchange(other.temporary_, fs::path())), error_(std::move(other.error_)) {}

UniqueFileWriter::Staged& UniqueFileWriter::Staged::operator=(Staged&& other) noexcept {
  if (this != &other) {
    Staged gone(std::move(*this));
    temporary_ = std::exchange(other.temporary_, fs::path());
    error_ = std::move(other.error_);
  }
  return *this;
}

UniqueFileWriter::Outcome UniqueFileWriter::write(const fs::path& folder,
                                                  const std::string& fileName,
                                                  const FileWrapper& wrapper) {
  Staged staged = stage(folder, wrapper);
  return place(staged, folder, fileName, wrapper);
}

UniqueFileWriter::MoveCalls& UniqueFileWriter::moveCalls() {
  static MoveCalls calls{systemRenameNoReplace, systemLink};
  return calls;
}

}  // namespace sketchloom
