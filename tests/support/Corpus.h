#pragma once

// Real images for end-to-end tests: the shared corpus beside the checkout
// (absent in a user's fresh clone, where such tests skip) and the project's
// own examples. PNGs are decoded with Cairo, straight into a bitmap.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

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

// Cairo's ARGB32 is premultiplied native-endian BGRA; reorder into RGBA bytes.
inline std::optional<ImageBitmap> loadPNG(const std::filesystem::path& path) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      std::uint8_t* out = &rgba[(std::size_t(y) * width + x) * 4];
      out[0] = (p >> 16) & 255;
      out[1] = (p >> 8) & 255;
      out[2] = p & 255;
      out[3] = hasAlpha ? (p >> 24) & 255 : 255;
    }
  }
  cairo_surface_destroy(surface);
  return ImageBitmap::fromPremultipliedRGBA(rgba.data(), width, height, std::size_t(width) * 4);
}

}  // namespace sketchloom::testing
