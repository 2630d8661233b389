#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ColorPrinting.h"
#include "Corpus.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Palette.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

// The colour planes and foreground alpha the quantiser reads.
struct Pixels {
  std::vector<float> red, green, blue, alpha;

  explicit Pixels(std::size_t n = 0) : red(n), green(n), blue(n), alpha(n) {}

  void set(std::size_t i, Color3 c, float a = 255) {
    red[i] = c.r;
    green[i] = c.g;
    blue[i] = c.b;
    alpha[i] = a;
  }
  void add(Color3 c, std::size_t count, float a = 255) {
    red.insert(red.end(), count, c.r);
    green.insert(green.end(), count, c.g);
    blue.insert(blue.end(), count, c.b);
    alpha.insert(alpha.end(), count, a);
  }
  float maxAlpha() const {
    float m = 0;
    for (const float a : alpha) m = std::max(m, a);
    return m;
  }
  Quantization quantize(bool hasRealAlpha, std::optional<int> colorCount, bool pixelExact,
                        const CancelToken& cancel = {}) const {
    return ColorLayers::quantize(red, green, blue, alpha, hasRealAlpha, colorCount.value_or(0),
                                 maxAlpha(), !colorCount, pixelExact, cancel);
  }
};

// A colour of its own for each index below 4096; below 256 their exact keys
// ascend with the index.
Color3 distinctColor(std::size_t k) {
  return {float(k / 16 % 16 * 16), float(k % 16 * 16), float(k / 256 * 16)};
}

}  // namespace

