#pragma once

// What an export puts on disk, as a plain value: the engine never touches the
// file system, the app writes this (atomically, never replacing a file).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sketchloom {

using Bytes = std::vector<std::uint8_t>;

struct FileWrapper {
  enum class Kind { regularFile, directory };

  Kind kind = Kind::regularFile;
  // The name the wrapper asks to be written under; absent for a plain file,
  // which the caller names. Every child of a folder has one.
  std::optional<std::string> preferredFilename;
  Bytes contents;                     // regular files only
  std::vector<FileWrapper> children;  // folders only, sorted by name, names unique

  static FileWrapper regularFile(Bytes contents,
                                 std::optional<std::string> preferredFilename = std::nullopt);
  // Children without a name are dropped, and of two with the same name the
  // later one wins, as a folder keyed by names would have it.
  static FileWrapper directory(std::string preferredFilename, std::vector<FileWrapper> children);

  bool isDirectory() const { return kind == Kind::directory; }
  bool isRegularFile() const { return kind == Kind::regularFile; }

  // The child with that name, or null.
  const FileWrapper* child(std::string_view name) const;

  friend bool operator==(const FileWrapper&, const FileWrapper&) = default;
};

}  // namespace sketchloom
