#pragma once

// A PNG decoded with Cairo, straight into a bitmap: the decoder the tests and
// the micro-benchmarks share, with no dependence on the app's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <cairo.h>

#include "sketchloom/ImageBitmap.h"

namespace sketchloom::testing {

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
