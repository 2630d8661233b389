/*
 * Turns command-line arguments into the list of images to trace, each with a relative path that
 * names its outputs. Folders are walked recursively for PNG names in any letter case, with hidden
 * entries and everything under hidden folders skipped. Each folder's finds are sorted by relative
 * path before they join the list, while files are taken as given. When more than one argument is a
 * folder, relative paths start with that folder's own name. A final pass makes relative paths
 * distinct, and groupName reads a row's group back from its relative path.
 */
#include "InputFiles.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace sketchloom::bench {
namespace fs = std::filesystem;
namespace {

bool isPNGName(const fs::path& path) {
  std::string ext = path.extension().string();
  // Lowercased first, so ".PNG" and ".Png" count too.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png";
}

bool isHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

// The folder's own name, also for "." and paths ending in a separator.
fs::path folderName(const fs::path& folder) {
  std::error_code ec;
  // Resolves "." and ".." against the current folder. If that fails or leaves no file name, the
  // lexical form is used, so "photos/" ends as "photos".
  fs::path canonical = fs::weakly_canonical(folder, ec);
  if (ec || canonical.filename().empty()) canonical = folder.lexically_normal();
  fs::path name = canonical.filename();
  if (name.empty() || name == "." || name == "..") name = canonical.parent_path().filename();
  // A root folder has no name at all, and gets "images".
  return name.empty() ? fs::path("images") : name;
}

void addFolder(const fs::path& folder, const fs::path& prefix, InputList& list) {
  std::vector<InputImage> found;
  std::error_code ec;
  auto it =
      fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    list.problems.push_back("cannot read the folder " + folder.string() + ": " + ec.message());
    return;
  }
  // Incrementing with an error code never throws; an error ends the walk but keeps what was found
  // so far.
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      list.problems.push_back("cannot read below " + folder.string() + ": " + ec.message());
      break;
    }
    if (isHidden(it->path())) {
      // A hidden folder is not entered, so nothing below it is listed.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && isPNGName(it->path()))
      found.push_back({it->path(), prefix / it->path().lexically_relative(folder)});
  }
  std::sort(found.begin(), found.end(),
            [](const InputImage& a, const InputImage& b) { return a.relative < b.relative; });
  list.images.insert(list.images.end(), found.begin(), found.end());
}

}  // namespace

// Two different images with the same relative path would write the same
// outputs: the later one gets "-2", "-3"... after its stem.
void makeRelativesUnique(std::vector<InputImage>& images) {
  std::set<fs::path> taken;
  for (InputImage& image : images) {
    const fs::path original = image.relative;
    // A failed insert means the path is taken, so the loop tries -2, -3 and on after the original
    // stem. Example: a/x.png twice gives a/x.png and a/x-2.png, and a later real a/x-2.png becomes
    // a/x-2-2.png.
    for (int n = 2; !taken.insert(image.relative).second; ++n)
      image.relative = original.parent_path() / (original.stem().string() + "-" +
                                                 std::to_string(n) + original.extension().string());
  }
}

InputList collectInputs(const std::vector<fs::path>& arguments) {
  InputList list;
  std::error_code ec;
  // Counted before the loop, so every folder argument gets the same prefix choice wherever it
  // stands.
  const auto folders = std::count_if(arguments.begin(), arguments.end(),
                                     [&](const fs::path& p) { return fs::is_directory(p, ec); });
  for (const fs::path& argument : arguments) {
    const fs::file_status status = fs::status(argument, ec);
    if (fs::is_directory(status)) {
      addFolder(argument, folders > 1 ? folderName(argument) : fs::path(), list);
    } else if (fs::exists(status)) {
      // Anything that exists and is not a folder is kept whatever its name; decoding decides
      // later.
      list.images.push_back({argument, argument.filename()});
    } else {
      list.problems.push_back("no such file or folder: " + argument.string());
    }
  }
  makeRelativesUnique(list.images);
  return list;
}

std::string groupName(const InputImage& image) {
  // Forward slashes on every platform; a lone file's relative path has no parent, so its group is
  // empty.
  return image.relative.parent_path().generic_string();
}

}  // namespace sketchloom::bench
