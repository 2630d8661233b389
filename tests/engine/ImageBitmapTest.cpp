#include <cstdint>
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
