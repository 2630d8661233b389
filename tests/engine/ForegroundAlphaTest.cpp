#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ColorPrinting.h"
#include "Corpus.h"
#include "ForegroundPlane.h"
#include "ReferenceForegroundAlpha.h"
#include "WorkerPool.h"
#include "sketchloom/ForegroundAlpha.h"

using namespace sketchloom;
using namespace sketchloom::ColorLayers;

namespace {

constexpr Color3 kWhite{255, 255, 255};
constexpr Color3 kBlack{0, 0, 0};

// Planes of a bitmap under construction, opaque unless told otherwise.
struct Canvas {
  int width;
  int height;
  std::vector<float> red, green, blue, alpha;

  Canvas(int w, int h, Color3 fill)
      : width(w),
        height(h),
        red(std::size_t(w * h), fill.r),
        green(std::size_t(w * h), fill.g),
        blue(std::size_t(w * h), fill.b),
        alpha(std::size_t(w * h), 255) {}

  void set(int x, int y, Color3 c, float a = 255) {
    const std::size_t i = std::size_t(y * width + x);
    red[i] = c.r;
    green[i] = c.g;
    blue[i] = c.b;
    alpha[i] = a;
  }
  void fill(int x0, int y0, int w, int h, Color3 c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) set(x, y, c);
  }
  float at(const std::vector<float>& plane, int x, int y) const {
    return plane[std::size_t(y * width + x)];
  }
  ImageBitmap bitmap() const { return ImageBitmap(width, height, red, green, blue, alpha); }
};

std::vector<float> distancesFrom(const Canvas& c, Color3 background) {
  std::vector<float> d(c.red.size());
  for (std::size_t i = 0; i < d.size(); ++i)
    d[i] = distance({c.red[i], c.green[i], c.blue[i]}, background);
  return d;
}

}  // namespace

TEST(ForegroundAlphaTest, OneTranslucentPixelMeansTheImageHasItsOwnAlpha) {
  Canvas canvas(5, 4, kWhite);
  canvas.fill(1, 1, 2, 2, kBlack);
  canvas.set(4, 3, kWhite, 254);
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_TRUE(fg->hasRealAlpha);
  EXPECT_EQ(fg->alpha, canvas.alpha);  // the white background stays subject
}

TEST(ForegroundAlphaTest, OneColourImageIsAllSubject) {
  const Canvas canvas(6, 3, {12, 200, 99});
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_FALSE(fg->hasRealAlpha);
  EXPECT_EQ(fg->alpha, std::vector<float>(18, 255.0f));
}

TEST(ForegroundAlphaTest, ShadesNearTheBorderColourAreNoSubject) {
  Canvas canvas(6, 6, {100, 100, 100});
  canvas.fill(2, 2, 2, 2, {120, 110, 100});  // 22.4 away: near, not equal
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_FALSE(fg->hasRealAlpha);
  EXPECT_EQ(fg->alpha, std::vector<float>(36, 0.0f));
}

TEST(ForegroundAlphaTest, BlackCentreOfWhiteSquareRampsToFullAlpha) {
  Canvas canvas(3, 3, kWhite);
  canvas.set(1, 1, kBlack);
  const auto distances = distancesFrom(canvas, kWhite);
  EXPECT_NEAR(distances[4], 441.67f, 0.01f);
  const auto solids = solidForegroundColors(3, 3, canvas.red, canvas.green, canvas.blue, distances);
  ASSERT_TRUE(solids);
  EXPECT_TRUE(solids->empty());  // the centre's neighbours are as far from it as it is from white

  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  std::vector<float> expected(9, 0.0f);
  expected[4] = 255;
  EXPECT_EQ(fg->alpha, expected);
}

TEST(ForegroundAlphaTest, RampRisesToTheUpperQuartileOfFarDistances) {
  // One flat colour on white with grey edge pixels: a single solid colour, so
  // alpha follows the distance up to the far distance of rank (far − 1) × 0.75.
  Canvas canvas(12, 12, kWhite);
  canvas.fill(3, 3, 6, 6, kBlack);
  canvas.set(2, 3, {128, 128, 128});
  canvas.set(2, 4, {191, 191, 191});
  const auto distances = distancesFrom(canvas, kWhite);
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_FALSE(fg->hasRealAlpha);
  // 38 far pixels; rank 27 of them is black.
  const float kth = distances[std::size_t(3 * 12 + 3)];
  EXPECT_EQ(canvas.at(fg->alpha, 2, 3), 255.0f * canvas.at(distances, 2, 3) / kth);
  EXPECT_NEAR(canvas.at(fg->alpha, 2, 3), 127.0f, 0.01f);
  EXPECT_NEAR(canvas.at(fg->alpha, 2, 4), 64.0f, 0.01f);
  EXPECT_EQ(canvas.at(fg->alpha, 5, 5), 255.0f);
  EXPECT_EQ(canvas.at(fg->alpha, 0, 0), 0.0f);
}

