#pragma once

#include <cstddef>
#include <cstdint>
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

  // Takes planes as they are; each must hold width × height values.
  ImageBitmap(int width, int height, std::vector<float> red, std::vector<float> green,
              std::vector<float> blue, std::vector<float> alpha);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }

  std::span<const float> red() const { return planes_->red; }
  std::span<const float> green() const { return planes_->green; }
  std::span<const float> blue() const { return planes_->blue; }
  std::span<const float> alpha() const { return planes_->alpha; }

 private:
  struct Planes {
    std::vector<float> red, green, blue, alpha;
  };
  ImageBitmap(int width, int height, std::shared_ptr<const Planes> planes)
      : width_(width), height_(height), planes_(std::move(planes)) {}

  int width_;
  int height_;
  std::shared_ptr<const Planes> planes_;
};

}  // namespace sketchloom
