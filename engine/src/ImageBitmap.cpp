#include "sketchloom/ImageBitmap.h"

#include <algorithm>
#include <stdexcept>

namespace sketchloom {

ImageBitmap::ImageBitmap(int width, int height, std::vector<float> red, std::vector<float> green,
                         std::vector<float> blue, std::vector<float> alpha)
    : width_(width), height_(height) {
  const std::size_t n = std::size_t(width) * std::size_t(height);
  if (width <= 0 || height <= 0 || red.size() != n || green.size() != n || blue.size() != n ||
      alpha.size() != n)
    throw std::invalid_argument("ImageBitmap: planes do not match the size");
  auto planes = std::make_shared<Planes>();
  planes->red = std::move(red);
  planes->green = std::move(green);
  planes->blue = std::move(blue);
  planes->alpha = std::move(alpha);
  planes_ = std::move(planes);
}

std::optional<ImageBitmap> ImageBitmap::fromPremultipliedRGBA(const std::uint8_t* pixels, int width,
                                                              int height, std::size_t stride) {
  if (width <= 0 || height <= 0 || pixels == nullptr) return std::nullopt;
  const std::size_t n = std::size_t(width) * std::size_t(height);
  auto planes = std::make_shared<Planes>();
  planes->red.assign(n, 0.0f);
  planes->green.assign(n, 0.0f);
  planes->blue.assign(n, 0.0f);
  planes->alpha.assign(n, 0.0f);
  float* red = planes->red.data();
  float* green = planes->green.data();
  float* blue = planes->blue.data();
  float* alpha = planes->alpha.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + std::size_t(y) * stride;
    const std::size_t base = std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + 4 * std::size_t(x);
      const std::size_t i = base + std::size_t(x);
      const std::uint8_t a = p[3];
      alpha[i] = float(a);
      if (a == 0) continue;
      const float s = 255.0f / float(a);
      red[i] = std::min(float(p[0]) * s, 255.0f);
      green[i] = std::min(float(p[1]) * s, 255.0f);
      blue[i] = std::min(float(p[2]) * s, 255.0f);
    }
  }
  return ImageBitmap(width, height, std::move(planes));
}

}  // namespace sketchloom