TEST(ForegroundAlphaTest, RampClampsDistancesAboveThePercentile) {
  // Far distances 50 (9 pixels) and 441.67 (1 pixel): rank (10 − 1) × 0.75 → 6 is 50.
  Canvas canvas(12, 12, kWhite);
  const float grey = 255.0f - 50.0f / std::sqrt(3.0f);
  canvas.fill(2, 2, 3, 3, {grey, grey, grey});
  canvas.set(8, 8, kBlack);
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_EQ(canvas.at(fg->alpha, 8, 8), 255.0f);
  EXPECT_EQ(canvas.at(fg->alpha, 3, 3), 255.0f);
}

TEST(ForegroundAlphaTest, TwoShapesUnmixAlongTheirOwnLines) {
  Canvas canvas(20, 12, kWhite);
  canvas.fill(2, 2, 6, 6, {255, 0, 0});
  canvas.fill(11, 2, 6, 6, {0, 0, 255});
  for (int y = 2; y < 8; ++y) canvas.set(8, y, {255, 127.5f, 127.5f});  // 50 % red over white
  canvas.set(17, 4, {191.25f, 191.25f, 255});                           // 25 % blue
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_FALSE(fg->hasRealAlpha);
  struct Case {
    int x, y;
    float alpha;
  } cases[] = {{4, 4, 255}, {13, 5, 255}, {2, 2, 255}, {8, 3, 127.5f}, {17, 4, 63.75f}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(canvas.at(fg->alpha, c.x, c.y), c.alpha) << c.x << "," << c.y;
}

TEST(ForegroundAlphaTest, NearTiesInMattingGoToTheMoreOpaqueReading) {
  // Solids cyan (white − 255 red) and (255, 127, 255) (white − 128 green). The
  // pixel white − (64.02, 64, 0) is explained by cyan at t 0.251 with error
  // 4096 and by the other at t 0.5 with error 4098.56: within 4, so t 0.5.
  Canvas canvas(20, 12, kWhite);
  canvas.fill(2, 2, 6, 6, {0, 255, 255});
  canvas.fill(11, 2, 6, 6, {255, 127, 255});
  canvas.set(10, 10, {255 - 64.02f, 255 - 64, 255});
  const auto fg = foregroundAlpha(canvas.bitmap());
  ASSERT_TRUE(fg);
  EXPECT_EQ(canvas.at(fg->alpha, 10, 10), 127.5f);
}

namespace {
void expectPixelByPixelMatte(const Canvas& canvas);
}  // namespace

TEST(ForegroundAlphaTest, MattingReusesAlphaOnlyForTheSameColour) {
  // Runs of one colour take the alpha computed for the run's first pixel, and
  // colours met before (a few dozen, repeated all over) the alpha remembered
  // for them; every pixel must still match the unmixing done pixel by pixel.
  for (const unsigned seed : {3u, 4u, 5u})
    for (const int distinct : {0, 5, 40}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", colours " << distinct);
      Canvas canvas(64, 48, kWhite);
      canvas.fill(2, 2, 20, 20, {200, 30, 40});
      canvas.fill(30, 2, 20, 20, {20, 60, 200});
      std::mt19937 random(seed);
      std::uniform_int_distribution<int> level(0, 255), run(1, 6);
      const auto anyColour = [&] {
        return Color3{float(level(random)), float(level(random)), float(level(random))};
      };
      std::vector<Color3> few;  // none: every run a colour of its own
      for (int k = 0; k < distinct; ++k) few.push_back(anyColour());
      for (int y = 26; y < 46; ++y)
        for (int x = 2; x < 62;) {
          const Color3 c = few.empty() ? anyColour() : few[std::size_t(level(random)) % few.size()];
          for (int k = run(random); k > 0 && x < 62; --k, ++x) canvas.set(x, y, c);
        }
      expectPixelByPixelMatte(canvas);
    }
}

