#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/ImageBitmap.h"

using namespace sketchloom;

TEST(ImageBitmapTest, UnpremultipliesEachPixel) {
  struct Case {
    std::uint8_t rgba[4];
    float red, green, blue, alpha;
  } cases[] = {
      {{200, 100, 50, 0}, 0, 0, 0, 0},           // transparent: colour bytes ignored
      {{64, 0, 255, 128}, 127.5f, 0, 255, 128},  // 255 * 255 / 128 is limited to 255
      {{12, 34, 56, 255}, 12, 34, 56, 255},      // opaque keeps its bytes
      {{1, 2, 3, 3}, 85, 170, 255, 3},
  };
  for (const Case& c : cases) {
    auto bitmap = ImageBitmap::fromPremultipliedRGBA(c.rgba, 1, 1, 4);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->red()[0], c.red);
    EXPECT_EQ(bitmap->green()[0], c.green);
    EXPECT_EQ(bitmap->blue()[0], c.blue);
    EXPECT_EQ(bitmap->alpha()[0], c.alpha);
  }
}

TEST(ImageBitmapTest, ReadsRowsThroughTheStride) {
  // Two rows of 2 pixels, each row padded to 12 bytes.
  std::vector<std::uint8_t> pixels = {
      10, 20, 30, 255, 40, 50, 60, 255, 9, 9, 9, 9, 70, 80, 90, 255, 0, 0, 0, 0, 9, 9, 9, 9,
  };
  auto bitmap = ImageBitmap::fromPremultipliedRGBA(pixels.data(), 2, 2, 12);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 2);
  EXPECT_EQ(bitmap->height(), 2);
  EXPECT_EQ(std::vector<float>(bitmap->red().begin(), bitmap->red().end()),
            (std::vector<float>{10, 40, 70, 0}));
  EXPECT_EQ(std::vector<float>(bitmap->alpha().begin(), bitmap->alpha().end()),
            (std::vector<float>{255, 255, 255, 0}));
}

TEST(ImageBitmapTest, EmptyImagesGiveNoBitmap) {
  std::uint8_t pixel[4] = {};
  EXPECT_FALSE(ImageBitmap::fromPremultipliedRGBA(pixel, 0, 1, 4));
  EXPECT_FALSE(ImageBitmap::fromPremultipliedRGBA(pixel, 1, 0, 4));
}

TEST(ImageBitmapTest, CopiesShareTheirPlanes) {
  std::uint8_t pixel[4] = {1, 2, 3, 255};
  auto bitmap = ImageBitmap::fromPremultipliedRGBA(pixel, 1, 1, 4);
  ASSERT_TRUE(bitmap);
  const ImageBitmap copy = *bitmap;
  EXPECT_EQ(copy.red().data(), bitmap->red().data());
}

namespace {

// The rasterising step written the plain way: four zero-filled planes,
// then each pixel un-premultiplied in memory order.
struct ReferencePlanes {
  std::vector<float> red, green, blue, alpha;
};

ReferencePlanes referencePlanes(const std::vector<std::uint8_t>& pixels, int width, int height,
                                std::size_t stride) {
  const std::size_t n = std::size_t(width) * std::size_t(height);
  ReferencePlanes planes{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f),
                         std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = pixels.data() + std::size_t(y) * stride + 4 * std::size_t(x);
      const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
      planes.alpha[i] = float(p[3]);
      if (p[3] == 0) continue;
      const float s = 255.0f / float(p[3]);
      planes.red[i] = std::min(float(p[0]) * s, 255.0f);
      planes.green[i] = std::min(float(p[1]) * s, 255.0f);
      planes.blue[i] = std::min(float(p[2]) * s, 255.0f);
    }
  }
  return planes;
}

std::vector<float> valuesOf(std::span<const float> plane) {
  return std::vector<float>(plane.begin(), plane.end());
}

}  // namespace

// Filled without zeroing first, whole or row by row, the planes are the
// reference's, value for value, on random bytes of random sizes and strides;
// transparent pixels of any colour included.
TEST(ImageBitmapTest, PlanesMatchTheReferenceOnRandomPixels) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    const int width = 1 + int(random() % 97);
    const int height = 1 + int(random() % 61);
    const std::size_t stride = std::size_t(width) * 4 + random() % 9;
    std::vector<std::uint8_t> pixels(stride * std::size_t(height));
    for (std::uint8_t& byte : pixels) byte = std::uint8_t(random());
    // Many transparent and many opaque pixels, as real images have.
    for (std::size_t i = 3; i < pixels.size(); i += 4 * (1 + random() % 3))
      pixels[i] = random() % 2 ? 0 : 255;

    const ReferencePlanes want = referencePlanes(pixels, width, height, stride);
    const auto whole = ImageBitmap::fromPremultipliedRGBA(pixels.data(), width, height, stride);
    int asked = 0;
    const auto rows = ImageBitmap::fromPremultipliedRows(width, height, [&](int y) {
      EXPECT_EQ(y, asked++) << "rows are asked for in order";
      return pixels.data() + std::size_t(y) * stride;
    });
    for (const auto* bitmap : {&whole, &rows}) {
      ASSERT_TRUE(*bitmap) << "seed " << seed;
      EXPECT_EQ(valuesOf((*bitmap)->red()), want.red) << "seed " << seed;
      EXPECT_EQ(valuesOf((*bitmap)->green()), want.green) << "seed " << seed;
      EXPECT_EQ(valuesOf((*bitmap)->blue()), want.blue) << "seed " << seed;
      EXPECT_EQ(valuesOf((*bitmap)->alpha()), want.alpha) << "seed " << seed;
    }
    EXPECT_EQ(asked, height);
  }
}

// A row source that runs dry (a strip that could not be converted) gives no
// bitmap rather than one with rows missing.
TEST(ImageBitmapTest, AMissingRowGivesNoBitmap) {
  const std::vector<std::uint8_t> row(4 * 3, 200);
  EXPECT_FALSE(ImageBitmap::fromPremultipliedRows(
      3, 4, [&](int y) { return y == 2 ? nullptr : row.data(); }));
  EXPECT_FALSE(ImageBitmap::fromPremultipliedRows(0, 4, [&](int) { return row.data(); }));
}
