#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corpus.h"
#include "ReferenceLayers.h"
#include "sketchloom/CancelToken.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ImageBitmap.h"

using namespace sketchloom;

namespace {

// Discs, rings and bars in a few colours at several alphas on a transparent
// (or, when `opaque`, white) ground, large enough that the builder outlines
// on worker threads.
ImageBitmap randomPicture(unsigned seed, int width, int height, bool opaque) {
  std::mt19937 rng(seed);
  const auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const std::size_t n = std::size_t(width) * std::size_t(height);
  std::vector<float> r(n, 255), g(n, 255), b(n, 255), a(n, opaque ? 255.0f : 0.0f);
  const float colors[5][3] = {
      {220, 40, 40}, {30, 60, 200}, {250, 200, 0}, {20, 20, 20}, {0, 150, 80}};
  for (int s = between(6, 14); s > 0; --s) {
    const float* c = colors[between(0, 4)];
    const float alpha = opaque ? 255.0f : float(between(1, 4) * 60 + between(0, 15));
    const int cx = between(0, width - 1), cy = between(0, height - 1);
    const int outer = between(3, 40), inner = between(0, 1) ? between(0, outer - 1) : -1;
    const bool bar = between(0, 3) == 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
        const bool in = bar ? (std::abs(dy) < 4 && std::abs(dx) < outer * 2)
                            : (d2 <= outer * outer && d2 > inner * inner);
        if (!in) continue;
        const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
        r[i] = c[0], g[i] = c[1], b[i] = c[2], a[i] = alpha;
      }
  }
  return ImageBitmap(width, height, r, g, b, a);
}

}  // namespace

// One worker, several, and a budget so small that every job waits for the
// one before: the outlines never depend on how the work was shared.
TEST(LayerParallelismTest, AnyWorkerCountAndBudgetGiveTheStraightforwardLayers) {
  for (const unsigned seed : {11u, 12u, 13u}) {
    for (const bool opaque : {false, true}) {
      const ImageBitmap bitmap = randomPicture(seed, 300, 240, opaque);
      for (const bool pixelExact : {false, true}) {
        TraceOptions options;
        options.pixelExact = pixelExact;
        const int scale = 2;
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " opaque " << opaque << " pixelExact " << pixelExact);
        const auto expected = sketchloom::testing::referenceLayers(bitmap, options, scale);
        ASSERT_FALSE(expected.empty());
        const ColorLayers::Parallelism ways[] = {{1u, std::nullopt, {}, std::nullopt},
                                                 {4u, std::nullopt, {}, std::nullopt},
                                                 {8u, std::size_t(1), {}, std::nullopt},
                                                 {}};
        for (const ColorLayers::Parallelism& way : ways)
          EXPECT_TRUE(ColorLayers::layers(bitmap, options, scale, way) == expected)
              << way.workers.value_or(0) << " workers, budget " << way.memoryBudget.value_or(0);
      }
    }
  }
}

namespace {

// Ways to share one trace: the caller alone, a few workers and all eight,
// with bands of rows as thin as one row, a few rows, and as the image's size
// chooses them.
std::vector<ColorLayers::Parallelism> bandedWays() {
  std::vector<ColorLayers::Parallelism> ways;
  for (const unsigned workers : {1u, 2u, 3u, 8u})
    for (const std::optional<std::size_t> rows :
         {std::optional<std::size_t>(1), std::optional<std::size_t>(7),
          std::optional<std::size_t>()})
      ways.push_back({workers, std::nullopt, {}, rows});
  return ways;
}

}  // namespace

// The same picture with every colour channel a quarter above a whole number,
// whose colour sums depend on the order they are added in.
ImageBitmap offWhole(const ImageBitmap& bitmap) {
  const auto shifted = [](std::span<const float> plane) {
    std::vector<float> out(plane.begin(), plane.end());
    for (float& v : out) v = std::min(v + 0.25f, 255.0f);
    return out;
  };
  const auto alpha = bitmap.alpha();
  return ImageBitmap(bitmap.width(), bitmap.height(), shifted(bitmap.red()),
                     shifted(bitmap.green()), shifted(bitmap.blue()),
                     std::vector<float>(alpha.begin(), alpha.end()));
}

// Keying, colour assignment, the work grid and its cell scan, split into
// bands of rows on any number of workers: the layers and the foreground are
// those of one pass over the image, to the bit.
TEST(LayerParallelismTest, BandsOfRowsOnAnyWorkersGiveTheStraightforwardLayers) {
  for (const unsigned seed : {21u, 22u, 23u}) {
    for (const int kind : {0, 1, 2}) {
      const bool opaque = kind > 0;
      const ImageBitmap drawn = randomPicture(seed, 230, 170, opaque);
      const ImageBitmap bitmap = kind == 2 ? offWhole(drawn) : drawn;
      const auto keyed = ColorLayers::foregroundAlpha(bitmap);
      ASSERT_TRUE(keyed);
      for (const bool pixelExact : {false, true}) {
        TraceOptions options;
        options.pixelExact = pixelExact;
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " kind " << kind << " pixelExact " << pixelExact);
        const auto expected = sketchloom::testing::referenceLayers(bitmap, options, 2);
        ASSERT_FALSE(expected.empty());
        for (const ColorLayers::Parallelism& way : bandedWays()) {
          ForegroundAlpha foreground;
          EXPECT_TRUE(ColorLayers::layers(bitmap, options, 2, way, {}, &foreground) == expected)
              << way.workers.value_or(0) << " workers, bands of " << way.bandRows.value_or(0)
              << " rows";
          EXPECT_TRUE(foreground.alpha == keyed->alpha);
          EXPECT_EQ(foreground.hasRealAlpha, keyed->hasRealAlpha);
        }
      }
    }
  }
}

