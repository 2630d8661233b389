#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BoxPlane.h"
#include "WorkerPool.h"
#include "sketchloom/OpacityLevels.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

// A colour plane of `width` columns, filled pixel by pixel or in runs.
struct Plane {
  int width;
  std::vector<float> values;

  Plane(int w, int h) : width(w), values(std::size_t(w * h), 0.0f) {}

  // Sets `count` pixels to v, from the first zero pixel on.
  void add(float v, std::size_t count) {
    for (float& x : values)
      if (count > 0 && x == 0) {
        x = v;
        --count;
      }
    ASSERT_EQ(count, 0u) << "plane too small";
  }
  void fill(int x0, int y0, int w, int h, float v) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) values[std::size_t(y * width + x)] = v;
  }
  float max() const {
    float m = 0;
    for (const float v : values) m = std::max(m, v);
    return m;
  }
  PixelRange range() const {
    PixelRange r{values.size(), values.size()};
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] > 0) {
        r.lo = std::min(r.lo, i);
        r.hi = i + 1;
      }
    return r;
  }
  std::vector<float> levels(int maxLevels, int& budget, const CancelToken& cancel = {}) const {
    return opacityLevels(values, maxLevels, width, range(), budget, max(), cancel);
  }
  std::vector<float> levels(int maxLevels) const {
    int budget = 0;
    return levels(maxLevels, budget);
  }
};

using Levels = std::vector<float>;

}  // namespace

TEST(OpacityLevelsTest, LevelsFromTheAlphaHistogram) {
  struct Run {
    float alpha;
    std::size_t count;
  };
  struct Case {
    const char* what;
    std::vector<Run> runs;
    int maxLevels;
    Levels levels;
  } cases[] = {
      {"all opaque", {{255, 500}}, 4, {255}},
      {"shape and shadow", {{255, 300}, {100, 300}}, 4, {255, 100}},
      {"40 apart, separation 48", {{255, 1000}, {215, 500}}, 4, {255}},
      {"40 apart, separation 24", {{255, 1000}, {215, 500}}, 8, {255, 215}},
      {"one level keeps the largest alpha", {{200, 500}, {255, 5}}, 4, {255}},
      {"1,000 binned: a bin of 19 is too small", {{255, 981}, {100, 19}}, 4, {255}},
      {"1,000 binned: a bin of 20 counts", {{255, 980}, {100, 20}}, 4, {255, 100}},
      {"799 binned: a bin of 16 counts", {{255, 783}, {100, 16}}, 4, {255, 100}},
      {"799 binned: a bin of 15 is too small", {{255, 784}, {100, 15}}, 4, {255}},
      {"equal counts: the more opaque first", {{250, 100}, {210, 100}, {160, 100}}, 4, {250, 160}},
      {"at most maxLevels",
       {{250, 90}, {200, 80}, {150, 70}, {100, 60}, {50, 50}},
       4,
       {250, 200, 150, 100}},
      {"a bin's maximum is the level", {{255, 300}, {97, 200}, {100, 100}}, 4, {255, 100}},
  };
  for (const Case& c : cases) {
    Plane plane(100, 40);
    for (const Run& r : c.runs) plane.add(r.alpha, r.count);
    EXPECT_EQ(plane.levels(c.maxLevels), c.levels) << c.what;
  }
}

TEST(OpacityLevelsTest, FaintGlowBecomesAHaloLevel) {
  // A shape at 255 and an 8 × 8 glow (values 10, one 15): 64 faint pixels, 36
  // of them with four faint neighbours, at least half of 64.
  auto glowing = [](float shape) {
    Plane plane(20, 20);
    plane.fill(0, 0, 5, 5, shape);
    plane.fill(8, 8, 8, 8, 10);
    plane.fill(11, 11, 1, 1, 15);
    return plane;
  };
  int budget = 2;
  EXPECT_EQ(glowing(255).levels(4, budget), (Levels{255, 15}));
  EXPECT_EQ(budget, 1);
  EXPECT_EQ(glowing(255).levels(4, budget), (Levels{255, 15}));
  EXPECT_EQ(budget, 0);
  // Budget spent: no more halos.
  EXPECT_EQ(glowing(255).levels(4, budget), (Levels{255}));
  EXPECT_EQ(budget, 0);

  // A level of 20 is not above 2 × 15.
  budget = 5;
  EXPECT_EQ(glowing(20).levels(4, budget), (Levels{20}));
  EXPECT_EQ(budget, 5);
}

