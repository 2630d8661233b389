/*
 * Checks ColorLayers, which turns a bitmap into coloured layers. Layer ids are counted from each
 * colour's rounded text, and painting order is compared with a stable sort by paintsBefore.
 * ColorLayers::layers must equal referenceLayers, a plainer builder, on corpus images and on
 * synthetic images that vary the options, faint glows and odd alpha values. Whole results are
 * compared with ==, so any difference in any layer fails.
 */
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corpus.h"
#include "ReferenceLayers.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/OpacityLevels.h"
#include "sketchloom/PixelContours.h"
#include "sketchloom/SmoothContours.h"
#include "sketchloom/Tracer.h"

using namespace sketchloom;
using ColorLayers::LayerItem;

// Repeats take -2, -3 and so on in input order. 51.4, 101.6, 204.2 rounds to #3366cc, making -2;
// 50.5 rounds up to 51, making -3; 300 and -4 clamp to #ff0000, making -2; and 0.49 rounds to 0,
// making #ff0000-3.
TEST(LayerOrderTest, IdsCountRepeatsOfTheRoundedColourText) {
  const std::vector<RGB> colors = {{51, 102, 204},   {51.4, 101.6, 204.2}, {255, 0, 0},
                                   {50.5, 102, 204}, {300, -4, 0},         {255, 0, 0.49}};
  const std::vector<std::string> expected = {"#3366cc",   "#3366cc-2", "#ff0000",
                                             "#3366cc-3", "#ff0000-2", "#ff0000-3"};
  EXPECT_EQ(ColorLayers::layerIDs(colors), expected);
}

// Keys in turn: larger weight first, then ascending hex text, then higher opacity first. Items
// tied on all three keep their input order.
TEST(LayerOrderTest, CoverageThenColourTextThenOpacity) {
  const auto item = [](RGB color, float weight, double opacity) {
    return LayerItem{color, {}, weight, opacity};
  };
  std::vector<LayerItem> items = {
      item({255, 0, 0}, 10, 1),                            // equal sum: after #0000ff
      item({0, 0, 255}, 10, 1),   item({9, 9, 9}, 50, 1),  // largest sum first
      item({0, 0, 255}, 10, 0.5),                          // same text and sum: lower opacity after
      item({0, 0, 255.4}, 10, 1),  // same in all three keys: keeps its place
  };
  ColorLayers::sortForPainting(items);
  std::vector<std::pair<std::string, double>> order;
  for (const LayerItem& i : items) order.emplace_back(i.color.hexString(), i.opacity);
  const std::vector<std::pair<std::string, double>> expected = {
      {"#090909", 1}, {"#0000ff", 1}, {"#0000ff", 1}, {"#0000ff", 0.5}, {"#ff0000", 1}};
  EXPECT_EQ(order, expected);
  // The two #0000ff items at opacity 1 tie on every key, so 255 stays ahead of 255.4, as in the
  // input.
  EXPECT_EQ(items[1].color.b, 255);
  EXPECT_EQ(items[2].color.b, 255.4);

  // Ids are made from the sorted colours, so the three #0000ff items get plain, -2 and -3 in
  // painting order. makeLayers pairs ids and items by position, and an item's opacity carries over
  // to its layer.
  const std::vector<TracedLayer> layers =
      ColorLayers::makeLayers(ColorLayers::layerIDs({items[0].color, items[1].color, items[2].color,
                                                     items[3].color, items[4].color}),
                              items);
  ASSERT_EQ(layers.size(), 5u);
  EXPECT_EQ(layers[2].id, "#0000ff-2");
  EXPECT_EQ(layers[3].id, "#0000ff-3");
  EXPECT_EQ(layers[3].opacity, 0.5);
  // A built layer has no name.
  EXPECT_FALSE(layers[0].name);
}

