#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ColorPrinting.h"
#include "WorkerPool.h"
#include "sketchloom/ColorQuantizer.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

// Seeded planes of a few colours with stray shades, at alphas that put some
// pixels under each cut and some at 250 and above.
struct Planes {
  std::vector<float> red, green, blue, alpha;
  float maxAlpha = 0;
};

Planes randomPlanes(unsigned seed, std::size_t n) {
  std::mt19937 rng(seed);
  Planes p;
  const float alphas[] = {0, 0, 10, 40, 180, 230, 252, 255, 255};
  const float base[4][3] = {{220, 40, 40}, {30, 60, 200}, {250, 200, 0}, {20, 20, 20}};
  for (std::size_t i = 0; i < n; ++i) {
    const float* c = base[rng() % 4];
    const float stray = rng() % 5 == 0 ? float(rng() % 9) : 0;
    p.red.push_back(c[0]);
    p.green.push_back(c[1] + stray);
    p.blue.push_back(c[2]);
    p.alpha.push_back(alphas[rng() % 9]);
    p.maxAlpha = std::max(p.maxAlpha, p.alpha.back());
  }
  return p;
}

// Pools of a few and of eight workers, in runs as short as one poll block
// and as the plane's size chooses them.
std::vector<std::pair<unsigned, std::optional<std::size_t>>> poolShapes() {
  return {{2, 1}, {3, 5}, {8, 1}, {8, std::nullopt}};
}

}  // namespace

// Runs of pixels sampled on several threads, each from its place among the
// qualifying pixels: the samples of one pass, whatever the stride.
TEST(QuantizerOnWorkersTest, SamplesInRunsAreThoseOfOnePass) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    // Not a whole number of poll blocks, so the last run is short.
    const Planes p = randomPlanes(seed, 150'000 + seed * 777);
    for (const std::size_t stride : {1u, 2u, 3u, 7u, 4096u, 5000u}) {
      const auto expected = sampleColors(p.red, p.green, p.blue, p.alpha, 100, stride);
      ASSERT_TRUE(expected);
      for (const auto& [workers, rows] : poolShapes()) {
        WorkerPool pool(workers, {}, rows);
        EXPECT_EQ(sampleColors(p.red, p.green, p.blue, p.alpha, 100, stride, {}, &pool), expected)
            << "seed " << seed << " stride " << stride << " workers " << workers;
      }
    }
  }
}

// The whole quantiser on a pool, keyed and with real alpha, smooth and pixel
// exact, with a colour count and without: the same palette. Large enough
// that the samples are taken every few pixels.
TEST(QuantizerOnWorkersTest, PaletteOnAPoolIsThePaletteOfOnePass) {
  for (const unsigned seed : {4u, 5u}) {
    const Planes p = randomPlanes(seed, 400'000);
    for (const bool real : {false, true})
      for (const bool pixelExact : {false, true})
        for (const std::optional<int> count : {std::optional<int>(), std::optional<int>(3)}) {
          const auto quantize = [&](WorkerPool* pool) {
            return ColorLayers::quantize(p.red, p.green, p.blue, p.alpha, real, count.value_or(0),
                                         p.maxAlpha, !count, pixelExact, {}, pool);
          };
          const Quantization expected = quantize(nullptr);
          ASSERT_FALSE(expected.palette.empty());
          for (const auto& [workers, rows] : poolShapes()) {
            WorkerPool pool(workers, {}, rows);
            const Quantization q = quantize(&pool);
            EXPECT_EQ(q.palette, expected.palette)
                << "seed " << seed << " real " << real << " pixelExact " << pixelExact
                << " workers " << workers;
            EXPECT_EQ(q.exactColors, expected.exactColors);
          }
        }
  }
}

// Cancelled before it starts, the pool's passes give nothing.
TEST(QuantizerOnWorkersTest, CancelledOnAPoolGivesNothing) {
  const Planes p = randomPlanes(6, 100'000);
  WorkerPool pool(8, {}, std::size_t(1));
  EXPECT_FALSE(
      sampleColors(p.red, p.green, p.blue, p.alpha, 100, 3, CancelToken::cancelled(), &pool));
  EXPECT_TRUE(ColorLayers::quantize(p.red, p.green, p.blue, p.alpha, true, 0, p.maxAlpha, true,
                                    false, CancelToken::cancelled(), &pool)
                  .palette.empty());
}

// Eight pixels of one exact colour whose red sum, counted in one pass, sits
// on a tie of its float mean: 0.5 + 2^-25 over 8 rounds to 2^-4, and the six
// reds of 2^-56 in the second run vanish one by one. Summed apart in a run
// of their own they would tip the mean to the next float.
TEST(QuantizerOnWorkersTest, ExactColourSumsKeepThePixelOrdersRounding) {
  Planes p;
  const std::size_t n = 8192;
  p.red.assign(n, 0);
  p.green.assign(n, 0);
  p.blue.assign(n, 0);
  p.alpha.assign(n, 0);
  p.red[0] = 0.25f + std::ldexp(1.0f, -25);
  p.red[1] = 0.25f;
  for (std::size_t i = 4096; i < 4102; ++i) p.red[i] = std::ldexp(1.0f, -56);
  for (const std::size_t i : {0, 1, 4096, 4097, 4098, 4099, 4100, 4101}) p.alpha[i] = 255;
  p.maxAlpha = 255;
  const auto quantize = [&](WorkerPool* pool) {
    return ColorLayers::quantize(p.red, p.green, p.blue, p.alpha, true, 0, p.maxAlpha, true, true,
                                 {}, pool);
  };
  const Quantization expected = quantize(nullptr);
  ASSERT_EQ(expected.palette, (std::vector<Color3>{{0.0625f, 0, 0}}));
  WorkerPool pool(2, {}, std::size_t(1));
  EXPECT_EQ(quantize(&pool).palette, expected.palette);
}