namespace {

void expectPixelByPixelMatte(const Canvas& canvas) {
  const ImageBitmap bitmap = canvas.bitmap();
  const auto fg = foregroundAlpha(bitmap);
  ASSERT_TRUE(fg);
  const auto solids = solidForegroundColors(64, 48, canvas.red, canvas.green, canvas.blue,
                                            distancesFrom(canvas, kWhite));
  ASSERT_TRUE(solids);
  ASSERT_GE(solids->size(), 2u);  // unmixed, not ramped
  for (std::size_t i = 0; i < fg->alpha.size(); ++i) {
    const Color3 pixel{canvas.red[i], canvas.green[i], canvas.blue[i]};
    ASSERT_EQ(fg->alpha[i], sketchloom::testing::referenceMatteAlpha(pixel, kWhite, *solids)) << i;
  }
}

}  // namespace

TEST(ForegroundAlphaTest, SolidColoursNeedEnoughFlatPixels) {
  // 4 × 4 interiors are flat (16 pixels); a 3 × 4 block has a 1 × 2 interior.
  struct Case {
    int blockWidth;
    std::size_t solids;
  } cases[] = {{6, 2}, {4, 2}, {3, 1}};
  for (const Case& c : cases) {
    Canvas canvas(20, 12, kWhite);
    canvas.fill(2, 2, 6, 6, {255, 0, 0});
    canvas.fill(11, 2, c.blockWidth, 4, {0, 0, 255});
    const auto d = distancesFrom(canvas, kWhite);
    const auto solids = solidForegroundColors(20, 12, canvas.red, canvas.green, canvas.blue, d);
    ASSERT_TRUE(solids);
    EXPECT_EQ(solids->size(), c.solids) << c.blockWidth;
  }

  // 1 % of the flat pixels: 48 × 48 flat red → minCount 23; a blue interior of 22 is dropped.
  Canvas big(80, 60, kWhite);
  big.fill(2, 2, 50, 50, {255, 0, 0});
  big.fill(60, 2, 13, 4, {0, 0, 255});  // 11 × 2 interior
  const auto d = distancesFrom(big, kWhite);
  const auto solids = solidForegroundColors(80, 60, big.red, big.green, big.blue, d);
  ASSERT_TRUE(solids);
  EXPECT_EQ(*solids, (std::vector<Color3>{{255, 0, 0}}));
}

TEST(ForegroundAlphaTest, SolidColoursAreMoreThan24ApartAndAtMostEight) {
  // 40 and 64 lie in different coarse cells, exactly 24 apart: only the larger group stays.
  Canvas pair(20, 12, kWhite);
  pair.fill(2, 2, 6, 6, {40, 100, 100});
  pair.fill(11, 2, 5, 5, {64, 100, 100});
  auto d = distancesFrom(pair, kWhite);
  auto solids = solidForegroundColors(20, 12, pair.red, pair.green, pair.blue, d);
  ASSERT_TRUE(solids);
  EXPECT_EQ(*solids, (std::vector<Color3>{{40, 100, 100}}));

  // Ten distinct colours in blocks of decreasing size: the eight largest, largest first.
  Canvas many(200, 10, kWhite);
  std::vector<Color3> colours;
  for (int k = 0, x = 1; k < 10; ++k) {
    const Color3 c{float(20 * k), float(200 - 20 * k), float(k % 2 ? 0 : 160)};
    colours.push_back(c);
    many.fill(x, 1, 14 - k, 8, c);
    x += 16 - k;
  }
  d = distancesFrom(many, kWhite);
  solids = solidForegroundColors(200, 10, many.red, many.green, many.blue, d);
  ASSERT_TRUE(solids);
  EXPECT_EQ(*solids, std::vector<Color3>(colours.begin(), colours.begin() + 8));
}

TEST(ForegroundAlphaTest, SolidColourOfALargeFlatAreaIsExact) {
  // 598 × 598 flat pixels of one colour: summed in 32-bit floats the mean would
  // come out a whole level off.
  const Color3 colour{201, 77, 13};
  Canvas canvas(602, 602, kWhite);
  canvas.fill(1, 1, 600, 600, colour);
  float naive = 0;
  for (int i = 0; i < 598 * 598; ++i) naive += colour.r;
  ASSERT_GE(std::abs(naive / float(598 * 598) - colour.r), 0.5f);

  const auto d = distancesFrom(canvas, kWhite);
  const auto solids = solidForegroundColors(602, 602, canvas.red, canvas.green, canvas.blue, d);
  ASSERT_TRUE(solids);
  EXPECT_EQ(*solids, std::vector<Color3>{colour});
}

