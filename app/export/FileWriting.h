#pragma once

// The steps every road that writes a file the user asked for takes alike:
// the bytes written in full and on disk before the file is given its name,
// and the hidden name it has until then.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>

namespace sketchloom::fileWriting {

// Writes all `size` bytes at `data` into the open file and syncs it. Returns
// 0 or the errno value of the first call that failed.
inline int writeAndSync(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  int error = 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0 && error == 0) error = errno;
  return error;
}

// A hidden name in `folder` ("" for the working folder) that nothing has at
// this moment, for a file while it is being written. Whoever creates it must
// still refuse an existing name: another process may take it meanwhile.
inline std::filesystem::path temporaryPath(const std::filesystem::path& folder) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    std::filesystem::path candidate = folder / (".sketchloom-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(counter.fetch_add(1)) + ".tmp");
    struct stat info;
    if (::lstat(candidate.c_str(), &info) != 0) return candidate;
  }
}

}  // namespace sketchloom::fileWriting