TEST(OpacityLevelsTest, HaloNeedsAGlowNotScatteredFaintPixels) {
  int budget = 9;
  // A thin faint line: 40 faint pixels, none with four faint neighbours.
  Plane line(60, 10);
  line.fill(0, 0, 5, 5, 255);
  line.fill(10, 6, 40, 1, 9);
  EXPECT_EQ(line.levels(4, budget), (Levels{255}));

  // From 32 faint pixels on, half of them must be interior. A 6 × 6 glow
  // without its corners has 32 faint pixels, 16 of them interior: enough.
  Plane cornerless(20, 20);
  cornerless.fill(0, 0, 5, 5, 255);
  cornerless.fill(8, 8, 6, 6, 7);
  for (const int c : {8, 13})
    for (const int r : {8, 13}) cornerless.fill(c, r, 1, 1, 0);
  EXPECT_EQ(cornerless.levels(4, budget), (Levels{255, 7}));
  // With its corners it has 36, still 16 interior: fewer than 18.
  Plane square(20, 20);
  square.fill(0, 0, 5, 5, 255);
  square.fill(8, 8, 6, 6, 7);
  EXPECT_EQ(square.levels(4, budget), (Levels{255}));

  // Fewer than 16 faint pixels: no halo however they lie.
  Plane few(20, 20);
  few.fill(0, 0, 5, 5, 255);
  few.fill(8, 8, 3, 5, 7);
  EXPECT_EQ(few.levels(4, budget), (Levels{255}));

  // A plane less than 3 pixels wide has no interior.
  Plane narrow(2, 200);
  narrow.add(255, 100);
  narrow.add(5, 100);
  EXPECT_EQ(narrow.levels(4, budget), (Levels{255}));
  EXPECT_EQ(budget, 8);
}

TEST(OpacityLevelsTest, HaloScanOfTheRangeEqualsTheWholePlane) {
  Plane plane(30, 30);
  plane.fill(10, 10, 5, 5, 255);
  plane.fill(12, 16, 9, 8, 11);
  const PixelRange tight = plane.range();
  ASSERT_GT(tight.lo, 0u);
  int a = 3, b = 3;
  const Levels ranged = opacityLevels(plane.values, 4, 30, tight, a, 255);
  const Levels whole = opacityLevels(plane.values, 4, 30, {0, 900}, b, 255);
  EXPECT_EQ(ranged, (Levels{255, 11}));
  EXPECT_EQ(ranged, whole);
  EXPECT_EQ(a, b);
}

TEST(OpacityLevelsTest, LevelPlanesSplitPixelsByNearestLevel) {
  Plane plane(8, 2);
  const std::vector<float> alphas{255, 255, 100, 150, 135, 0, 15, 5, 10, 240, 0, 0, 0, 0, 0, 0};
  plane.values = alphas;
  const Levels levels{255, 15};
  const auto split = levelPlanes(plane.values, {0, 10}, levels);
  ASSERT_TRUE(split);
  ASSERT_EQ(split->size(), 2u);
  const LevelPlane& solid = (*split)[0];
  const LevelPlane& halo = (*split)[1];
  // 100 lies nearer 15 than 255: the halo level at coverage 1. 135 is
  // equally near both and goes to the higher level.
  const std::vector<float> solidCoverage{
      1, 1, 0, 150.0f / 255, 135.0f / 255, 0, 0, 0, 0, 240.0f / 255, 0, 0, 0, 0, 0, 0};
  const std::vector<float> haloCoverage{0,          0, 1, 0, 0, 0, 1, 5.0f / 15,
                                        10.0f / 15, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(solid.coverage, solidCoverage);
  EXPECT_EQ(halo.coverage, haloCoverage);
  EXPECT_EQ(solid.solidCount, 5u);
  EXPECT_EQ(halo.solidCount, 3u);
  EXPECT_FLOAT_EQ(solid.coverageSum, 2 + (150.0f + 135.0f + 240.0f) / 255);
  EXPECT_FLOAT_EQ(halo.coverageSum, 3.0f);

  // One level: the plane itself becomes the coverage.
  const auto one = levelPlanes(plane.values, {0, 10}, Levels{255});
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].coverage[2], 100.0f / 255);
  EXPECT_EQ((*one)[0].solidCount, 5u);
}