TEST(ForegroundAlphaTest, BackgroundIsTheBorderMedianPerChannel) {
  Canvas canvas(4, 3, kWhite);
  canvas.set(0, 0, {0, 10, 20});
  canvas.set(3, 2, {0, 10, 20});
  canvas.set(1, 1, {0, 0, 0});  // interior: not counted
  EXPECT_EQ(backgroundColor(canvas.bitmap()), kWhite);

  // One row of four: indices 0 0 1 1 2 2 3 3 0 3, so the ends count three times.
  const std::vector<float> row{10, 20, 30, 40};
  EXPECT_EQ(backgroundColor(4, 1, row, row, row), (Color3{30, 30, 30}));
  const std::vector<float> column{40, 30, 20, 10};
  EXPECT_EQ(backgroundColor(1, 4, column, column, column), (Color3{30, 30, 30}));
}

TEST(ForegroundAlphaTest, MedianTakesTheUpperMiddle) {
  const std::vector<float> plane{5, 1, 4, 2, 3, 9};
  const std::vector<std::size_t> odd{0, 1, 2}, even{0, 1, 2, 3}, repeated{1, 1, 5};
  EXPECT_EQ(median(plane, odd), 4.0f);
  EXPECT_EQ(median(plane, even), 4.0f);
  EXPECT_EQ(median(plane, repeated), 1.0f);
}

TEST(ForegroundAlphaTest, KthSmallestMatchesSorting) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0, 442);
  // A small plane is selected in directly, a large one by passes.
  for (const std::size_t size : {std::size_t(3000), std::size_t(20000)}) {
    std::vector<float> values(size);
    for (float& v : values) v = value(random);
    values[17] = 0;
    values[99] = 33;
    values[100] = 33;  // duplicates
    const float max = *std::max_element(values.begin(), values.end());
    for (const float min : {0.0f, 32.5f, 33.0f, 400.0f}) {
      std::vector<float> kept;
      for (const float v : values)
        if (v >= min) kept.push_back(v);
      std::sort(kept.begin(), kept.end());
      for (const std::size_t k : {std::size_t(0), std::size_t(1), kept.size() / 2, kept.size() - 1})
        EXPECT_EQ(kthSmallest(values, k, kept.front(), max), kept[k])
            << size << " " << min << " " << k;
    }
  }
  // Values that share their upper bytes start the select further down.
  const std::vector<float> close{100.0f, 100.00001f, 100.00002f, 100.00003f};
  EXPECT_EQ(kthSmallest(close, 2, 100.0f, 100.00003f), 100.00002f);
  EXPECT_EQ(kthSmallest(close, 0, 100.00003f, 100.00003f), 100.00003f);
}

TEST(ForegroundAlphaTest, CancelledKeyingIsAbsentNeverPartial) {
  Canvas canvas(150, 100, kWhite);
  canvas.fill(10, 10, 40, 40, {255, 0, 0});
  canvas.fill(80, 20, 50, 50, {0, 0, 255});
  Canvas single(150, 100, kWhite);
  single.fill(10, 10, 40, 40, {0, 90, 0});
  Canvas translucent = canvas;
  translucent.set(149, 99, kWhite, 0);

  const std::vector<float> values(10000, 1.0f);
  EXPECT_FALSE(kthSmallest(values, 3, 0.5f, 1.0f, CancelToken::cancelled()));
  EXPECT_FALSE(solidForegroundColors(150, 100, canvas.red, canvas.green, canvas.blue,
                                     distancesFrom(canvas, kWhite), CancelToken::cancelled()));

  for (const Canvas* c : {&canvas, &single, &translucent}) {
    const ImageBitmap bitmap = c->bitmap();
    const CancelToken counting = CancelToken::afterPolls(1L << 40);
    ASSERT_TRUE(foregroundAlpha(bitmap, counting));
    const long polls = counting.pollCount();
    ASSERT_GT(polls, 0);
    for (long k = 1; k <= polls; ++k)
      EXPECT_FALSE(foregroundAlpha(bitmap, CancelToken::afterPolls(k))) << k;
  }
}

