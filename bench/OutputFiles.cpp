/*
 * Writes rendered file wrappers to disk, replacing what is there. writeFile puts one byte buffer
 * into a file after creating its folders. writeWrapper recurses through folder wrappers, creating
 * each folder and writing each child under its own name. Both return the first error as text, or
 * empty.
 */
#include "OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sketchloom::bench {
namespace fs = std::filesystem;

std::string writeFile(const fs::path& file, const Bytes& bytes) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  // "wb" empties an existing file and keeps bytes unchanged.
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return "cannot write " + file.string() + ": " + std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Close is checked as well, since buffered bytes can fail to reach the file only then.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) return "cannot write " + file.string() + ": " + std::strerror(errno);
  return {};
}

std::string writeWrapper(const fs::path& path, const FileWrapper& wrapper) {
  if (wrapper.isRegularFile()) return writeFile(path, wrapper.contents);
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return "cannot create " + path.string() + ": " + ec.message();
  for (const FileWrapper& child : wrapper.children) {
    // A child's name comes from the writer; one that would leave the folder is refused.
    const std::string& name = child.preferredFilename.value_or("");
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      return "refusing the output name \"" + name + "\" inside " + path.string();
    // Stops at the first failing child; children written before it stay on disk.
    if (std::string problem = writeWrapper(path / name, child); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace sketchloom::bench
