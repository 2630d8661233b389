#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/NearestColor.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

// The nearest colour read word for word: every palette colour asked in turn.
std::uint32_t plainNearest(const std::vector<Color3>& palette, const Color3& c) {
  std::uint32_t best = 0;
  for (std::uint32_t k = 1; k < palette.size(); ++k)
    if (squaredDistance(c, palette[k]) < squaredDistance(c, palette[best])) best = k;
  return best;
}

}  // namespace

TEST(NearestColorTest, SearchAndCacheGiveThePlainAnswerOnRandomPalettes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    const auto anyColor = [&] {
      return Color3{float(level(random)), float(level(random)), float(level(random))};
    };
    // Palettes of every size round the block of four, with repeated colours
    // (equal distances: the first must win) and, now and then, colours that
    // are not finite.
    const std::size_t size = 1 + seed * 9 % 260;
    std::vector<Color3> palette;
    for (std::size_t k = 0; k < size; ++k)
      palette.push_back(k > 0 && level(random) < 60 ? palette[std::size_t(level(random)) % k]
                                                    : anyColor());
    if (seed % 10 == 7) palette[size / 2].g = inf;
    if (seed % 10 == 9) palette[size - 1].b = nan;
    NearestColorSearch search(palette);
    NearestColorCache cache(palette, 64);
    for (int i = 0; i < 3000; ++i) {
      Color3 c = i % 3 == 0 ? palette[std::size_t(i) % size] : anyColor();
      if (i % 97 == 5) c.r = inf;
      if (i % 89 == 3) c.g = nan;
      if (i % 7 == 1) c.b += 0.5f;  // halfway between two levels: ties between neighbours
      const std::uint32_t expected = plainNearest(palette, c);
      ASSERT_EQ(nearestColor(palette, c), expected) << "seed " << seed << " i " << i;
      ASSERT_EQ(search.nearest(c), expected) << "seed " << seed << " i " << i;
      ASSERT_EQ(cache.nearest(c), expected) << "seed " << seed << " i " << i;
    }
  }
}

TEST(NearestColorTest, EqualDistancesGiveTheFirstColour) {
  // Twelve colours, the nearest ones (distance 1) at indices 5, 6 and 9.
  std::vector<Color3> palette(12, Color3{200, 200, 200});
  palette[5] = {10, 11, 10};
  palette[6] = {11, 10, 10};
  palette[9] = {10, 10, 11};
  const NearestColorSearch search(palette);
  EXPECT_EQ(search.nearest({10, 10, 10}), 5u);
  palette[5] = {10, 12, 10};
  const NearestColorSearch later(palette);
  EXPECT_EQ(later.nearest({10, 10, 10}), 6u);
}