TEST(ColorQuantizerTest, AlphaCut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float maxAlpha;
    bool real;
    float cut;
  } cases[] = {
      {128, true, 16},    {4, true, 1},         {255, true, 31.875f},
      {0, true, 31.875f}, {nan, true, 31.875f}, {200, false, 200.0f * 200.0f / 255.0f},
      {255, false, 200},  {300, false, 200},    {nan, false, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(alphaCut(c.maxAlpha, c.real), c.cut) << c.maxAlpha;
  EXPECT_NEAR(alphaCut(200, false), 156.86f, 0.005f);
}

TEST(ColorQuantizerTest, SampleStride) {
  struct Case {
    std::size_t qualifying, stride;
  } cases[] = {{1, 1}, {39999, 1}, {40000, 1}, {79999, 1}, {80000, 2}, {100000, 2}, {120000, 3}};
  for (const Case& c : cases) EXPECT_EQ(sampleStride(c.qualifying), c.stride) << c.qualifying;
}

TEST(ColorQuantizerTest, SamplesTakeTheFirstThenEveryStrideth) {
  Pixels p(10);
  for (std::size_t i = 0; i < 10; ++i) p.set(i, {float(i), 0, 0}, i % 3 == 1 ? 0.0f : 100.0f);
  // Qualifying pixels 0 2 3 5 6 8 9.
  const auto every = sampleColors(p.red, p.green, p.blue, p.alpha, 50, 1);
  const auto third = sampleColors(p.red, p.green, p.blue, p.alpha, 50, 3);
  ASSERT_TRUE(every && third);
  EXPECT_EQ(every->size(), 7u);
  EXPECT_EQ(*third, (std::vector<Color3>{{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}));
  EXPECT_FALSE(sampleColors(p.red, p.green, p.blue, p.alpha, 50, 1, CancelToken::cancelled()));
}

TEST(ColorQuantizerTest, NothingQualifies) {
  Pixels transparent(50);
  EXPECT_TRUE(transparent.quantize(true, std::nullopt, false).palette.empty());
  EXPECT_TRUE(Pixels().quantize(false, 3, true).palette.empty());
  Pixels keyedNone(50);  // keyed with no subject at all
  EXPECT_TRUE(keyedNone.quantize(false, std::nullopt, true).palette.empty());
}

TEST(ColorQuantizerTest, KeyedImagesPreferOpaquePixels) {
  const Color3 red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
  Pixels withOpaque;
  withOpaque.add(red, 100, 255);
  withOpaque.add(blue, 500, 220);  // above the cut 200, but below 250
  const auto q = withOpaque.quantize(false, std::nullopt, false);
  EXPECT_EQ(q.palette, std::vector<Color3>{red});
  EXPECT_FALSE(q.exactColors);

  // No pixel at 250 or more, largest 200: the cut is 156.86.
  Pixels faint;
  faint.add(red, 100, 200);
  faint.add(blue, 100, 157);
  faint.add(green, 100, 156);
  // Equal counts: blue has the smaller key.
  EXPECT_EQ(faint.quantize(false, std::nullopt, false).palette, (std::vector<Color3>{blue, red}));

  // With its own alpha the cut is 200 × 0.125 = 25 and 250 means nothing special.
  EXPECT_EQ(faint.quantize(true, std::nullopt, false).palette.size(), 3u);
}

TEST(ColorQuantizerTest, PixelExactKeepsFewColoursExactly) {
  // 100 × 100, three opaque colours: exactly those, most frequent first.
  const Color3 a{10.4f, 20, 30}, b{200, 100, 0}, c{0, 0, 0};
  Pixels p;
  p.add(b, 5000);
  p.add(a, 3000);
  p.add(c, 2000);
  const auto q = p.quantize(false, std::nullopt, true);
  EXPECT_TRUE(q.exactColors);
  EXPECT_EQ(q.palette, (std::vector<Color3>{b, a, c}));

  // A single pixel of its own colour stays.
  Pixels lone = p;
  lone.set(17, {90, 90, 250});
  EXPECT_EQ(lone.quantize(false, std::nullopt, true).palette.size(), 4u);
}

TEST(ColorQuantizerTest, ExactPaletteAveragesLargeAreasExactly) {
  // 400 × 400 pixels of one colour: 32-bit sums would be a whole level off.
  const Color3 a{231, 77, 13};
  Pixels p;
  p.add(a, 160000);
  p.add({231.4f, 77, 13}, 1);  // the same exact key
  const auto q = p.quantize(true, std::nullopt, true);
  ASSERT_EQ(q.palette.size(), 1u);
  EXPECT_EQ(q.palette[0], (Color3{float((231.0 * 160000 + double(231.4f)) / 160001), 77, 13}));
  EXPECT_EQ(ColorLayers::exactColorKey(q.palette[0]), ColorLayers::exactColorKey(a));
}

TEST(ColorQuantizerTest, ExactPaletteSizeFollowsThePixelCount) {
  struct Case {
    std::size_t pixels, distinct, colours;
  } cases[] = {
      {40000, 256, 200},  // 8,000,000 ÷ 40,000
      {20000, 256, 256},  // limited to 256
      {2000000, 50, 8},   // above 1,000,000 pixels
  };
  for (const Case& c : cases) {
    // Equal counts but for the first colour, so bucket order is index order.
    Pixels p;
    for (std::size_t k = 0; k < c.distinct; ++k) p.add(distinctColor(k), c.pixels / c.distinct);
    p.add(distinctColor(0), c.pixels % c.distinct);
    const auto q = p.quantize(false, std::nullopt, true);
    EXPECT_TRUE(q.exactColors);
    ASSERT_EQ(q.palette.size(), c.colours) << c.pixels;
    for (std::size_t k = 0; k < c.colours; ++k) EXPECT_EQ(q.palette[k], distinctColor(k));
  }
}

TEST(ColorQuantizerTest, TooManyColoursFallBackToThePaletteBuilder) {
  // Twelve well-separated colours plus 245 stray shades: 257 distinct colours.
  auto build = [](std::size_t padding) {
    Pixels p;
    for (int k = 0; k < 12; ++k) {
      const Color3 c{float(k % 3 * 120), float(k / 3 % 2 * 200), float(k / 6 * 200)};
      p.add(c, 200);
      for (int s = 1; s <= (k < 5 ? 21 : 20); ++s) p.add({c.r, c.g, c.b + float(s)}, 1);
    }
    p.add({0, 0, 0}, padding, 0);  // transparent
    return p;
  };
  const Pixels small = build(0);
  const auto q = small.quantize(true, std::nullopt, true);
  EXPECT_FALSE(q.exactColors);
  EXPECT_EQ(q.palette.size(), 12u);
  // Above 4,000,000 pixels the builder stops at 8.
  const Pixels large = build(4000001);
  EXPECT_EQ(large.quantize(true, std::nullopt, true).palette.size(), 8u);
}

TEST(ColorQuantizerTest, FixedCountInPixelExactStreamsTheSameResult) {
  // Every qualifying pixel is a sample: the streamed palette must equal the
  // one built from the copied list of samples.
  Pixels p(300 * 300);
  for (std::size_t i = 0; i < p.alpha.size(); ++i) {
    const auto x = float(i % 300), y = float(i / 300);
    const float a = float(i * 7919 % 256);
    p.set(i, {x * 0.85f, y * 0.6f + 10, float(int(x + y) % 97) * 2.5f}, a);
  }
  for (const bool real : {true, false}) {
    const auto streamed = p.quantize(real, 5, true);
    const float cut = real ? alphaCut(p.maxAlpha(), true) : 250.0f;
    const auto list = sampleColors(p.red, p.green, p.blue, p.alpha, cut, 1);
    ASSERT_TRUE(list);
    EXPECT_TRUE(streamed.exactColors);
    ASSERT_EQ(streamed.palette.size(), 5u);
    EXPECT_EQ(streamed.palette, palette(*list, 5, false, true, 8));
  }
}

TEST(ColorQuantizerTest, SmoothStyleSamplesWithAStride) {
  // 100,000 qualifying pixels: every second one reaches the palette builder.
  Pixels p;
  for (int k = 0; k < 50000; ++k) {
    p.add({255, 0, 0}, 1);
    p.add({0, 0, 255}, 1);
  }
  const auto q = p.quantize(true, std::nullopt, false);
  EXPECT_FALSE(q.exactColors);
  // Samples 0, 2, 4... are all red.
  EXPECT_EQ(q.palette, (std::vector<Color3>{{255, 0, 0}}));
  EXPECT_EQ(p.quantize(true, 2, false).palette.size(), 1u);
}

TEST(ColorQuantizerTest, CancelledQuantisingIsEmpty) {
  Pixels few;
  few.add({255, 0, 0}, 9000);
  few.add({0, 0, 255}, 9000, 128);
  Pixels many;
  for (std::size_t k = 0; k < 300; ++k) many.add(distinctColor(k), 60);
  struct Case {
    const Pixels* pixels;
    std::optional<int> colorCount;
    bool pixelExact;
  } cases[] = {{&few, std::nullopt, false},
               {&few, std::nullopt, true},
               {&few, 2, true},
               {&many, std::nullopt, true},
               {&many, 3, false}};
  for (const Case& c : cases) {
    EXPECT_TRUE(c.pixels->quantize(true, c.colorCount, c.pixelExact, CancelToken::cancelled())
                    .palette.empty());
    const CancelToken counting = CancelToken::afterPolls(1L << 40);
    ASSERT_FALSE(c.pixels->quantize(true, c.colorCount, c.pixelExact, counting).palette.empty());
    for (long k = 1; k <= counting.pollCount(); ++k)
      EXPECT_TRUE(c.pixels->quantize(true, c.colorCount, c.pixelExact, CancelToken::afterPolls(k))
                      .palette.empty())
          << k;
  }
}

TEST(ColorQuantizerTest, ExactPaletteEqualsThePlainHistogramOnRandomPixels) {
  // Runs of colours whose channels round alike (10.4 and 9.6, 0 and −0), so
  // several colours share a key and its bucket's mean, at alphas round the cut.
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const float nearby[] = {10.4f, 9.6f, 0.0f, -0.0f, 200.5f, 200.49f, 255.0f};
    Pixels p;
    while (p.alpha.size() < 5000) {
      const Color3 c{nearby[between(0, 6)], nearby[between(0, 6)], float(between(0, 3) * 60)};
      p.add(c, std::size_t(between(1, 9)), float(between(0, 3) * 85));
    }
    const auto q = p.quantize(false, std::nullopt, true);
    ASSERT_TRUE(q.exactColors);
    // The palette read plainly: every qualifying pixel into the histogram.
    const float cut = alphaCut(p.maxAlpha(), false);
    const bool anyOpaque =
        std::any_of(p.alpha.begin(), p.alpha.end(), [](float a) { return a >= 250; });
    ColorHistogram histogram(ColorKeyKind::exact);
    for (std::size_t i = 0; i < p.alpha.size(); ++i)
      if (p.alpha[i] >= (anyOpaque ? 250.0f : cut))
        histogram.add(Color3{p.red[i], p.green[i], p.blue[i]});
    std::vector<Color3> expected;
    for (const ColorBucket& bucket : sortedBuckets(histogram)) {
      const Color3 mean = bucket.mean();
      if (std::none_of(expected.begin(), expected.end(),
                       [&](const Color3& c) { return squaredDistance(c, mean) == 0; }))
        expected.push_back(mean);
    }
    EXPECT_EQ(q.palette, expected) << "seed " << seed;
  }
}

namespace {

// The quantiser's steps read plainly: the cut, then every qualifying pixel
// into the exact histogram one by one, else the samples into the palette
// builder as a list.
Quantization plainQuantization(const Pixels& p, bool hasRealAlpha, std::optional<int> colorCount,
                               bool pixelExact) {
  const std::size_t n = p.alpha.size();
  float cut = alphaCut(p.maxAlpha(), hasRealAlpha);
  std::size_t above = 0, opaque = 0;
  for (const float a : p.alpha) above += a >= cut, opaque += a >= 250;
  if (above == 0) return {};
  std::size_t qualifying = above;
  if (!hasRealAlpha && opaque > 0) cut = 250, qualifying = opaque;
  Quantization q;
  if (pixelExact && !colorCount) {
    ColorHistogram histogram(ColorKeyKind::exact);
    for (std::size_t i = 0; i < n; ++i)
      if (p.alpha[i] >= cut) histogram.add(Color3{p.red[i], p.green[i], p.blue[i]});
    if (histogram.size() <= 256) {
      const std::size_t most = std::min<std::size_t>(8000000 / n, 256);
      for (const ColorBucket& bucket : sortedBuckets(histogram)) {
        if (q.palette.size() >= most) break;
        const Color3 mean = bucket.mean();
        if (std::none_of(q.palette.begin(), q.palette.end(),
                         [&](const Color3& c) { return squaredDistance(c, mean) == 0; }))
          q.palette.push_back(mean);
      }
      q.exactColors = true;
      return q;
    }
  }
  q.exactColors = pixelExact && colorCount.has_value();
  const std::size_t stride = q.exactColors ? 1 : sampleStride(qualifying);
  std::vector<Color3> samples;
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (p.alpha[i] >= cut && k++ % stride == 0)
      samples.push_back({p.red[i], p.green[i], p.blue[i]});
  const int maxColors = pixelExact && !q.exactColors ? 12 : 8;
  q.palette = palette(samples, colorCount.value_or(0), !colorCount, q.exactColors, maxColors);
  return q;
}

}  // namespace

TEST(ColorQuantizerTest, QuantisingEqualsThePlainStepsOnRandomPixels) {
  // Few colours and many, whole-numbered channels (sums exact in any order)
  // and channels far apart in scale (sums that must keep the pixel order),
  // alphas round the cuts, in runs of one colour and alone.
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const int colors = seed % 3 == 0 ? 400 : between(1, 40);
    const bool scattered = seed % 4 == 1;
    Pixels p;
    const std::size_t n = std::size_t(between(1, 6000));
    while (p.alpha.size() < n) {
      Color3 c = distinctColor(std::size_t(between(0, colors - 1)));
      if (scattered) c.g += between(0, 3) == 0 ? 1e-6f * float(between(1, 9)) : 0.0f;
      p.add(c, std::size_t(between(1, 12)), float(between(0, 5) * 51));
    }
    for (const bool hasRealAlpha : {false, true})
      for (const bool pixelExact : {false, true})
        for (const std::optional<int> colorCount : {std::optional<int>{}, std::optional<int>{3}}) {
          const Quantization q = p.quantize(hasRealAlpha, colorCount, pixelExact);
          const Quantization expected = plainQuantization(p, hasRealAlpha, colorCount, pixelExact);
          EXPECT_EQ(q.palette, expected.palette)
              << "seed " << seed << " " << hasRealAlpha << pixelExact << colorCount.value_or(0);
          EXPECT_EQ(q.exactColors, expected.exactColors) << "seed " << seed;
        }
  }
}

