/*
 * Builds file wrappers: either a regular file that holds bytes under an optional name, or a
 * directory whose named children are kept unique by name and sorted by it, so child() finds at
 * most one match.
 */
#include "sketchloom/FileWrapper.h"

#include <algorithm>

namespace sketchloom {

FileWrapper FileWrapper::regularFile(Bytes contents, std::optional<std::string> preferredFilename) {
  FileWrapper file;
  file.kind = Kind::regularFile;
  file.preferredFilename = std::move(preferredFilename);
  file.contents = std::move(contents);
  return file;
}

FileWrapper FileWrapper::directory(std::string preferredFilename,
                                   std::vector<FileWrapper> children) {
  FileWrapper folder;
  folder.kind = Kind::directory;
  folder.preferredFilename = std::move(preferredFilename);
  for (FileWrapper& child : children) {
    // Unnamed children are dropped, because the sort below dereferences every name.
    if (!child.preferredFilename) continue;
    auto same = std::find_if(
        folder.children.begin(), folder.children.end(),
        [&](const FileWrapper& c) { return c.preferredFilename == child.preferredFilename; });
    // A later child with a name already seen replaces the earlier one in place: for children a, b,
    // a, the second a is kept.
    if (same != folder.children.end())
      *same = std::move(child);
    else
      folder.children.push_back(std::move(child));
  }
  std::sort(folder.children.begin(), folder.children.end(),
            [](const FileWrapper& a, const FileWrapper& b) {
              return *a.preferredFilename < *b.preferredFilename;
            });
  return folder;
}

const FileWrapper* FileWrapper::child(std::string_view name) const {
  for (const FileWrapper& c : children)
    if (c.preferredFilename && *c.preferredFilename == name) return &c;
  return nullptr;
}

}  // namespace sketchloom