// The result must equal std::stable_sort under paintsBefore. Ties are common here, so any unstable
// order would show.
TEST(LayerOrderTest, SortingEqualsAStableSortByPaintsBefore) {
  // Few weights, colours a fraction apart (one text for several) and a few
  // opacities: many ties, where only a stable order keeps the input's.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    std::vector<LayerItem> items;
    // Red moves in steps of 80 plus a fraction up to 0.8, so several nearby reds can round to one
    // hex text; weights run from 1 to 4 and opacities are thirds.
    for (int i = between(0, 60); i > 0; --i)
      items.push_back(
          LayerItem{RGB{between(0, 3) * 80 + between(0, 4) * 0.2, 10, 20.0 * between(0, 1)},
                    {},
                    float(between(1, 4)),
                    between(1, 3) / 3.0});
    // Each item's position, kept in its contours' count so the order can be read back.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].contours.resize(i);
    std::vector<LayerItem> expected = items;
    std::stable_sort(expected.begin(), expected.end(), ColorLayers::paintsBefore);
    ColorLayers::sortForPainting(items);
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(items[i].contours.size(), expected[i].contours.size()) << "seed " << seed;
  }
}

// Corpus images over 512 by 512 pixels are left out. At least 21 must remain, so the filter cannot
// quietly empty the test.
TEST(LayerBuilderTest, EqualsTheStraightforwardBuilder) {
  SKETCHLOOM_REQUIRE_CORPUS();
  std::vector<std::filesystem::path> images;
  for (const auto& path : sketchloom::testing::corpusImages()) {
    const auto bitmap = sketchloom::testing::loadPNG(path);
    // The large ones take long here and add nothing the others do not show.
    if (bitmap && bitmap->pixelCount() <= 512 * 512) images.push_back(path);
  }
  ASSERT_GT(images.size(), 20u);
  for (const auto& path : images) {
    const auto bitmap = sketchloom::testing::loadPNG(path);
    for (const bool pixelExact : {false, true}) {
      TraceOptions options;
      options.pixelExact = pixelExact;
      // The work scale is the one Tracer::workScale picks for the image's size.
      const int scale = Tracer::workScale(bitmap->width(), bitmap->height());
      const auto reference = sketchloom::testing::referenceLayers(*bitmap, options, scale);
      EXPECT_TRUE(ColorLayers::layers(*bitmap, options, scale) == reference)
          << path.filename() << " " << pixelExact;
      // Scale 1 as well, which these sizes would not get otherwise.
      if (!pixelExact) {
        // Only the non-pixelExact pass is repeated at scale 1.
        EXPECT_TRUE(ColorLayers::layers(*bitmap, options, 1) ==
                    sketchloom::testing::referenceLayers(*bitmap, options, 1))
            << path.filename();
      }
    }
  }
}

// A disc centred at (30, 30) with d² < 400 is opaque on its left half and alpha 120 on its right.
// A region right of x = 60 has alpha 8·(x − 60), from 8 up to 232, with blue rising by row. Bottom
// stripes skip each third column; they and the region run to the image's edges.
TEST(LayerBuilderTest, EqualsTheStraightforwardBuilderForAnyOptions) {
  // Shapes at several alphas and colours, one touching the image's edge.
  const int width = 90, height = 70;
  const std::size_t n = std::size_t(width) * height;
  std::vector<float> r(n, 0), g(n, 0), b(n, 0), a(n, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      const int dx = x - 30, dy = y - 30;
      if (dx * dx + dy * dy < 400) {
        r[i] = 220, g[i] = 40, b[i] = 40, a[i] = dx < 0 ? 255 : 120;
      } else if (x > 60 && y > 5) {
        r[i] = 30, g[i] = 60, b[i] = float(100 + y), a[i] = float(std::min(255, 8 * (x - 60)));
      } else if (y > 62 && x % 3 != 0) {
        r[i] = 250, g[i] = 250, b[i] = 0, a[i] = 255;
      }
    }
  const ImageBitmap bitmap(width, height, r, g, b, a);
  // 4 thresholds × 2 minimum areas × 2 colour counts × 2 pixelExact settings × 2 scales give 64
  // runs, each compared with the reference.
  for (const double threshold : {-1.0, 0.0, 0.3, 0.7})
    for (const double minArea : {0.0, 3.0})
      for (const std::optional<int> colorCount : {std::optional<int>{}, std::optional<int>{5}})
        for (const bool pixelExact : {false, true})
          for (const int scale : {1, 2}) {
            TraceOptions options;
            options.threshold = threshold;
            options.minArea = minArea;
            options.colorCount = colorCount;
            options.pixelExact = pixelExact;
            EXPECT_TRUE(ColorLayers::layers(bitmap, options, scale) ==
                        sketchloom::testing::referenceLayers(bitmap, options, scale))
                << threshold << " " << minArea << " " << colorCount.value_or(0) << " " << pixelExact
                << " " << scale;
          }
}