namespace {

// Rectangles and speckles of a few colours over a plain ground: flat areas
// (solid colours), soft edges (matting), noise (near shades, lone pixels).
// `fractional` gives channels that are not whole numbers.
Canvas randomPicture(std::mt19937& random, int width, int height, int colours, bool fractional) {
  std::uniform_int_distribution<int> level(0, 255);
  std::uniform_real_distribution<float> unit(0, 1);
  const auto channel = [&] {
    const float v = float(level(random));
    return fractional ? std::min(255.0f, v + unit(random)) : v;
  };
  const auto colour = [&] { return Color3{channel(), channel(), channel()}; };
  Canvas canvas(width, height, colour());
  std::uniform_int_distribution<int> x(0, width - 1), y(0, height - 1);
  for (int k = 0; k < colours; ++k) {
    const Color3 c = colour();
    const int x0 = x(random), y0 = y(random);
    canvas.fill(x0, y0, std::min(width - x0, 1 + x(random) / 2),
                std::min(height - y0, 1 + y(random) / 2), c);
  }
  const int speckles = int(unit(random) * float(width * height) / 8);
  for (int k = 0; k < speckles; ++k) {
    const int px = x(random), py = y(random);
    const std::size_t i = std::size_t(py * width + px);
    // Half way to a random colour, or a small step off the pixel's own.
    const Color3 c =
        unit(random) < 0.5f
            ? colour()
            : Color3{std::clamp(canvas.red[i] + float(level(random) % 9) - 4, 0.f, 255.f),
                     canvas.green[i], canvas.blue[i]};
    const float t = unit(random) < 0.5f ? 0.5f : 1.0f;
    canvas.set(
        px, py,
        {canvas.red[i] + t * (c.r - canvas.red[i]), canvas.green[i] + t * (c.g - canvas.green[i]),
         canvas.blue[i] + t * (c.b - canvas.blue[i])});
  }
  return canvas;
}

// The keying on this thread and in bands of a few rows on a pool's threads,
// each compared bit for bit with the straightforward one.
void expectReferenceKeying(const ImageBitmap& bitmap, const std::string& what) {
  const ForegroundAlpha expected = sketchloom::testing::referenceForegroundAlpha(bitmap);
  const auto keyed = foregroundAlpha(bitmap);
  ASSERT_TRUE(keyed) << what;
  EXPECT_EQ(keyed->hasRealAlpha, expected.hasRealAlpha) << what;
  ASSERT_EQ(keyed->alpha.size(), expected.alpha.size()) << what;
  EXPECT_EQ(std::memcmp(keyed->alpha.data(), expected.alpha.data(),
                        expected.alpha.size() * sizeof(float)),
            0)
      << what;
  for (const std::size_t rows : {1, 3}) {
    WorkerPool pool(3, {}, rows);
    auto plane = foregroundPlane(bitmap, {}, &pool);
    ASSERT_TRUE(plane) << what << " bands of " << rows;
    const ForegroundAlpha banded = std::move(*plane).release(bitmap);
    EXPECT_EQ(banded.hasRealAlpha, expected.hasRealAlpha) << what;
    EXPECT_TRUE(banded.alpha == expected.alpha) << what << " bands of " << rows;
  }
}

}  // namespace

TEST(ForegroundAlphaTest, EqualsTheStraightforwardKeyingOnRandomPictures) {
  int matted = 0, ramped = 0;
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
      std::uniform_int_distribution<int> side(1, round < 30 ? 40 : 160);
      const int w = side(random), h = side(random);
      const int colours = std::uniform_int_distribution<int>(0, 12)(random);
      const bool fractional = round % 5 == 4;
      const Canvas canvas = randomPicture(random, w, h, colours, fractional);
      const ImageBitmap bitmap = canvas.bitmap();
      const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round);
      expectReferenceKeying(bitmap, what);
      const Color3 background = sketchloom::testing::referenceBackground(bitmap);
      const auto distances = distancesFrom(canvas, background);
      if (std::none_of(distances.begin(), distances.end(), [](float d) { return d > 32; }))
        continue;
      (sketchloom::testing::referenceSolidColors(bitmap, distances).size() >= 2 ? matted
                                                                                : ramped) += 1;
    }
  }
  // Both ways of keying were met often.
  EXPECT_GT(matted, 40);
  EXPECT_GT(ramped, 40);
}

TEST(ForegroundAlphaTest, EqualsTheStraightforwardKeyingOnCorpusImages) {
  SKETCHLOOM_REQUIRE_CORPUS();
  for (const auto& path : sketchloom::testing::corpusImages()) {
    const auto bitmap = sketchloom::testing::loadPNG(path);
    ASSERT_TRUE(bitmap) << path;
    if (bitmap->pixelCount() > 600 * 600) continue;
    expectReferenceKeying(*bitmap, path.string());
  }
}