TEST(OpacityLevelsTest, CoverageSumOfALargeAreaIsExact) {
  // 400 × 400 pixels at coverage 0.7: a 32-bit running sum drifts by whole pixels.
  Plane plane(400, 400);
  plane.fill(0, 0, 400, 400, 178.5f);
  const auto split = levelPlanes(plane.values, {0, 160000}, Levels{255});
  ASSERT_TRUE(split);
  const float coverage = 178.5f / 255;
  double exact = 0;
  float naive = 0;
  for (int i = 0; i < 160000; ++i) {
    exact += double(coverage);
    naive += coverage;
  }
  ASSERT_GT(std::abs(double(naive) - exact), 1.0);
  EXPECT_EQ((*split)[0].coverageSum, float(exact));
}

TEST(OpacityLevelsTest, CancelledLevelsAndPlanes) {
  Plane plane(100, 100);
  plane.fill(0, 0, 60, 60, 255);
  plane.fill(60, 0, 40, 60, 100);
  plane.fill(0, 70, 100, 30, 9);
  int budget = 3;
  // Counting cancelled: the single level maxAlpha.
  EXPECT_EQ(plane.levels(4, budget, CancelToken::cancelled()), (Levels{255}));
  EXPECT_EQ(budget, 3);
  const Levels full = plane.levels(4, budget);
  EXPECT_EQ(full, (Levels{255, 100, 9}));
  // Halo scan cancelled (the polls after the histogram's): levels without the halo.
  const CancelToken counting = CancelToken::afterPolls(1L << 40);
  int spare = 3;
  plane.levels(4, spare, counting);
  const long histogramPolls = (10000 + 4095) / 4096;
  for (long k = histogramPolls + 1; k <= counting.pollCount(); ++k) {
    budget = 3;
    EXPECT_EQ(plane.levels(4, budget, CancelToken::afterPolls(k)), (Levels{255, 100})) << k;
    EXPECT_EQ(budget, 3);
  }

  EXPECT_FALSE(levelPlanes(plane.values, plane.range(), full, CancelToken::cancelled()));
  EXPECT_FALSE(levelPlanes(plane.values, plane.range(), Levels{255}, CancelToken::cancelled()));
  const CancelToken planes = CancelToken::afterPolls(1L << 40);
  ASSERT_TRUE(levelPlanes(plane.values, plane.range(), full, planes));
  for (long k = 1; k <= planes.pollCount(); ++k)
    EXPECT_FALSE(levelPlanes(plane.values, plane.range(), full, CancelToken::afterPolls(k))) << k;
}

namespace {

// A seeded image's foreground alpha and one colour's pixels in it: a glow of
// faint alphas (reaching the image's rim on some seeds), solid and partial
// blocks, and scattered pixels at any alpha, many of them off whole numbers.
// Other colours' pixels hold alphas too.
struct ColourInImage {
  int width = 0, height = 0;
  std::vector<float> alpha;
  std::vector<std::uint32_t> pixels;  // the colour's, ascending
  std::vector<float> plane;           // its alpha at its pixels, 0 elsewhere
  float maxAlpha = 0;

  ColourInImage(unsigned seed, int w, int h) : width(w), height(h) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float a, float b) {
      return std::uniform_real_distribution<float>(a, b)(rng);
    };
    const auto n = std::size_t(w) * std::size_t(h);
    alpha.assign(n, 0.0f);
    std::vector<bool> own(n, false);
    const auto block = [&](int x0, int y0, int bw, int bh, float lo, float hi) {
      for (int y = std::max(y0, 0); y < std::min(y0 + bh, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + bw, w); ++x) {
          const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
          alpha[i] = lo == hi ? lo : uniform(lo, hi);
          own[i] = true;
        }
    };
    const int edge = seed % 2 ? -3 : int(rng() % 20);
    block(edge, edge, w / 2, h / 3, 1.5f, 15.5f);  // a glow
    block(w / 3, h / 2, w / 3, h / 4, 255, 255);
    block(int(rng() % unsigned(w)), int(rng() % unsigned(h)), w / 4, h / 5, 100, 180);
    for (std::size_t i = 0; i < n; ++i) {
      if (rng() % 15 != 0) continue;
      const unsigned pick = rng() % 20;
      alpha[i] = pick == 0 ? std::ldexp(uniform(1, 2), -int(rng() % 24))  // faint strays, some tiny
                 : pick < 7 ? float(33 + rng() % 223)
                            : uniform(33, 255);
      own[i] = rng() % 4 != 0;  // some belong to other colours
    }
    plane.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
      if (own[i] && alpha[i] > 0) {
        pixels.push_back(std::uint32_t(i));
        plane[i] = alpha[i];
        maxAlpha = std::max(maxAlpha, alpha[i]);
      }
  }

  PixelRange range() const { return {pixels.front(), std::size_t(pixels.back()) + 1}; }
  PlaneBounds box() const {
    PlaneBounds b{width, height, 0, 0};
    for (const std::uint32_t p : pixels) {
      const int x = int(p % std::uint32_t(width)), y = int(p / std::uint32_t(width));
      b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
    }
    return b;
  }
};

}  // namespace

