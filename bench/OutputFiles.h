#pragma once

// Puts rendered outputs on disk. The bench replaces what an earlier run wrote
// (unlike the app, which never replaces a file): reruns go to the same folder.

#include <filesystem>
#include <string>

#include "sketchloom/FileWrapper.h"

namespace sketchloom::bench {

// Writes the bytes to `file`, creating its folder; an error text, or empty.
std::string writeFile(const std::filesystem::path& file, const Bytes& bytes);

// Writes a regular file as `path`, or a folder as `path` with its children
// under their preferred names; an error text, or empty.
std::string writeWrapper(const std::filesystem::path& path, const FileWrapper& wrapper);

}  // namespace sketchloom::bench
