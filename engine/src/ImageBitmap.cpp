#include "sketchloom/ImageBitmap.h"

#include <algorithm>
#include <stdexcept>

#include "PlaneBuffer.h"

namespace sketchloom {

ImageBitmap::ImageBitmap(int width, int height, std::vector<float> red, std::vector<float> green,
                         std::vector<float> blue, std::vector<float> alpha)
    : width_(width), height_(height) {
  const std::size_t n = std::size_t(width) * std::size_t(height);
  if (width <= 0 || height <= 0 || red.size() != n || green.size() != n || blue.size() != n ||
      alpha.size() != n)
    throw std::invalid_argument("ImageBitmap: planes do not match the size");
  auto planes = std::make_shared<std::array<std::vector<float>, 4>>(
      std::array{std::move(red), std::move(green), std::move(blue), std::move(alpha)});
  planes_ = {(*planes)[0].data(), (*planes)[1].data(), (*planes)[2].data(), (*planes)[3].data()};
  storage_ = std::move(planes);
}

std::optional<ImageBitmap> ImageBitmap::fromPremultipliedRGBA(const std::uint8_t* pixels, int width,
                                                              int height, std::size_t stride) {
  if (pixels == nullptr) return std::nullopt;
  return fromPremultipliedRows(width, height,
                               [&](int y) { return pixels + std::size_t(y) * stride; });
}

std::optional<ImageBitmap> ImageBitmap::fromPremultipliedRows(int width, int height,
                                                              const RowSource& row) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::size_t n = std::size_t(width) * std::size_t(height);
  if (n > std::size_t(-1) / 4) throw std::bad_alloc();
  // One block for the four planes, every value written below: no zeroing
  // first. From the plane store, so that the memory of an image traced and
  // let go serves the next one already faulted in.
  auto storage = std::make_shared<PlaneBuffer>(PlaneBuffer::uninitialized(4 * n));
  float* red = storage->data();
  float* green = red + n;
  float* blue = green + n;
  float* alpha = blue + n;
  // 255 / A for every alpha, computed once as the per-pixel division would;
  // 0 for a transparent pixel, whose colour bytes then give exactly 0.
  std::array<float, 256> scale{};
  for (int a = 1; a < 256; ++a) scale[std::size_t(a)] = 255.0f / float(a);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* bytes = row(y);
    if (bytes == nullptr) return std::nullopt;
    const std::size_t base = std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = bytes + 4 * std::size_t(x);
      const std::size_t i = base + std::size_t(x);
      const float s = scale[p[3]];
      alpha[i] = float(p[3]);
      red[i] = std::min(float(p[0]) * s, 255.0f);
      green[i] = std::min(float(p[1]) * s, 255.0f);
      blue[i] = std::min(float(p[2]) * s, 255.0f);
    }
  }
  const std::array<const float*, 4> planes{red, green, blue, alpha};
  return ImageBitmap(width, height, std::shared_ptr<const void>(std::move(storage)), planes);
}

}  // namespace sketchloom