// The levels from histograms of runs of the colour's pixels, joined, with
// the glow's interior found among the colour's own pixels: the levels and
// the halo budget of the whole-plane pass.
TEST(OpacityLevelsTest, LevelsFromJoinedRunsEqualTheWholePlane) {
  int halos = 0;
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    const ColourInImage c(seed, 97, 83);
    for (const int maxLevels : {4, 8}) {
      int budget = 1, runBudget = 1;
      const Levels expected =
          opacityLevels(c.plane, maxLevels, c.width, c.range(), budget, c.maxAlpha);
      AlphaHistogram joined;
      const std::size_t third = c.pixels.size() / 3;
      for (const auto& [first, last] :
           {std::pair{std::size_t(0), third}, std::pair{third, third + 1},
            std::pair{third + 1, c.pixels.size()}})
        joined.join(alphaHistogram({c.pixels.data() + first, last - first}, c.alpha));
      EXPECT_EQ(opacityLevels(joined, c.pixels, c.alpha, c.width, c.height, maxLevels, runBudget,
                              c.maxAlpha, {}),
                expected)
          << "seed " << seed << " maxLevels " << maxLevels;
      EXPECT_EQ(runBudget, budget);
      halos += budget == 0;
    }
  }
  EXPECT_GT(halos, 0);  // the glows made some halos
}

// Each level split off alone over the colour's box, on the calling thread
// and in bands of rows on pools: the coverage, sum and solid count of the
// whole-plane split, to the bit. Whole alphas give sums the bands can join
// exactly; fractional ones, sums that must be added again in pixel order.
TEST(OpacityLevelsTest, OneLevelAloneEqualsItsShareOfTheSplit) {
  for (const unsigned seed : {7u, 8u, 9u}) {
    for (const bool wholeAlphas : {false, true}) {
      ColourInImage c(seed, 120, 70);
      if (wholeAlphas) {
        for (float& a : c.alpha) a = std::ceil(a);
        for (std::size_t i = 0; i < c.plane.size(); ++i)
          if (c.plane[i] > 0) c.plane[i] = c.alpha[i];
      }
      const PlaneBounds box = c.box();
      for (const Levels& levels : {Levels{c.maxAlpha}, Levels{250, 140, 60, 9.5f}}) {
        const auto split = levelPlanes(c.plane, c.range(), levels);
        ASSERT_TRUE(split);
        for (std::size_t k = 0; k < levels.size(); ++k) {
          const LevelPlane& whole = (*split)[k];
          for (const auto& [workers, rows] :
               {std::pair{1u, std::size_t(0)}, std::pair{2u, std::size_t(1)},
                std::pair{8u, std::size_t(3)}, std::pair{8u, std::size_t(0)}}) {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << seed << " whole " << wholeAlphas << " level " << k
                         << " workers " << workers << " rows " << rows);
            WorkerPool pool(workers, {}, rows ? std::optional<std::size_t>(rows) : std::nullopt);
            const auto alone = levelPlane(box, c.pixels, c.alpha, c.width, levels, k, {}, &pool);
            ASSERT_TRUE(alone);
            EXPECT_EQ(alone->coverageSum, whole.coverageSum);
            EXPECT_EQ(alone->solidCount, whole.solidCount);
            std::vector<float> spread(whole.coverage.size(), 0.0f);
            const auto bw = std::size_t(box.x1 - box.x0);
            for (int y = box.y0; y < box.y1; ++y)
              for (int x = box.x0; x < box.x1; ++x)
                spread[std::size_t(y) * std::size_t(c.width) + std::size_t(x)] =
                    alone->coverage.values
                        .data()[std::size_t(y - box.y0) * bw + std::size_t(x - box.x0)];
            EXPECT_EQ(spread, whole.coverage);
          }
        }
      }
    }
  }
  const ColourInImage c(10, 50, 40);
  WorkerPool pool(4, {}, std::size_t(2));
  for (WorkerPool* on : {static_cast<WorkerPool*>(nullptr), &pool})
    EXPECT_FALSE(levelPlane(c.box(), c.pixels, c.alpha, c.width, Levels{255, 100}, 1,
                            CancelToken::cancelled(), on));
}