// Centres may lie up to 5 pixels outside the image, so some shapes are cut by its rim. Later
// shapes overwrite earlier ones, and their glow alphas are faint plus 0 or 1.
TEST(LayerBuilderTest, EqualsTheStraightforwardBuilderOnFaintGlows) {
  // Glows of faint alpha (below 16) round solid shapes, some cut by the
  // image's rim, with scattered faint specks: the halo level depends on how
  // many faint pixels have four faint neighbours.
  for (unsigned seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const int width = between(20, 90), height = between(20, 90);
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::vector<float> r(n, 0), g(n, 0), b(n, 0), a(n, 0);
    const float colors[3][3] = {{200, 30, 30}, {20, 90, 210}, {240, 240, 240}};
    for (int shape = between(1, 4); shape > 0; --shape) {
      const float* c = colors[between(0, 2)];
      const int cx = between(-5, width + 5), cy = between(-5, height + 5);
      const int core = between(2, 12), glow = core + between(1, 5);
      const float faint = float(between(2, 15));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 > glow * glow) continue;
          const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
          r[i] = c[0], g[i] = c[1], b[i] = c[2];
          a[i] = d2 <= core * core ? 255.0f : faint + float(between(0, 1));
        }
    }
    for (int speck = between(0, 40); speck > 0; --speck) {
      const std::size_t i = std::size_t(between(0, int(n) - 1));
      // Specks land only on pixels that are still empty, so they never cover a shape.
      if (a[i] == 0) r[i] = 200, g[i] = 30, b[i] = 30, a[i] = float(between(1, 15));
    }
    const ImageBitmap bitmap(width, height, r, g, b, a);
    for (const bool pixelExact : {false, true}) {
      TraceOptions options;
      options.pixelExact = pixelExact;
      const int scale = Tracer::workScale(width, height);
      EXPECT_TRUE(ColorLayers::layers(bitmap, options, scale) ==
                  sketchloom::testing::referenceLayers(bitmap, options, scale))
          << "seed " << seed << " pixelExact " << pixelExact;
    }
  }
}

// Only scale 1 is compared.
TEST(LayerBuilderTest, EqualsTheStraightforwardBuilderOnUnusualAlphas) {
  // Images of one pixel up to a few thousand, most smaller than a block of
  // side-by-side values or ending in a part block, some with zeros of both
  // signs only or with NaN alphas: the largest alpha and the assignment give
  // the straightforward layers.
  for (unsigned seed = 1; seed <= 16; ++seed) {
    std::mt19937 random(seed);
    const auto between = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const int width = between(1, 97), height = between(1, 120);
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::vector<float> r(n), g(n), b(n), a(n);
    // The kind comes from seed % 4. Kind 0 is all zeros of either sign, and kind 1 mixes NaN with
    // multiples of 25 up to 225. Kind 2 has alphas up to 255, while kind 3 stops at 200, so its
    // largest alpha is below full.
    const int kind = int(seed % 4);
    for (std::size_t i = 0; i < n; ++i) {
      r[i] = float(between(0, 3) * 80), g[i] = float(between(0, 1) * 200), b[i] = 40;
      const int pick = between(0, 9);
      if (kind == 0)
        a[i] = pick < 5 ? -0.0f : 0.0f;  // nothing to trace
      else if (kind == 1)
        a[i] = pick == 0 ? std::numeric_limits<float>::quiet_NaN() : float(pick * 25);
      else
        a[i] = pick < 3 ? 0.0f : float(between(1, kind == 2 ? 255 : 200));
    }
    const ImageBitmap bitmap(width, height, r, g, b, a);
    for (const bool pixelExact : {false, true}) {
      TraceOptions options;
      options.pixelExact = pixelExact;
      EXPECT_TRUE(ColorLayers::layers(bitmap, options, 1) ==
                  sketchloom::testing::referenceLayers(bitmap, options, 1))
          << "seed " << seed << " " << pixelExact;
    }
  }
}
