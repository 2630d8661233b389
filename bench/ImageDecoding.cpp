#include "ImageDecoding.h"

#include <cstdint>
#include <vector>

#include <cairo.h>

namespace sketchloom::bench {

DecodedImage decodeImage(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, "not a regular file"};

  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {std::nullopt,
            std::string("not a readable PNG (") + cairo_status_to_string(status) + ")"};
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  // Cairo keeps premultiplied native-endian ARGB words; the bitmap wants RGBA bytes.
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x, out += 4) {
      const std::uint32_t p = row[x];
      out[0] = std::uint8_t(p >> 16);
      out[1] = std::uint8_t(p >> 8);
      out[2] = std::uint8_t(p);
      out[3] = hasAlpha ? std::uint8_t(p >> 24) : 255;
    }
  }
  cairo_surface_destroy(surface);
  auto bitmap =
      ImageBitmap::fromPremultipliedRGBA(rgba.data(), width, height, std::size_t(width) * 4);
  if (!bitmap) return {std::nullopt, "the image has no pixels"};
  return {std::move(bitmap), {}};
}

}  // namespace sketchloom::bench