// The levels kept as masks, all at once and each alone: a level's cells are
// set exactly where the whole-plane split's coverage reaches the threshold
// (the rim and every other cell clear), with the split's sum and count to the
// bit, for one level, a few, and more than a colour ever has.
TEST(OpacityLevelsTest, LevelMasksAreTheSplitAtTheThreshold) {
  Levels many;
  for (int k = 0; k < 20; ++k) many.push_back(255.0f - 12.5f * float(k));
  for (const unsigned seed : {7u, 8u, 9u, 10u}) {
    const ColourInImage c(seed, 90, 60);
    const PlaneBounds box = c.box();
    const auto mw = std::size_t(box.x1 - box.x0 + 2), mh = std::size_t(box.y1 - box.y0 + 2);
    for (const Levels& levels : {Levels{c.maxAlpha}, Levels{250, 140, 60, 9.5f}, many}) {
      const auto split = levelPlanes(c.plane, c.range(), levels);
      ASSERT_TRUE(split);
      for (const float inside : {0.02f, 0.5f, 1.0f}) {
        auto masks = levelMasks(box, c.pixels, c.alpha, c.width, levels, inside, {});
        ASSERT_TRUE(masks);
        ASSERT_EQ(masks->size(), levels.size());
        for (std::size_t k = 0; k < levels.size(); ++k) {
          SCOPED_TRACE(::testing::Message() << "seed " << seed << " levels " << levels.size()
                                            << " level " << k << " inside " << inside);
          const LevelPlane& whole = (*split)[k];
          std::vector<std::uint8_t> expected(mw * mh, 0);
          for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
              expected[std::size_t(y - box.y0 + 1) * mw + std::size_t(x - box.x0 + 1)] =
                  whole.coverage[std::size_t(y) * std::size_t(c.width) + std::size_t(x)] >= inside;
          const auto cellsOf = [&](MaskLevel& level) {
            const std::uint8_t* cells = level.mask.cells.as<std::uint8_t>();
            return std::vector<std::uint8_t>(cells, cells + mw * mh);
          };
          MaskLevel& level = (*masks)[k];
          EXPECT_EQ(cellsOf(level), expected);
          EXPECT_EQ(level.coverageSum, whole.coverageSum);
          EXPECT_EQ(level.solidCount, whole.solidCount);
          auto alone = levelMask(box, c.pixels, c.alpha, c.width, levels, k, inside, {});
          ASSERT_TRUE(alone);
          EXPECT_EQ(cellsOf(*alone), expected);
          EXPECT_EQ(alone->coverageSum, whole.coverageSum);
          EXPECT_EQ(alone->solidCount, whole.solidCount);
        }
      }
    }
    EXPECT_FALSE(levelMasks(box, c.pixels, c.alpha, c.width, Levels{c.maxAlpha}, 0.5f,
                            CancelToken::cancelled()));
  }
}

// A sum whose float sits on a tie: 1 + 2^-24 rounds to 1, and the four terms
// of 2^-54 on the next row vanish one by one in pixel order, but together,
// summed apart in a band of their own, they would tip it to the next float.
TEST(OpacityLevelsTest, LevelSumInBandsKeepsThePixelOrdersRounding) {
  const int width = 4, height = 2;
  std::vector<float> alpha(8, 0.0f);
  alpha[0] = 255;
  alpha[1] = 255 * std::ldexp(1.0f, -24);
  for (int i = 4; i < 8; ++i) alpha[std::size_t(i)] = 255 * std::ldexp(1.0f, -54);
  const std::vector<std::uint32_t> pixels{0, 1, 4, 5, 6, 7};
  const auto whole = levelPlanes(alpha, {0, 8}, Levels{255});
  ASSERT_TRUE(whole);
  EXPECT_EQ((*whole)[0].coverageSum, 1.0f);
  WorkerPool pool(2, {}, std::size_t(1));
  const auto banded =
      levelPlane({0, 0, width, height}, pixels, alpha, width, Levels{255}, 0, {}, &pool);
  ASSERT_TRUE(banded);
  EXPECT_EQ(banded->coverageSum, 1.0f);
}
