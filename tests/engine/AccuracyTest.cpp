/*
 * Checks Accuracy::measure, the renderer it draws traced layers with, and the report it returns.
 * Each test builds small originals and traced results in memory and compares scores, per-pixel
 * differences and colour-mismatch flags against worked values. Helpers make solid images,
 * rectangle contours and layers. Further tests draw the same layers whole, in row bands and in
 * halves either side of a 32767-pixel seam, and expect identical pixels. Cancellation tests raise
 * a CancelToken's poll limit until measuring completes, and a forked child checks that exhausting
 * address space gives empty results with an out-of-memory status.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AddressSpaceLimit.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/ForegroundAlpha.h"

using namespace sketchloom;

namespace {

// An image of one straight colour and one alpha everywhere.
ImageBitmap filled(int width, int height, RGB color, float alpha = 255) {
  // Multiplying as size_t rather than int keeps the pixel count from overflowing int for large
  // sides.
  const std::size_t n = std::size_t(width) * std::size_t(height);
  // A fully transparent image also gets zero colour planes, so the colour argument never shows
  // through it.
  const bool clear = alpha == 0;
  return ImageBitmap(width, height, std::vector<float>(n, clear ? 0 : float(color.r)),
                     std::vector<float>(n, clear ? 0 : float(color.g)),
                     std::vector<float>(n, clear ? 0 : float(color.b)),
                     std::vector<float>(n, alpha));
}

Contour rect(double x0, double y0, double x1, double y1) {
  // The outline starts at corner (x1, y0), runs through the other three corners and ends back at
  // the start to close; rect(0, 0, 1, 1) covers pixel 0.
  return Contour{{x1, y0},
                 {Segment::line({x1, y1}), Segment::line({x0, y1}), Segment::line({x0, y0}),
                  Segment::line({x1, y0})}};
}

TracedLayer layer(RGB color, std::vector<Contour> contours, double opacity = 1) {
  // The layer is named by its colour's hex string, opacity defaults to fully opaque, and the last
  // field is left empty.
  return TracedLayer{color.hexString(), color, std::move(contours), opacity, std::nullopt};
}

TraceResult resultOf(int width, int height, std::vector<TracedLayer> layers) {
  return TraceResult{width, height, std::move(layers)};
}

std::vector<float> plane(std::size_t n, float value) { return std::vector<float>(n, value); }

}  // namespace

// With no layers nothing is drawn, so each pixel's difference is its foreground alpha scaled to
// 0–1 (51 → 0.2, 102 → 0.4), and the score is 0.
TEST(AccuracyTest, NoLayersGivesTheForegroundAsDifference) {
  const ImageBitmap original = filled(4, 3, {10, 20, 30});
  std::vector<float> foreground = {0, 51, 255, 255, 0, 0, 102, 0, 0, 0, 0, 255};
  const AccuracyReport report = Accuracy::measure(resultOf(4, 3, {}), original, foreground, false);
  ASSERT_EQ(report.difference.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(report.difference[i], foreground[i] / 255);
  EXPECT_EQ(report.score, 0.0);
  EXPECT_FALSE(report.hasColorMismatch);

  // Nothing to match and nothing drawn.
  const AccuracyReport empty =
      Accuracy::measure(resultOf(4, 3, {}), filled(4, 3, {}, 0), plane(12, 0), true);
  // An empty foreground with nothing drawn matches perfectly, yet the report still has a
  // difference, unlike the empty report.
  EXPECT_EQ(empty.score, 1.0);
  EXPECT_TRUE(empty.hasDifference());
}

TEST(AccuracyTest, DrawingWhereThereIsNoForegroundScoresZero) {
  const AccuracyReport report =
      Accuracy::measure(resultOf(4, 4, {layer({0, 0, 0}, {rect(0, 0, 1, 1)})}), filled(4, 4, {}, 0),
                        plane(16, 0), true);
  // A black unit square at pixel 0 over an empty foreground is all excess, so the score is 0 and
  // pixel 0 differs by the full 1.
  EXPECT_EQ(report.score, 0.0);
  EXPECT_FLOAT_EQ(report.difference[0], 1.0f);
}

TEST(AccuracyTest, ColoursWithinDistance48NeverMismatch) {
  const int size = 40;
  const ImageBitmap original = filled(size, size, {100, 100, 100});
  for (const double shift : {0.0, 10.0, 27.0}) {  // distances 0, 17.3, 46.8
    const RGB traced{100 + shift, 100 + shift, 100 + shift};
    const AccuracyReport report =
        Accuracy::measure(resultOf(size, size, {layer(traced, {rect(0, 0, size, size)})}), original,
                          plane(size * size, 255), false);
    // Every channel shifts by the same amount, so the distance is shift × √3; 441.67294 is 255 ×
    // √3, the largest RGB distance, so a shift of 27 gives 46.77 / 441.67 ≈ 0.106.
    const float dist = std::sqrt(3.0f * float(shift * shift));
    EXPECT_FALSE(report.hasColorMismatch) << shift;
    // Pixel (5, 17) lies well inside the covered square, away from any antialiased edge.
    EXPECT_FLOAT_EQ(report.difference[size * 17 + 5], dist / 441.67294f) << shift;
    // Every pixel is equally off, so the score is one minus that normalised distance.
    EXPECT_NEAR(report.score, 1.0 - dist / 441.67294f, 1e-6) << shift;
  }
}

TEST(AccuracyTest, StrongMismatchBlocksAndMass) {
  struct Case {
    int size;       // square image, opaque, keyed foreground
    int block;      // side of the wrongly coloured square
    bool expected;  // colour mismatch
  } cases[] = {
      {100, 3, true},   // 3 × 3 block: mass 9 far below 0.005 × 10000 = 50
      {100, 2, false},  // 2 × 2 block: mass 4 below 50
      {20, 2, true},    // 2 × 2 block: mass 4 reaches max(0.005 × 400, 4) = 4
      {20, 1, false},   // a single pixel: mass 1
      {100, 7, true},
  };
  // The cases expect a red spot of 3 × 3 or more to flag a mismatch on its own, and a smaller spot
  // only once its pixel count reaches max(0.005 × area, 4).
  for (const Case& c : cases) {
    const ImageBitmap original = filled(c.size, c.size, {0, 0, 200});
    // The second layer paints the red block on top of the correct blue base, with its corner at
    // (5, 6).
    const TraceResult result =
        resultOf(c.size, c.size,
                 {layer({0, 0, 200}, {rect(0, 0, c.size, c.size)}),
                  layer({200, 0, 0}, {rect(5, 6, 5 + c.block, 6 + c.block)})});
    const AccuracyReport report =
        Accuracy::measure(result, original, plane(c.size * c.size, 255), false);
    EXPECT_EQ(report.hasColorMismatch, c.expected) << c.size << " " << c.block;
    // Index 6 × size + 5 is pixel (5, 6), the block's top-left pixel, which must differ fully;
    // pixel 0 lies outside the block and matches.
    EXPECT_FLOAT_EQ(report.difference[6 * c.size + 5], 1.0f);
    EXPECT_FLOAT_EQ(report.difference[0], 0.0f);
  }
}

TEST(AccuracyTest, AFaintForegroundNeverMakesABlock) {
  // Strong mismatches need a foreground of at least 128; the mass still counts.
  const ImageBitmap original = filled(100, 100, {0, 0, 200}, 100);
  // Opacity 1 draws alpha 255 over an original whose alpha is 100.
  const TraceResult result = resultOf(100, 100, {layer({200, 0, 0}, {rect(0, 0, 3, 3)}, 1.0)});
  std::vector<float> foreground(100 * 100, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) foreground[y * 100 + x] = 100;
  const AccuracyReport report = Accuracy::measure(result, original, foreground, true);
  EXPECT_FALSE(report.hasColorMismatch);
  EXPECT_FLOAT_EQ(report.difference[0], 155.0f / 255.0f);  // the alpha difference is larger
}

TEST(AccuracyTest, ColourIsJudgedOnlyAboveTheAlphaThreshold) {
  struct Case {
    bool hasRealAlpha;
    float alpha;  // of the original and of the drawn layer
    bool colourJudged;
  } cases[] = {
      {true, 32, true},    {true, 31, false},  {true, 199, true},
      {false, 199, false}, {false, 200, true}, {false, 255, true},
  };
  // Layer opacity alpha / 255 makes the drawn alpha equal the original's, so any difference left
  // at pixel 9 comes from red over blue alone.
  for (const Case& c : cases) {
    const ImageBitmap original = filled(8, 8, {0, 0, 255}, c.alpha);
    const TraceResult result =
        resultOf(8, 8, {layer({255, 0, 0}, {rect(0, 0, 8, 8)}, c.alpha / 255.0)});
    const auto rendered = Accuracy::render(result.layers, 8, 8);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->pixels[3], std::uint8_t(c.alpha));  // Cairo draws the exact alpha
    const AccuracyReport report =
        Accuracy::measure(result, original, plane(64, c.alpha), c.hasRealAlpha);
    // When colour is judged the difference is alpha / 255 (200 → 0.784); otherwise the equal
    // alphas leave 0.
    const float expected = c.colourJudged ? c.alpha / 255.0f : 0.0f;
    EXPECT_FLOAT_EQ(report.difference[9], expected) << c.hasRealAlpha << " " << c.alpha;
  }
}

// A curve and fractional edges make band boundaries cut through antialiased rows.
TEST(AccuracyTest, BandsGiveTheSamePixelsAsOnePicture) {
  const int width = 61, height = 53;
  std::vector<TracedLayer> layers = {
      layer({200, 40, 10}, {Contour{{3.3, 2.7},
                                    {Segment::curve({40.2, -5}, {70, 30.5}, {30.1, 50.9}),
                                     Segment::line({1.5, 40.25}), Segment::line({3.3, 2.7})}}}),
      layer({10, 90, 250}, {rect(10.5, 10.25, 50.75, 45.5), rect(20, 20, 30.5, 31.125)}, 0.6),
  };
  std::vector<std::uint32_t> whole(width * height);
  ASSERT_TRUE(Accuracy::renderRows(layers, width, 0, height, whole.data()));
  for (const int bandRows : {1, 7, 16}) {
    // Prefilled with a marker value, so any pixel that no band writes differs from whole.
    std::vector<std::uint32_t> banded(width * height, 0xdeadbeef);
    for (int top = 0; top < height; top += bandRows) {
      // The last band may be shorter: 53 rows in bands of 16 end with a band of 5.
      const int rows = std::min(bandRows, height - top);
      // Each band writes into the output starting at its own first row, offset top × width.
      ASSERT_TRUE(Accuracy::renderRows(layers, width, top, rows, banded.data() + top * width));
    }
    EXPECT_EQ(banded, whole) << bandRows;
  }
}

namespace {

Vec shifted(Vec p, double dx, double dy) { return Vec{p.x + dx, p.y + dy}; }

// The layers moved by (dx, dy), for drawing a part of a picture on its own.
std::vector<TracedLayer> shifted(std::vector<TracedLayer> layers, double dx, double dy) {
  // The start, every segment's end and both control points all move, so curves keep their shape.
  for (TracedLayer& l : layers)
    for (Contour& contour : l.contours) {
      contour.start = shifted(contour.start, dx, dy);
      for (Segment& segment : contour.segments) {
        segment.to = shifted(segment.to, dx, dy);
        segment.c1 = shifted(segment.c1, dx, dy);
        segment.c2 = shifted(segment.c2, dx, dy);
      }
    }
  return layers;
}

// A slanted band and a curve that both cross the line `seam` (a column when
// `across` is x, a row otherwise) at a slant, half transparent over opaque,
// so every pixel along their edges near the seam is partly covered.
std::vector<TracedLayer> slantedOver(int seam, bool acrossX, int thickness) {
  // Swaps the coordinates when the seam is a row, so one set of shapes serves both orientations.
  auto at = [acrossX](double along, double across) {
    return acrossX ? Vec{along, across} : Vec{across, along};
  };
  const double s = seam;
  const double t = thickness;
  // The band's corners run from 40.3 before the seam to 37.2 past it, at fractional offsets, so
  // its slanted edges cross the seam through partly covered pixels.
  Contour band{at(s - 40.3, 0),
               {Segment::line(at(s - 10.7, 0)), Segment::line(at(s + 37.2, t)),
                Segment::line(at(s + 9.9, t)), Segment::line(at(s - 40.3, 0))}};
  // The curve spans from 25.5 before the seam to 30.25 past it, and its control points lie outside
  // 0..thickness to bend it.
  Contour curve{at(s - 25.5, t * 0.9),
                {Segment::curve(at(s - 5, -t), at(s + 12, 2 * t), at(s + 30.25, t * 0.1)),
                 Segment::line(at(s + 3.5, t * 0.95)), Segment::line(at(s - 25.5, t * 0.9))}};
  return {layer({200, 40, 10}, {band}), layer({10, 90, 250}, {curve}, 0.6)};
}

}  // namespace

TEST(AccuracyTest, SidesBeyondCairosLimitAreMeasured) {
  struct Case {
    int width, height;
  } cases[] = {{40000, 2}, {2, 40000}};
  for (const Case& c : cases) {
    const ImageBitmap original = filled(c.width, c.height, {30, 60, 90});
    const TraceResult result =
        resultOf(c.width, c.height, {layer({30, 60, 90}, {rect(0, 0, c.width, c.height)})});
    const AccuracyReport report =
        Accuracy::measure(result, original, plane(std::size_t(c.width) * c.height, 255), false);
    EXPECT_EQ(report.score, 1.0) << c.width << "x" << c.height;
    EXPECT_EQ(report.difference.back(), 0.0f);
    const auto image = Accuracy::render(result.layers, c.width, c.height);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[image->pixels.size() - 1], 255);
    EXPECT_EQ(image->pixels[image->pixels.size() - 4], 30);
  }
}

TEST(AccuracyTest, TheSeamAtCairosLimitDrawsAsTheHalvesApart) {
  // Cairo draws at most 32767 pixels a side, so the picture is drawn in tiles
  // that meet there. Shapes that cross the seam at a slant must come out as
  // the two halves do when each is drawn on its own picture.
  constexpr int seam = 32767;
  for (const bool acrossX : {true, false}) {
    SCOPED_TRACE(acrossX ? "seam is a column" : "seam is a row");
    const int thickness = 24;
    const int length = 40000;
    const int width = acrossX ? length : thickness;
    const int height = acrossX ? thickness : length;
    const std::vector<TracedLayer> layers = slantedOver(seam, acrossX, thickness);
    const auto whole = Accuracy::render(layers, width, height);
    // before draws the first seam columns or rows; after draws the rest, moved back by seam so
    // that it starts at 0.
    const auto before = Accuracy::render(layers, acrossX ? seam : width, acrossX ? height : seam);
    const auto after =
        Accuracy::render(shifted(layers, acrossX ? -seam : 0, acrossX ? 0 : -seam),
                         acrossX ? length - seam : width, acrossX ? height : length - seam);
    ASSERT_TRUE(whole && before && after);

    // Packs a pixel's four bytes into one number, so a mismatch prints as a single value.
    const auto pixel = [](const RGBAImage& image, int x, int y) {
      const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
      return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
             p[3];
    };
    int covered = 0;
    int partial = 0;
    // Only the 60 columns or rows on each side of the seam are compared, where the tiles meet.
    for (int along = seam - 60; along < seam + 60; ++along) {
      for (int across = 0; across < thickness; ++across) {
        const int x = acrossX ? along : across;
        const int y = acrossX ? across : along;
        const bool first = along < seam;
        // Pixels past the seam are read from after at their position minus seam along the seam's
        // axis.
        const std::uint32_t apart =
            first ? pixel(*before, x, y)
                  : pixel(*after, acrossX ? x - seam : x, acrossX ? y : y - seam);
        ASSERT_EQ(pixel(*whole, x, y), apart) << "at " << x << ", " << y;
        const std::uint32_t alpha = apart & 255;
        covered += alpha != 0;
        partial += alpha != 0 && alpha != 255;
      }
    }
    // The shapes do reach across: covered and antialiased pixels on both sides.
    EXPECT_GT(covered, 200);
    EXPECT_GT(partial, 40);

    // Measuring against the halves drawn apart as the original finds them
    // equal; a misplaced tile would show as differences along the seam.
    const std::size_t n = std::size_t(width) * std::size_t(height);
    // Builds an original out of the two halves drawn apart, pixel by pixel.
    std::vector<float> r(n), g(n), b(n), a(n);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int along = acrossX ? x : y;
        const bool first = along < seam;
        const RGBAImage& part = first ? *before : *after;
        // Only the coordinate across the seam moves back into after's frame; the other stays as it
        // is.
        const int px = first || !acrossX ? x : x - seam;
        const int py = first || acrossX ? y : y - seam;
        const std::uint8_t* p = &part.pixels[(std::size_t(py) * part.width + px) * 4];
        const std::size_t i = std::size_t(y) * width + x;
        a[i] = p[3];
        if (p[3] == 0) continue;
        // Straight colour, as the measure un-premultiplies what it draws.
        const float scale = 255.0f / float(p[3]);
        r[i] = float(p[0]) * scale;
        g[i] = float(p[1]) * scale;
        b[i] = float(p[2]) * scale;
      }
    const ImageBitmap original(width, height, r, g, b, a);
    // The foreground is the drawn alpha itself, with real alpha, so only misplaced colour or
    // coverage could lower the score.
    const AccuracyReport report =
        Accuracy::measure(resultOf(width, height, layers), original, a, true);
    EXPECT_EQ(report.score, 1.0);
    EXPECT_FALSE(report.hasColorMismatch);
  }
}

TEST(AccuracyTest, CancellationGivesTheEmptyReport) {
  const ImageBitmap original = filled(30, 20, {0, 0, 200});
  const TraceResult result = resultOf(
      30, 20, {layer({0, 0, 200}, {rect(0, 0, 30, 20)}), layer({9, 9, 9}, {rect(2, 2, 9, 9)})});
  const std::vector<float> foreground = plane(600, 255);
  const AccuracyReport full = Accuracy::measure(result, original, foreground, false);
  ASSERT_TRUE(full.hasDifference());
  // afterPolls(k) cancels at the k-th poll, so raising k one step at a time cancels at each poll
  // the measure makes, until k passes the number of polls made.
  for (long k = 1;; ++k) {
    const CancelToken cancel = CancelToken::afterPolls(k);
    const AccuracyReport report = Accuracy::measure(result, original, foreground, false, cancel);
    // Fewer than k polls means the cancelling poll never came, so the report must equal the full
    // one, and the loop ends.
    if (cancel.pollCount() < k) {
      EXPECT_EQ(report, full);
      break;
    }
    EXPECT_EQ(report, AccuracyReport{}) << k;
  }
  // A token cancelled from the start makes rendering return nothing.
  EXPECT_FALSE(Accuracy::render(result.layers, 30, 20, CancelToken::cancelled()));
}

TEST(AccuracyReportTest, DifferenceImage) {
  AccuracyReport report;
  report.difference = {0.5f, 1.0f, 0.0f, 2.0f, -1.0f, std::nanf("")};
  // Returns nothing for non-positive sizes, for sizes whose product differs from the map's six
  // values, and for an empty report.
  EXPECT_FALSE(report.differenceImage(0, 6));
  EXPECT_FALSE(report.differenceImage(6, 0));
  EXPECT_FALSE(report.differenceImage(-2, -3));
  EXPECT_FALSE(report.differenceImage(2, 2));
  EXPECT_FALSE(AccuracyReport{}.differenceImage(1, 1));
  const auto image = report.differenceImage(3, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  const std::vector<std::uint8_t> expected = {127, 0, 0, 127, 255, 0, 0, 255, 0, 0, 0, 0,
                                              255, 0, 0, 255, 0,   0, 0, 0,   0, 0, 0, 0};
  // Each value v becomes red and alpha of v × 255, truncated and clamped to 0..255: 0.5 → 127, 1
  // and 2 → 255, while −1 and NaN give 0; green and blue stay 0.
  EXPECT_EQ(image->pixels, expected);
}

TEST(AccuracyReportTest, MatchTextInTheUsersLocale) {
  struct Case {
    double score;
    const char* locale;
    const char* text;
  } cases[] = {
      {0.973, "en_US", "97.3% match"}, {0.973, "de_DE", "97,3% match"},
      {1.0, "en_US", "100.0% match"},  {0.0, "de", "0,0% match"},
      {0.12345, "en", "12.3% match"},
  };
  // One decimal with the locale's separator, so 0.12345 → 12.3%; a bare language code such as de
  // also picks the comma.
  for (const Case& c : cases) {
    AccuracyReport report;
    report.score = c.score;
    EXPECT_EQ(report.matchText(c.locale), c.text);
  }
}

TEST(AccuracyReportTest, AttentionAndHelp) {
  struct Case {
    double score;
    bool mismatch;
    bool attention;
  } cases[] = {{0.899, false, true}, {0.9, false, false}, {1.0, true, true}, {0.95, false, false}};
  // Attention is expected below a score of 0.9 or on any colour mismatch; the help text depends on
  // the mismatch alone.
  for (const Case& c : cases) {
    AccuracyReport report;
    report.score = c.score;
    report.hasColorMismatch = c.mismatch;
    EXPECT_EQ(report.needsAttention(), c.attention) << c.score;
    EXPECT_EQ(report.helpText(),
              c.mismatch ? "Some colors differ substantially from the original. Check small "
                           "details or try more colors."
                         : "How closely the traced shapes and colors reproduce the original's "
                           "pixels.");
  }
}

TEST(AccuracyTest, AHandedForegroundGivesTheSameReport) {
  // A red disc on white, keyed against the border.
  const int size = 24;
  std::vector<float> red(size * size, 255), green(size * size, 255), blue(size * size, 255);
  // Pixels within distance 6 of (12, 12) turn red; the traced square 6..18 also covers white
  // corners outside the disc, so a difference remains.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 36)
        green[y * size + x] = blue[y * size + x] = 0;
  const ImageBitmap original(size, size, red, green, blue, plane(size * size, 255));
  const TraceResult result = resultOf(size, size, {layer({255, 0, 0}, {rect(6, 6, 18, 18)})});

  const auto foreground = ColorLayers::foregroundAlpha(original);
  ASSERT_TRUE(foreground);
  // Called without a foreground, the measure must match both a call given the keyed foreground and
  // one given an empty ForegroundAlpha.
  const AccuracyReport keyed = Accuracy::measure(result, original);
  EXPECT_TRUE(keyed.hasDifference());
  EXPECT_EQ(Accuracy::measure(result, original, *foreground), keyed);
  EXPECT_EQ(Accuracy::measure(result, original, ForegroundAlpha{}), keyed);
  // An already cancelled token gives the empty report here as well.
  EXPECT_EQ(Accuracy::measure(result, original, CancelToken::cancelled()), AccuracyReport{});
}

namespace {

// In a forked child: measures, renders and draws the difference map of a
// 3000-pixel square with a few megabytes of address space to spare (its
// planes of 36 MB each always ask the system for fresh memory). Exits 0 when
// each gave its empty answer and said it ran out of memory.
[[noreturn]] void measureWithoutMemory() {
  // Each 3000 × 3000 plane holds 9,000,000 floats.
  const int side = 3000;
  const ImageBitmap original = filled(side, side, {30, 60, 90});
  const TraceResult result = resultOf(side, side, {layer({30, 60, 90}, {rect(0, 0, 700, 900)})});
  AccuracyReport measured;
  // Filled before the limit, so this map, which differenceImage reads later, is already allocated.
  measured.difference.assign(std::size_t(side) * side, 0.5f);
  // 4 << 20 bytes is 4 MiB of spare address space.
  sketchloom::testing::limitAddressSpace(std::size_t(4) << 20);

  WorkStatus keyed = WorkStatus::finished;
  const AccuracyReport report = Accuracy::measure(result, original, {}, &keyed);
  // Each failing check leaves with its own code, 2, 3 or 4, naming its step; _exit skips exit
  // handlers, so the child ends with that code alone.
  if (keyed != WorkStatus::outOfMemory || report != AccuracyReport{}) ::_exit(2);
  WorkStatus drawn = WorkStatus::finished;
  if (measured.differenceImage(side, side, &drawn) || drawn != WorkStatus::outOfMemory) ::_exit(3);
  // Rendering has no status, so only its empty result is checked.
  if (Accuracy::render(result.layers, side, side)) ::_exit(4);
  ::_exit(0);
}

}  // namespace

TEST(AccuracyTest, RunningOutOfMemoryGivesTheEmptyReportInsteadOfEndingTheProgram) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  // EXPECT_EXIT runs the function in a child process, so the address-space limit never reaches the
  // other tests.
  EXPECT_EXIT(measureWithoutMemory(), ::testing::ExitedWithCode(0), "");
}

TEST(AccuracyTest, TheStatusTellsACancelledMeasureFromAFinishedOne) {
  const ImageBitmap original = filled(30, 20, {0, 0, 200});
  const TraceResult result = resultOf(30, 20, {layer({0, 0, 200}, {rect(0, 0, 30, 20)})});
  // Starting from outOfMemory makes the overwrite to finished visible.
  WorkStatus status = WorkStatus::outOfMemory;
  EXPECT_TRUE(Accuracy::measure(result, original, {}, &status).hasDifference());
  EXPECT_EQ(status, WorkStatus::finished);
  EXPECT_FALSE(
      Accuracy::measure(result, original, CancelToken::cancelled(), &status).hasDifference());
  EXPECT_EQ(status, WorkStatus::cancelled);
}
