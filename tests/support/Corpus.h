#pragma once

// Real images for end-to-end tests: the shared corpus beside the checkout
// (absent in a user's fresh clone, where such tests skip) and the project's
// own examples. PNGs are decoded with Cairo, straight into a bitmap.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CairoPng.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom::testing {

inline std::filesystem::path corpusDir() { return SKETCHLOOM_CORPUS_DIR; }

// The corpus PNGs of one folder ("icons", "logos", ...) or of all folders,
// sorted by path; empty when the corpus is absent.
inline std::vector<std::filesystem::path> corpusImages(const std::string& folder = {}) {
  std::vector<std::filesystem::path> files;
  const auto root = folder.empty() ? corpusDir() : corpusDir() / folder;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && it->path().extension() == ".png") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

#define SKETCHLOOM_REQUIRE_CORPUS()                                                            \
  do {                                                                                         \
    if (::sketchloom::testing::corpusImages().empty())                                         \
      GTEST_SKIP() << "corpus not found at " << ::sketchloom::testing::corpusDir()             \
                   << " (it lies beside the project's checkout in the developers' workplace)"; \
  } while (0)

}  // namespace sketchloom::testing