// Real images at the work scale 1: an opaque logo keyed by the ramp and two
// transparent pictures of several colours and levels, traced on one worker
// and split among eight.
TEST(LayerParallelismTest, CorpusImagesTraceAlikeOnAnyWorkers) {
  SKETCHLOOM_REQUIRE_CORPUS();
  struct Case {
    std::string name;
    bool pixelExact;
  };
  const Case cases[] = {{"large/simple-icons-opensourceinitiative-3000-on-ffffff.png", false},
                        {"large/openmoji-1f3c6-trophy-1536.png", false},
                        {"large/openmoji-1f3c6-trophy-1536.png", true},
                        {"large/breeze-darktable-2048.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " pixelExact " << c.pixelExact);
    const auto bitmap = sketchloom::testing::loadPNG(sketchloom::testing::corpusDir() / c.name);
    ASSERT_TRUE(bitmap);
    TraceOptions options;
    options.pixelExact = c.pixelExact;
    const auto alone = ColorLayers::layers(*bitmap, options, 1, {1u, std::nullopt, {}, {}});
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(ColorLayers::layers(*bitmap, options, 1, {8u, std::nullopt, {}, {}}) == alone);
  }
}

// Seeded noise of two colours on a transparent ground: most cells of the work
// grid are crossed, so the bands keep their rows instead of their crossed
// cells' corners (where only a few are, they keep the corners).
TEST(LayerParallelismTest, NoiseTracesAlikeInBandsOfRows) {
  std::mt19937 rng(41);
  const int width = 120, height = 90;
  const std::size_t n = std::size_t(width) * height;
  std::vector<float> r(n, 0), g(n, 0), b(n, 0), a(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Noise on the left, calm bars on the right.
    const int x = int(i % std::size_t(width)), y = int(i / std::size_t(width));
    const int pick = x < width / 2 ? int(rng() % 3) : (y / 12) % 3;
    if (pick == 1) r[i] = 220, a[i] = 255;
    if (pick == 2) b[i] = 200, g[i] = 40, a[i] = 255;
  }
  const ImageBitmap bitmap(width, height, r, g, b, a);
  TraceOptions options;
  options.minArea = 0;
  const auto expected = sketchloom::testing::referenceLayers(bitmap, options, 2);
  ASSERT_FALSE(expected.empty());
  for (const ColorLayers::Parallelism& way : bandedWays())
    EXPECT_TRUE(ColorLayers::layers(bitmap, options, 2, way) == expected)
        << way.workers.value_or(0) << " workers, bands of " << way.bandRows.value_or(0) << " rows";
}

// Cancelled at any poll while bands and colour jobs run on eight workers: no
// layers, never some of them, and nothing left running that outlives the call.
TEST(LayerParallelismTest, CancellingBandsOnManyWorkersGivesAllOrNothing) {
  for (const bool opaque : {false, true}) {
    const ImageBitmap bitmap = randomPicture(31, 230, 170, opaque);
    TraceOptions options;
    const ColorLayers::Parallelism way{8u, std::nullopt, {}, std::size_t(7)};
    const CancelToken counter = CancelToken::afterPolls(std::numeric_limits<long>::max());
    const auto full = ColorLayers::layers(bitmap, options, 2, way, counter);
    ASSERT_FALSE(full.empty());
    const long polls = counter.pollCount();
    for (long k = 1; k <= polls; k += std::max(1L, polls / 40)) {
      const auto result = ColorLayers::layers(bitmap, options, 2, way, CancelToken::afterPolls(k));
      // Bands that stop early poll less, so a late cancellation may not come.
      if (k <= polls / 2)
        EXPECT_TRUE(result.empty()) << "cancelled at poll " << k << " of " << polls;
      else
        EXPECT_TRUE(result.empty() || result == full) << "cancelled at poll " << k;
    }
  }
}

// One colour at several opacities, some off whole numbers: its levels are
// made in bands on the threads straight from its pixels, and outlined alike.
TEST(LayerParallelismTest, OneColourAtSeveralOpacitiesTracesAlikeInBands) {
  const int width = 200, height = 150;
  const std::size_t n = std::size_t(width) * height;
  std::vector<float> r(n, 40), g(n, 90), b(n, 200), a(n, 0);
  std::mt19937 rng(51);
  for (int s = 0; s < 12; ++s) {
    const int cx = int(rng() % unsigned(width)), cy = int(rng() % unsigned(height));
    const int radius = 6 + int(rng() % 30);
    const float alpha = s % 3 == 0 ? 255.0f : float(60 + rng() % 120) + 0.37f;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
          a[std::size_t(y) * width + std::size_t(x)] = alpha;
  }
  const ImageBitmap bitmap(width, height, r, g, b, a);
  for (const bool pixelExact : {false, true}) {
    TraceOptions options;
    options.pixelExact = pixelExact;
    const auto expected = sketchloom::testing::referenceLayers(bitmap, options, 2);
    ASSERT_GT(expected.size(), 1u) << "several levels of the one colour";
    for (const ColorLayers::Parallelism& way : bandedWays())
      EXPECT_TRUE(ColorLayers::layers(bitmap, options, 2, way) == expected)
          << "pixelExact " << pixelExact << ", " << way.workers.value_or(0) << " workers, bands of "
          << way.bandRows.value_or(0) << " rows";
  }
}
