#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sketchloom {

// A decoded image as four row-major planes of 32-bit floats on 0...255, in
// sRGB with straight (not premultiplied) colour. Where alpha is 0 the colour
// is 0; alpha is always a whole number. Copies share their planes.
class ImageBitmap {
 public:
  // Un-premultiplies 8-bit RGBA rows (top row first, `stride` bytes apart).
  // No bitmap for a width or height of 0.
  static std::optional<ImageBitmap> fromPremultipliedRGBA(const std::uint8_t* pixels, int width,
                                                          int height, std::size_t stride);

  // The same with the rows handed over one at a time, top row first:
  // row(y) gives row y's 4 × width bytes, which need to stay readable only
  // until the next call. A decoder can so convert a strip at a time instead
  // of holding a converted copy of the whole image. A null row gives no
  // bitmap.
  using RowSource = std::function<const std::uint8_t*(int y)>;
  static std::optional<ImageBitmap> fromPremultipliedRows(int width, int height,
                                                          const RowSource& row);

  // Takes planes as they are; each must hold width × height values.
  ImageBitmap(int width, int height, std::vector<float> red, std::vector<float> green,
              std::vector<float> blue, std::vector<float> alpha);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }

  std::span<const float> red() const { return {planes_[0], pixelCount()}; }
  std::span<const float> green() const { return {planes_[1], pixelCount()}; }
  std::span<const float> blue() const { return {planes_[2], pixelCount()}; }
  std::span<const float> alpha() const { return {planes_[3], pixelCount()}; }

 private:
  ImageBitmap(int width, int height, std::shared_ptr<const void> storage,
              std::array<const float*, 4> planes)
      : width_(width), height_(height), storage_(std::move(storage)), planes_(planes) {}

  int width_;
  int height_;
  std::shared_ptr<const void> storage_;  // owns the planes
  std::array<const float*, 4> planes_;   // red, green, blue, alpha
};

}  // namespace sketchloom
