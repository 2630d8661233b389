#include "export/UniqueFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "export/FileWriting.h"
#include "export/SaveFailure.h"

namespace sketchloom {

namespace fs = std::filesystem;

namespace {

bool isTaken(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// --- the names a run has made, for taking an interrupted run back

struct RunRecord {
  // Held around every call that makes or removes a recorded name, and around
  // the making of each name inside a recorded folder, so an interruption
  // never falls between a name made and its record, nor adds to a folder
  // while it is removed; held for good once an interruption took the run
  // back.
  std::mutex mutex;
  bool recording = false;
  bool complete = false;
  std::vector<fs::path> names;  // hidden temporaries and placed outputs
};

RunRecord& runRecord() {
  // Never destroyed: a signal may come while the program ends.
  static RunRecord* record = new RunRecord;
  return *record;
}

void forget(RunRecord& record, const fs::path& path) {
  const auto found = std::find(record.names.begin(), record.names.end(), path);
  if (found != record.names.end()) record.names.erase(found);
}

// Runs `make` (which gives 0 or an errno value) and records `path` when it
// made it. A name inside a folder made so goes with the folder and is not
// recorded, but it is made under the lock all the same.
template <class Make>
int makeRecorded(const fs::path& path, Make make, bool insideRecordedFolder = false) {
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  const int error = make();
  if (error == 0 && !insideRecordedFolder && record.recording) record.names.push_back(path);
  return error;
}

// Removes every name the run recorded, the last made first, and forgets them.
// The caller holds the lock.
void removeEveryRecorded(RunRecord& record) {
  for (auto name = record.names.rbegin(); name != record.names.rend(); ++name) {
    std::error_code ignored;
    fs::remove_all(*name, ignored);
  }
  record.names.clear();
}

// Removes what is at `path`, a folder with everything in it, and forgets it.
void removeRecorded(const fs::path& path) {
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  std::error_code ignored;
  fs::remove_all(path, ignored);
  forget(record, path);
}

// --- writing

// Writes `bytes` into the open file and syncs it: 0 or an errno value.
int fill(int fd, const Bytes& bytes) {
  return fileWriting::writeAndSync(fd, bytes.data(), bytes.size());
}

// Creates the regular file `path`, which must not exist yet, records it
// (see makeRecorded) and writes `bytes` into it. Returns 0 or an errno
// value; EEXIST when the name was taken, in which case nothing was touched.
// A file it created but could not fill is removed again.
int writeNewFile(const fs::path& path, const Bytes& bytes, bool insideRecordedFolder = false) {
  int fd = -1;
  const int opened = makeRecorded(
      path,
      [&] {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd < 0 ? errno : 0;
      },
      insideRecordedFolder);
  if (opened != 0) return opened;
  int error = fill(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) removeRecorded(path);
  return error;
}

// Writes a wrapper's content at `path`, which must not exist yet; only the
// top name is recorded, what lies below goes with it. Returns 0 or an errno
// value.
int writeTree(const fs::path& path, const FileWrapper& wrapper, bool top = true) {
  if (wrapper.isDirectory()) {
    const auto makeFolder = [&] { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; };
    if (int error = makeRecorded(path, makeFolder, !top)) return error;
    for (const FileWrapper& child : wrapper.children) {
      if (!child.preferredFilename || child.preferredFilename->empty() ||
          child.preferredFilename->find('/') != std::string::npos)
        return EINVAL;
      if (int error = writeTree(path / *child.preferredFilename, child, false)) return error;
    }
    return 0;
  }
  return writeNewFile(path, wrapper.contents, !top);
}

// Files staged without a name each hold a descriptor until they are placed;
// past this many at once, the rest are staged under hidden names, so a large
// batch never runs out of descriptors.
constexpr int maxUnnamed = 256;
std::atomic<int> unnamedHeld{0};

int systemRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int systemLink(const char* from, const char* to) { return ::link(from, to); }

int systemOpenUnnamed(const char* folder) {
  return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int systemLinkUnnamed(int fd, const char* to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  // Without /proc; the kernel allows this one only to privileged processes.
  return ::linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH);
}

// The answers of a file system that does not offer a call at all, rather than
// refusing it for this name.
bool isUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EPERM || error == EXDEV || error == EMLINK;
}

// moveWithoutReplacing's answer when the file system offers no move that
// refuses to replace a file.
constexpr int noSafeMove = -1;

// Moves `from` to `to` unless something is at `to`, moving its record along.
// Returns 0, an errno, or noSafeMove.
int moveWithoutReplacing(const fs::path& from, const fs::path& to, bool isDirectory) {
  const UniqueFileWriter::MoveCalls& calls = UniqueFileWriter::moveCalls();
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  const auto moved = [&] {
    forget(record, from);
    if (record.recording) record.names.push_back(to);
    return 0;
  };
  if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return moved();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  // File systems without RENAME_NOREPLACE: a hard link refuses an existing
  // name just the same; folders cannot be linked, so they fall back to a check.
  if (!isDirectory) {
    if (calls.link(from.c_str(), to.c_str()) != 0) return isUnsupported(errno) ? noSafeMove : errno;
    ::unlink(from.c_str());
    return moved();
  }
  if (isTaken(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? moved() : errno;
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
    if (error != EEXIST) return {std::nullopt, systemReason(error)};
  }
}

// Gives the file open without a name at `fd` the first free name.
UniqueFileWriter::Outcome placeUnnamed(int fd, const fs::path& folder, const std::string& fileName,
                                       const Bytes& bytes) {
  const UniqueFileWriter::MoveCalls& calls = UniqueFileWriter::moveCalls();
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / UniqueFileWriter::numberedName(fileName, n);
    if (isTaken(candidate)) continue;
    const int error = makeRecorded(
        candidate, [&] { return calls.linkUnnamed(fd, candidate.c_str()) == 0 ? 0 : errno; });
    if (error == 0) return {candidate, {}};
    if (error == EEXIST) continue;
    // No /proc and no privilege to link without it, or a file system that
    // cannot link such a file: written again, in place.
    if (error == ENOENT || isUnsupported(error)) return writeInPlace(folder, fileName, bytes);
    return {std::nullopt, systemReason(error)};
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
  if (!wrapper.isDirectory()) {
    if (unnamedHeld.fetch_add(1) < maxUnnamed) {
      const int fd = moveCalls().openUnnamed(folder.c_str());
      if (fd >= 0) {
        if (const int error = fill(fd, wrapper.contents)) {
          ::close(fd);
          unnamedHeld.fetch_sub(1);
          staged.error_ = systemReason(error);
          return staged;
        }
        staged.unnamed_ = fd;
        return staged;
      }
    }
    // Too many held, or a file system without unnamed files: a hidden name
    // serves.
    unnamedHeld.fetch_sub(1);
  }
  const fs::path temporary = fileWriting::temporaryPath(folder);
  if (int error = writeTree(temporary, wrapper)) {
    // What was made of it goes; a name someone else took meanwhile stays.
    if (error != EEXIST) removeRecorded(temporary);
    staged.error_ = systemReason(error);
  } else {
    staged.temporary_ = temporary;
  }
  return staged;
}

UniqueFileWriter::Outcome UniqueFileWriter::place(Staged& staged, const fs::path& folder,
                                                  const std::string& fileName,
                                                  const FileWrapper& wrapper) {
  if (staged.unnamed_ >= 0) {
    const int fd = std::exchange(staged.unnamed_, -1);
    Outcome outcome = placeUnnamed(fd, folder, fileName, wrapper.contents);
    ::close(fd);
    unnamedHeld.fetch_sub(1);
    return outcome;
  }
  if (staged.temporary_.empty()) return {std::nullopt, staged.error_};
  const fs::path temporary = std::exchange(staged.temporary_, fs::path());
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / numberedName(fileName, n);
    if (isTaken(candidate)) continue;
    const int error = moveWithoutReplacing(temporary, candidate, wrapper.isDirectory());
    if (error == 0) return {candidate, {}};
    if (error == EEXIST || error == ENOTEMPTY) continue;
    removeRecorded(temporary);
    if (error == noSafeMove) return writeInPlace(folder, fileName, wrapper.contents);
    return {std::nullopt, systemReason(error)};
  }
}

void UniqueFileWriter::Staged::discard() {
  if (unnamed_ >= 0) {
    // A file without a name goes with its last descriptor.
    ::close(std::exchange(unnamed_, -1));
    unnamedHeld.fetch_sub(1);
  }
  if (!temporary_.empty()) removeRecorded(std::exchange(temporary_, fs::path()));
}

UniqueFileWriter::Staged::~Staged() { discard(); }

UniqueFileWriter::Staged::Staged(Staged&& other) noexcept
    : unnamed_(std::exchange(other.unnamed_, -1)),
      temporary_(std::exchange(other.temporary_, fs::path())),
      error_(std::move(other.error_)) {}

UniqueFileWriter::Staged& UniqueFileWriter::Staged::operator=(Staged&& other) noexcept {
  if (this != &other) {
    discard();
    unnamed_ = std::exchange(other.unnamed_, -1);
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
  static MoveCalls calls{systemRenameNoReplace, systemLink, systemOpenUnnamed, systemLinkUnnamed};
  return calls;
}

void UniqueFileWriter::Run::begin() {
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  record.recording = true;
  record.complete = false;
  record.names.clear();
}

void UniqueFileWriter::Run::complete() {
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  record.recording = false;
  record.complete = true;
  record.names.clear();
}

bool UniqueFileWriter::Run::interrupt() {
  RunRecord& record = runRecord();
  // Never unlocked: from here on no thread makes a name, until the caller
  // ends the process.
  record.mutex.lock();
  if (record.complete) {
    record.mutex.unlock();
    return false;
  }
  removeEveryRecorded(record);
  return true;
}

void UniqueFileWriter::Run::takeBack() {
  RunRecord& record = runRecord();
  const std::lock_guard lock(record.mutex);
  removeEveryRecorded(record);
  record.recording = false;
}

}  // namespace sketchloom
