/*
 * Exercises the `ColorLayers` palette code: colour keys, histogram buckets and their order, the
 * count and separation rules for automatic seeds, fixed colour counts, k-means refinement, blend
 * detection and cancellation. Several tests rebuild the result with plain reference code
 * (`referenceKMeans`, `referenceFixedPalette`) and compare float bit patterns. This way, any
 * change in the order in which sums are taken shows up, on random clustered samples as well as on
 * corpus images when the corpus is present.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ColorPrinting.h"
#include "Corpus.h"
#include "sketchloom/Palette.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

constexpr Color3 kRed{255, 0, 0};
constexpr Color3 kBlue{0, 0, 255};
constexpr Color3 kGreen{0, 255, 0};

void append(std::vector<Color3>& samples, Color3 c, int count) {
  samples.insert(samples.end(), std::size_t(count), c);
}

// Passes a count of 0 with the third argument true and coarse keys, the automatic mode whose
// thresholds the tests below probe.
std::vector<Color3> automaticPalette(const std::vector<Color3>& samples, int maxColors = 8) {
  return palette(samples, 0, true, false, maxColors);
}

// k-means as plainly as it can be written: every round visits every sample
// in order and asks every seed.
std::vector<Color3> referenceKMeans(const std::vector<Color3>& samples, std::vector<Color3> seeds) {
  // With one seed the first round already gives the mean of every sample. Otherwise exactly ten
  // rounds run, with no early stop.
  const int rounds = seeds.size() == 1 ? 1 : 10;
  for (int round = 0; round < rounds; ++round) {
    std::vector<ColorSum> sums(seeds.size());
    std::vector<std::int64_t> counts(seeds.size(), 0);
    for (const Color3& c : samples) {
      std::size_t best = 0;
      for (std::size_t s = 1; s < seeds.size(); ++s)
        if (squaredDistance(c, seeds[s]) < squaredDistance(c, seeds[best])) best = s;
      sums[best].add(c);
      ++counts[best];
    }
    for (std::size_t s = 0; s < seeds.size(); ++s)
      if (counts[s] > 0) seeds[s] = sums[s].mean(counts[s]);
  }
  return seeds;
}

std::vector<std::uint32_t> bitsOf(const std::vector<Color3>& colors) {
  std::vector<std::uint32_t> bits;
  for (const Color3& c : colors)
    for (const float v : {c.r, c.g, c.b}) bits.push_back(std::bit_cast<std::uint32_t>(v));
  return bits;
}

void expectReferenceKMeans(const std::vector<Color3>& samples, const std::vector<Color3>& seeds,
                           const std::string& what) {
  std::vector<Color3> refined = seeds;
  // `refineSeeds` works in place. A false return counts as a failure here.
  ASSERT_TRUE(refineSeeds(samples, refined)) << what;
  EXPECT_EQ(bitsOf(refined), bitsOf(referenceKMeans(samples, seeds))) << what;
}

}  // namespace

// The cases show coarse keys splitting each channel into steps of 32, combined as r × 64 + g × 8 +
// b: 31.9 gives 0, while 32 and 63.5 give 1. Exact keys round each channel to the nearest byte,
// with halves going up: 63.5 gives 0x40 and 127.5 gives 0x80.
TEST(PaletteTest, ColourKeys) {
  struct Case {
    Color3 c;
    std::uint32_t coarse, exact;
  } cases[] = {
      {{0, 0, 0}, 0, 0},
      {{255, 255, 255}, 511, 0xffffff},
      {{31.9f, 32, 63.5f}, 0 * 64 + 1 * 8 + 1, 0x202040},
      {{254.5f, 0.49f, 127.5f}, 7 * 64 + 0 + 3, 0xff0080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coarseColorKey(c.c), c.coarse);
    EXPECT_EQ(exactColorKey(c.c), c.exact);
  }
}

// Counts of 7, 5, 2 and 2 put keys 2 and 1 first. The tie at 2 goes to the smaller key 3 before 9,
// and the first two buckets end with 0x010101.
TEST(PaletteTest, BucketsAreOrderedByCountThenKey) {
  ColorHistogram histogram(ColorKeyKind::exact);
  for (const auto& [c, n] : std::vector<std::pair<Color3, int>>{
           {{9, 9, 9}, 2}, {{1, 1, 1}, 5}, {{3, 3, 3}, 2}, {{2, 2, 2}, 7}})
    for (int i = 0; i < n; ++i) histogram.add(c);
  std::vector<std::uint32_t> keys;
  for (const ColorBucket& b : sortedBuckets(histogram)) keys.push_back(b.key);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{0x020202, 0x010101, 0x030303, 0x090909}));
  EXPECT_EQ(firstBuckets(histogram, 2).back().key, 0x010101u);
}

TEST(PaletteTest, ExactHistogramKeepsManyDistinctColours) {
  ColorHistogram histogram(ColorKeyKind::exact);
  for (int i = 0; i < 100000; ++i)
    histogram.add({float(i % 256), float(i / 256 % 256), float(7 + i / 65536)});
  for (int i = 0; i < 256; ++i) histogram.add({float(i), 0, 7});
  EXPECT_EQ(histogram.size(), 100000u);
  const auto buckets = sortedBuckets(histogram);
  ASSERT_EQ(buckets.size(), 100000u);
  EXPECT_EQ(buckets.front().count, 2);
  EXPECT_EQ(buckets.front().key, 7u);
  EXPECT_EQ(buckets[255].mean(), (Color3{255, 0, 7}));
}

TEST(PaletteTest, OneSeedGivesTheMeanOfAllSamples) {
  std::vector<Color3> samples;
  append(samples, {10, 10, 10}, 100);
  append(samples, {20, 20, 20}, 50);  // same coarse cell
  // (100 × 10 + 50 × 20) / 150 on each channel.
  const Color3 mean{float(2000.0 / 150), float(2000.0 / 150), float(2000.0 / 150)};
  EXPECT_EQ(automaticPalette(samples), std::vector<Color3>{mean});
}

TEST(PaletteTest, FixedCountIsLimitedByTheBuckets) {
  std::vector<Color3> samples;
  append(samples, kRed, 30);
  append(samples, kBlue, 20);
  struct Case {
    int colorCount;
    std::vector<Color3> palette;
  } cases[] = {{3, {kRed, kBlue}}, {2, {kRed, kBlue}}, {0, {{153, 0, 102}}}, {-5, {{153, 0, 102}}}};
  for (const Case& c : cases)
    EXPECT_EQ(palette(samples, c.colorCount, false, false, 8), c.palette) << c.colorCount;
}

TEST(PaletteTest, ExactKeysSeedTheMostFrequentColours) {
  // Coarse cells would merge these; exact keys keep the four most frequent,
  // and k-means then pulls in the rare colour next to each.
  const Color3 a{10, 10, 10}, b{20, 10, 10}, c{10, 20, 10}, d{10, 10, 20};
  std::vector<Color3> samples;
  append(samples, a, 1000);
  append(samples, b, 900);
  append(samples, c, 800);
  append(samples, d, 700);
  append(samples, {21, 10, 10}, 1);
  const auto result = palette(samples, 4, false, true, 8);
  // The 900 samples of b plus the one at 21 give (900 × 20 + 21) / 901 on red.
  const Color3 pulled{float((900.0 * 20 + 21) / 901), 10, 10};
  EXPECT_EQ(result, (std::vector<Color3>{a, pulled, c, d}));
  // With coarse keys all fall into one cell: a single colour.
  EXPECT_EQ(palette(samples, 4, false, false, 8).size(), 1u);
}

TEST(PaletteTest, AutomaticSeedsNeedCountAndSeparation) {
  // 10,000 samples: minCount 20, minSmall 4.
  struct Case {
    const char* what;
    Color3 rare;
    int rareCount;
    std::size_t colours;
  } cases[] = {
      {"rare and distinct joins", kGreen, 10, 3},      {"below minSmall", kGreen, 3, 2},
      {"joins in the first pass", kGreen, 20, 3},      {"within 96 of red", {255, 90, 0}, 10, 2},
      {"blend of red and blue", {128, 0, 128}, 10, 2},
  };
  for (const Case& c : cases) {
    std::vector<Color3> samples;
    append(samples, kRed, 5000);
    append(samples, kBlue, 5000 - c.rareCount);
    append(samples, c.rare, c.rareCount);
    const auto result = automaticPalette(samples);
    EXPECT_EQ(result.size(), c.colours) << c.what;
  }

  // Below 2,500 samples minCount and minSmall are both 4: nothing is rare.
  std::vector<Color3> small;
  append(small, kRed, 1000);
  append(small, kBlue, 1000);
  append(small, kGreen, 3);
  // The 3 green samples fall below the minimum of 4.
  EXPECT_EQ(automaticPalette(small).size(), 2u);
}

TEST(PaletteTest, FirstPassSeedsAreMoreThan24Apart) {
  std::vector<Color3> samples;
  append(samples, {40, 100, 100}, 500);
  // Since 64 is not more than 24 away from 40, it does not become a seed of its own. That leaves
  // (100, 100, 100) as the second colour, with nothing pulled into it.
  append(samples, {64, 100, 100}, 400);   // exactly 24 away: merged by k-means
  append(samples, {100, 100, 100}, 300);  // 60 from the first, 36 from the second
  const auto result = automaticPalette(samples);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[1], (Color3{100, 100, 100}));
}

TEST(PaletteTest, AutomaticPaletteStopsAtMaxColors) {
  std::vector<Color3> samples;
  // Eight well-separated colours, counted 1000 down to 993, so their order is fixed. The palette
  // holds min(maxColors, 8) of them.
  for (int k = 0; k < 8; ++k) append(samples, {float(k * 32), float(255 - k * 32), 0}, 1000 - k);
  EXPECT_EQ(automaticPalette(samples, 5).size(), 5u);
  EXPECT_EQ(automaticPalette(samples, 12).size(), 8u);
}

TEST(PaletteTest, LargeFlatAreasAverageExactly) {
  // 400 × 400 samples of each colour: 32-bit sums would miss by whole levels.
  const Color3 a{231, 77, 13}, b{3, 250, 199};
  std::vector<Color3> samples;
  append(samples, a, 160000);
  append(samples, b, 160000);
  float naive = 0;
  // Summing one value 160,000 times in float drifts at least half a level, which the assertion
  // confirms. The palette's means must come out exact regardless.
  for (int i = 0; i < 160000; ++i) naive += a.r;
  ASSERT_GE(std::abs(naive / 160000 - a.r), 0.5f);
  // Equal counts: the smaller key (b) comes first.
  EXPECT_EQ(automaticPalette(samples), (std::vector<Color3>{b, a}));
  EXPECT_EQ(palette(samples, 2, false, true, 8), (std::vector<Color3>{b, a}));
}

TEST(PaletteTest, KMeansMovesSeedsToTheirClusterMeans) {
  // Seeds start at 0 and 60; after the first round 60 goes over to the
  // lower seed, and the split 0 + 60 | 120 + 250 then holds.
  std::vector<Color3> samples;
  append(samples, {0, 0, 0}, 100);
  append(samples, {60, 0, 0}, 60);
  append(samples, {120, 0, 0}, 60);
  append(samples, {250, 0, 0}, 40);
  // With exact keys the two fullest buckets are 0 (100 samples) and the tie at 60 samples, won by
  // the smaller key 60. The result is 60 × 60 / 160 and (120 × 60 + 250 × 40) / 100.
  const auto result = palette(samples, 2, false, true, 8);
  EXPECT_EQ(result,
            (std::vector<Color3>{{float(3600.0 / 160), 0, 0}, {float(17200.0 / 100), 0, 0}}));
}

TEST(PaletteTest, BlendTest) {
  const std::vector<Color3> redBlue{kRed, kBlue};
  struct Case {
    std::vector<Color3> palette;
    Color3 c;
    bool blend;
  } cases[] = {
      {{kRed}, {255, 0, 0}, false},
      {redBlue, {127.5f, 0, 127.5f}, true},
      {redBlue, {127.5f, 23.9f, 127.5f}, true},
      {redBlue, {127.5f, 24, 127.5f}, false},
      {redBlue, {280, 0, 0}, false},  // beyond red: measured from red itself, 25 away
      {redBlue, {270, 0, 0}, true},
      {{kRed, kRed}, {255, 10, 0}, false},  // zero-length pair skipped
      {{kRed, kRed, kBlue}, {127.5f, 0, 127.5f}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(isBlend(c.palette, c.c), c.blend) << c.c.r << " " << c.c.g;
}

TEST(PaletteTest, CancelledPaletteIsEmpty) {
  std::vector<Color3> samples;
  append(samples, kRed, 9000);
  append(samples, kBlue, 9000);
  EXPECT_TRUE(palette(samples, 0, true, false, 8, CancelToken::cancelled()).empty());
  // A count this large is never reached, so the run completes and records how many times it
  // polled.
  const CancelToken counting = CancelToken::afterPolls(1L << 40);
  ASSERT_EQ(palette(samples, 0, true, false, 8, counting).size(), 2u);
  for (long k = 1; k <= counting.pollCount(); ++k)
    EXPECT_TRUE(palette(samples, 0, true, false, 8, CancelToken::afterPolls(k)).empty()) << k;
}

TEST(PaletteTest, KMeansEqualsTheStraightforwardRoundsOnRandomSamples) {
  // Runs of clustered colours, as image rows give them: 8-bit channels, the
  // fractions unpremultiplying leaves, and channels so fine that 64-bit
  // sums round and the samples' own order decides the last bit.
  enum Kind { wholeLevels, fractions, fine };
  for (const Kind kind : {wholeLevels, fractions, fine}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      // Adding the kind gives each kind its own random stream.
      std::mt19937 random(seed * 7919 + std::uint32_t(kind));
      std::uniform_real_distribution<float> unit(0, 1);
      const auto channel = [&](float centre) {
        // Each channel lands within 45 of its centre, clamped to 0…255.
        const float v = std::clamp(centre + (unit(random) - 0.5f) * 90, 0.0f, 255.0f);
        switch (kind) {
          case wholeLevels:
            return std::round(v);
          case fractions:
            // Dividing a whole level by a random 1…255 and multiplying by 255 leaves fractional
            // values whose sums can round.
            return std::round(v) * 255.0f / float(1 + int(unit(random) * 254));
          case fine:
            // About 30% of values shrink by 1e-6, so large and tiny values mix in one sum.
            return unit(random) < 0.3f ? v * 1e-6f : v;
        }
        return v;
      };
      // Two to six centres, with samples added in runs of 1 to 12 equal colours.
      std::vector<Color3> centres(2 + seed % 5);
      for (Color3& c : centres) c = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
      std::vector<Color3> samples;
      while (samples.size() < 30000) {
        const Color3& centre =
            centres[std::size_t(unit(random) * float(centres.size())) % centres.size()];
        const Color3 c{channel(centre.r), channel(centre.g), channel(centre.b)};
        samples.insert(samples.end(), std::size_t(1 + unit(random) * 12), c);
      }
      // One seed, three seeds, and more seeds than there are centres.
      for (const std::size_t k : {std::size_t(1), std::size_t(3), centres.size() + 2}) {
        std::vector<Color3> seeds;
        for (std::size_t i = 0; i < k; ++i) seeds.push_back(samples[(i * 7717) % samples.size()]);
        expectReferenceKMeans(samples, seeds,
                              "kind " + std::to_string(kind) + " seed " + std::to_string(seed) +
                                  " k " + std::to_string(k));
      }
    }
  }
}

TEST(PaletteTest, KMeansAddsSamplesInTheirOwnOrderWhereSumsRound) {
  // 1 + 2^-24 lies halfway between two floats. Each 2^-54 added to it on its
  // own is lost to rounding; six of them added at once would lift the sum
  // past the midpoint and the mean to the float above 0.125.
  const float tiny = std::ldexp(1.0f, -54);
  std::vector<Color3> samples{{1, 0, 0}, {std::ldexp(1.0f, -24), 0, 0}};
  append(samples, {tiny, 0, 0}, 6);
  const std::vector<Color3> seeds{{0, 0, 0}, {200, 0, 0}};
  expectReferenceKMeans(samples, seeds, "rounding sums");
  std::vector<Color3> refined = seeds;
  ASSERT_TRUE(refineSeeds(samples, refined));
  // Both samples of size 1 and 2^-24, and the tiny ones, are nearer the seed at 0 than the one at
  // 200. The mean of all eight, taken from the in-order sum, comes out exactly 1/8.
  EXPECT_EQ(refined[0].r, 0.125f);
}

TEST(PaletteTest, KMeansEqualsTheStraightforwardRoundsOnCorpusImages) {
  SKETCHLOOM_REQUIRE_CORPUS();
  for (const char* folder : {"icons", "logos", "emoji", "opaque"}) {
    for (const auto& path : sketchloom::testing::corpusImages(folder)) {
      const auto bitmap = sketchloom::testing::loadPNG(path);
      ASSERT_TRUE(bitmap) << path;
      // Images over 256 × 256 pixels are skipped, as are fully transparent pixels and images left
      // with no samples.
      if (bitmap->pixelCount() > 256 * 256) continue;
      std::vector<Color3> samples;
      for (std::size_t i = 0; i < bitmap->pixelCount(); ++i)
        if (bitmap->alpha()[i] > 0)
          samples.push_back({bitmap->red()[i], bitmap->green()[i], bitmap->blue()[i]});
      if (samples.empty()) continue;
      std::vector<Color3> seeds;
      // Six seeds are spread evenly through the sample order.
      for (std::size_t i = 0; i < 6; ++i) seeds.push_back(samples[i * samples.size() / 6]);
      expectReferenceKMeans(samples, seeds, path.string());
    }
  }
}

TEST(PaletteTest, KMeansOverMoreDistinctColoursThanItCollectsEqualsTheStraightforwardRounds) {
  // 70 000 samples, nearly all distinct: k-means goes sample by sample.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> level(0, 255);
  std::vector<Color3> samples;
  for (int i = 0; i < 70000; ++i) samples.push_back({level(random), level(random), level(random)});
  const std::vector<Color3> seeds{samples[0], samples[100], samples[2000], samples[30000]};
  expectReferenceKMeans(samples, seeds, "many distinct colours");
}

namespace {

// A palette of `k` colours as plainly as it can be made: the histogram filled
// sample by sample, the k fullest buckets' means as seeds, plain k-means.
std::vector<Color3> referenceFixedPalette(const std::vector<Color3>& samples, int k,
                                          bool exactKeys) {
  // The histogram is built with coarse or exact keys as asked. The k fullest buckets, in sorted
  // order, supply the seeds.
  ColorHistogram histogram(exactKeys ? ColorKeyKind::exact : ColorKeyKind::coarse);
  for (const Color3& c : samples) histogram.add(c);
  std::vector<Color3> seeds;
  for (const ColorBucket& bucket : firstBuckets(histogram, std::size_t(k)))
    seeds.push_back(bucket.mean());
  return referenceKMeans(samples, seeds);
}

// Colours in runs round a few centres: whole levels (whose sums are exact and
// may be taken per distinct colour) or fractions (whose sums may round).
std::vector<Color3> clusteredSamples(std::uint32_t seed, bool whole) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Color3> centres(2 + seed % 5);
  for (Color3& c : centres) c = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
  std::vector<Color3> samples;
  while (samples.size() < 20000) {
    const Color3& centre =
        centres[std::size_t(unit(random) * float(centres.size())) % centres.size()];
    const auto channel = [&](float v) {
      v = std::clamp(v + (unit(random) - 0.5f) * 90, 0.0f, 255.0f);
      // Non-whole channels are scaled by 1e-6 so that their sums round.
      return whole ? std::round(v) : v * 1e-6f;
    };
    const Color3 c{channel(centre.r), channel(centre.g), channel(centre.b)};
    samples.insert(samples.end(), std::size_t(1 + unit(random) * 12), c);
  }
  return samples;
}

}  // namespace

TEST(PaletteTest, FixedPalettesEqualTheStraightforwardHistogramAndRounds) {
  // Five seeds × whole or fractional × coarse or exact keys × k of 1, 3 and 6 give 60 comparisons.
  for (std::uint32_t seed = 1; seed <= 5; ++seed)
    for (const bool whole : {true, false})
      for (const bool exactKeys : {false, true})
        for (const int k : {1, 3, 6}) {
          const std::vector<Color3> samples = clusteredSamples(seed, whole);
          EXPECT_EQ(bitsOf(palette(samples, k, false, exactKeys, 8)),
                    bitsOf(referenceFixedPalette(samples, k, exactKeys)))
              << "seed " << seed << " whole " << whole << " exact keys " << exactKeys << " k " << k;
        }
}

TEST(PaletteTest, FixedPalettesEqualTheStraightforwardOnesOnCorpusImages) {
  SKETCHLOOM_REQUIRE_CORPUS();
  for (const char* folder : {"icons", "emoji", "opaque", "pixelart"}) {
    for (const auto& path : sketchloom::testing::corpusImages(folder)) {
      const auto bitmap = sketchloom::testing::loadPNG(path);
      ASSERT_TRUE(bitmap) << path;
      // Images over 128 × 128 pixels are skipped. Each remaining one is compared at 5 colours with
      // both key kinds.
      if (bitmap->pixelCount() > 128 * 128) continue;
      std::vector<Color3> samples;
      for (std::size_t i = 0; i < bitmap->pixelCount(); ++i)
        if (bitmap->alpha()[i] > 0)
          samples.push_back({bitmap->red()[i], bitmap->green()[i], bitmap->blue()[i]});
      if (samples.empty()) continue;
      for (const bool exactKeys : {false, true})
        EXPECT_EQ(bitsOf(palette(samples, 5, false, exactKeys, 8)),
                  bitsOf(referenceFixedPalette(samples, 5, exactKeys)))
            << path.filename() << " exact keys " << exactKeys;
    }
  }
}