TEST(ColorQuantizerTest, ExactColoursKeepThePixelOrdersRoundingOnTheCallersThread) {
  // One exact colour whose red sum, counted pixel by pixel, sits on a tie of
  // its float mean: 0.5 + 2^-25 over 8 rounds to 2^-4, and the six reds of
  // 2^-56 that follow vanish one by one. Added as one colour six times over
  // they would tip the mean to the next float.
  Pixels p(64);
  p.set(0, {0.25f + std::ldexp(1.0f, -25), 0, 0});
  p.set(1, {0.25f, 0, 0});
  for (std::size_t i = 40; i < 46; ++i) p.set(i, {std::ldexp(1.0f, -56), 0, 0});
  const Quantization q = p.quantize(true, std::nullopt, true);
  EXPECT_EQ(q.palette, (std::vector<Color3>{{0.0625f, 0, 0}}));
  EXPECT_EQ(q.palette, plainQuantization(p, true, std::nullopt, true).palette);
}

TEST(ColorQuantizerTest, QuantisingEqualsThePlainStepsOnCorpusImages) {
  SKETCHLOOM_REQUIRE_CORPUS();
  for (const char* folder : {"pixelart", "opaque", "icons", "emoji"}) {
    for (const auto& path : sketchloom::testing::corpusImages(folder)) {
      const auto bitmap = sketchloom::testing::loadPNG(path);
      ASSERT_TRUE(bitmap) << path;
      if (bitmap->pixelCount() > 256 * 256) continue;
      const auto foreground = foregroundAlpha(*bitmap);
      ASSERT_TRUE(foreground);
      Pixels p;
      p.red.assign(bitmap->red().begin(), bitmap->red().end());
      p.green.assign(bitmap->green().begin(), bitmap->green().end());
      p.blue.assign(bitmap->blue().begin(), bitmap->blue().end());
      p.alpha = foreground->alpha;
      for (const bool pixelExact : {false, true}) {
        const Quantization q = p.quantize(foreground->hasRealAlpha, std::nullopt, pixelExact);
        const Quantization expected =
            plainQuantization(p, foreground->hasRealAlpha, std::nullopt, pixelExact);
        EXPECT_EQ(q.palette, expected.palette) << path.filename() << " " << pixelExact;
        EXPECT_EQ(q.exactColors, expected.exactColors) << path.filename();
      }
    }
  }
}
