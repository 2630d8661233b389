#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "BoxPlane.h"
#include "PixelOutlines.h"
#include "PlaneBuffer.h"
#include "sketchloom/PixelContours.h"

using namespace sketchloom;

namespace {

std::vector<float> maskOf(int w, int h, std::initializer_list<std::pair<int, int>> pixels) {
  std::vector<float> m(std::size_t(w * h), 0.0f);
  for (auto [x, y] : pixels) m[std::size_t(y * w + x)] = 1;
  return m;
}

Contour polygon(std::vector<Vec> points) {
  Contour c{points.front(), {}};
  for (std::size_t i = 1; i < points.size(); ++i) c.segments.push_back(Segment::line(points[i]));
  c.segments.push_back(Segment::line(points.front()));
  return c;
}

double contourArea(const Contour& c) {
  std::vector<Vec> points{c.start};
  for (const Segment& s : c.segments) points.push_back(s.to);
  points.pop_back();
  return signedArea(points);
}

// The pixel-exact outlines read word for word: every boundary edge in an
// array, a hash map from vertex to the edges leaving it, and the candidate
// rule exactly as stated.
std::vector<Contour> referencePixelContours(const std::vector<float>& mask, int w, int h,
                                            double threshold, double minArea) {
  const float level = float(threshold);
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && mask[std::size_t(y * w + x)] >= level;
  };
  struct Edge {
    long from, to;
    int dx, dy;
  };
  std::vector<Edge> edges;
  std::unordered_map<long, std::vector<std::size_t>> leaving;
  const auto vertex = [&](int x, int y) { return long(y) * (w + 1) + x; };
  const auto add = [&](long from, long to, int dx, int dy) {
    leaving[from].push_back(edges.size());
    edges.push_back({from, to, dx, dy});
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      if (!inside(x, y - 1)) add(vertex(x, y), vertex(x + 1, y), 1, 0);
      if (!inside(x + 1, y)) add(vertex(x + 1, y), vertex(x + 1, y + 1), 0, 1);
      if (!inside(x, y + 1)) add(vertex(x + 1, y + 1), vertex(x, y + 1), -1, 0);
      if (!inside(x - 1, y)) add(vertex(x, y + 1), vertex(x, y), 0, -1);
    }
  std::vector<char> visited(edges.size(), 0);
  std::vector<Contour> out;
  for (std::size_t s = 0; s < edges.size(); ++s) {
    if (visited[s]) continue;
    std::size_t current = s;
    std::vector<long> corners;
    while (!visited[current]) {
      visited[current] = 1;
      const Edge& e = edges[current];
      const auto isRight = [&](std::size_t c) {
        return edges[c].dx == -e.dy && edges[c].dy == e.dx;
      };
      const auto isStraight = [&](std::size_t c) {
        return edges[c].dx == e.dx && edges[c].dy == e.dy;
      };
      std::size_t next = s;
      const auto& candidates = leaving[e.to];
      if (!candidates.empty()) {
        next = candidates[0];
        for (std::size_t i = 1; i < candidates.size(); ++i) {
          const std::size_t later = candidates[i];
          if ((!isRight(next) && isRight(later)) || (isStraight(next) && isRight(later)) ||
              (!isRight(next) && !isStraight(next) && (isRight(later) || isStraight(later))))
            next = later;
        }
      }
      if (edges[next].dx != e.dx || edges[next].dy != e.dy) corners.push_back(e.to);
      current = next;
    }
    std::vector<Vec> points;
    for (long v : corners) points.push_back({double(v % (w + 1)), double(v / (w + 1))});
    if (points.size() <= 3) continue;
    const double area = std::abs(signedArea(points));
    if (minArea <= 0.5 ? area >= 0.5 : area >= minArea) out.push_back(polygon(points));
  }
  return out;
}

}  // namespace

TEST(PixelContoursTest, WorkedExamples) {
  const auto ring = maskOf(5, 5, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}});
  struct Case {
    const char* name;
    std::vector<float> mask;
    int w, h;
    double minArea;
    std::vector<Contour> contours;
  } cases[] = {
      {"single pixel",
       maskOf(4, 4, {{2, 1}}),
       4,
       4,
       1.0,
       {polygon({{3, 1}, {3, 2}, {2, 2}, {2, 1}})}},
      {"single pixel, minArea 1.5", maskOf(4, 4, {{2, 1}}), 4, 4, 1.5, {}},
      {"single pixel, minArea 0",
       maskOf(4, 4, {{2, 1}}),
       4,
       4,
       0,
       {polygon({{3, 1}, {3, 2}, {2, 2}, {2, 1}})}},
      {"diagonal pair",
       maskOf(3, 3, {{0, 0}, {1, 1}}),
       3,
       3,
       1.0,
       {polygon({{1, 0}, {1, 1}, {0, 1}, {0, 0}}), polygon({{2, 1}, {2, 2}, {1, 2}, {1, 1}})}},
      {"anti-diagonal pair",
       maskOf(3, 3, {{1, 0}, {0, 1}}),
       3,
       3,
       1.0,
       {polygon({{2, 0}, {2, 1}, {1, 1}, {1, 0}}), polygon({{1, 1}, {1, 2}, {0, 2}, {0, 1}})}},
      {"ring with hole",
       ring,
       5,
       5,
       1.0,
       {polygon({{4, 1}, {4, 4}, {1, 4}, {1, 1}}), polygon({{2, 2}, {2, 3}, {3, 3}, {3, 2}})}},
      {"ring, hole below minArea", ring, 5, 5, 2.0, {polygon({{4, 1}, {4, 4}, {1, 4}, {1, 1}})}},
      {"full image",
       std::vector<float>(12, 1.0f),
       4,
       3,
       1.0,
       {polygon({{4, 0}, {4, 3}, {0, 3}, {0, 0}})}},
      {"all below threshold", std::vector<float>(12, 0.4f), 4, 3, 1.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tracer::pixelContours(c.mask, c.w, c.h, 0.5, c.minArea), c.contours);
  }
}

TEST(PixelContoursTest, OuterOutlinesClockwiseHolesCounterClockwise) {
  const auto ring = maskOf(5, 5, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}});
  const auto contours = Tracer::pixelContours(ring, 5, 5, 0.5, 0);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contourArea(contours[0]), 9);
  EXPECT_EQ(contourArea(contours[1]), -1);
}

// The threshold is compared as a 32-bit float, a value that is not a number
// is outside, and a threshold at or below 0 makes the zeros inside too.
TEST(PixelContoursTest, ThresholdAsAFloat) {
  std::vector<float> mask{0.3f, NAN, 0, 0};
  // Just above 0.3f as a double, but 0.3f again as a float.
  EXPECT_EQ(Tracer::pixelContours(mask, 2, 2, double(0.3f) + 1e-10, 0).size(), 1u);
  EXPECT_TRUE(Tracer::pixelContours(mask, 2, 2, 0.31, 0).empty());
  EXPECT_TRUE(Tracer::pixelContours(mask, 2, 2, NAN, 0).empty());
  const auto all = Tracer::pixelContours(mask, 2, 2, 0, 0);  // all but the NaN pixel
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(contourArea(all[0]), 3);
  EXPECT_EQ(Tracer::pixelContours(mask, 2, 2, PlaneBounds{0, 0, 1, 1}, 0, 0), all);
}

TEST(PixelContoursTest, RejectsMasksThatDoNotFit) {
  const std::vector<float> mask(6, 1.0f);
  EXPECT_TRUE(Tracer::pixelContours(mask, 3, 3, 0.5, 0).empty());
  EXPECT_TRUE(Tracer::pixelContours(mask, -1, 3, 0.5, 0).empty());
  EXPECT_TRUE(Tracer::pixelContours(mask, 3, 3, PlaneBounds{0, 0, 3, 3}, 0.5, 0).empty());
}

TEST(PixelContoursTest, CancelledAtAnyPollGivesEverythingOrNothing) {
  std::mt19937 rng(5);
  std::bernoulli_distribution coin(0.45);
  std::vector<float> mask(30 * 20);
  for (float& v : mask) v = coin(rng) ? 1.0f : 0.0f;
  const auto full = Tracer::pixelContours(mask, 30, 20, 0.5, 0);
  ASSERT_GT(full.size(), 10u);
  EXPECT_TRUE(Tracer::pixelContours(mask, 30, 20, 0.5, 0, CancelToken::cancelled()).empty());
  bool reachedFull = false;
  for (long k = 1; k < 100000 && !reachedFull; ++k) {
    const auto contours = Tracer::pixelContours(mask, 30, 20, 0.5, 0, CancelToken::afterPolls(k));
    reachedFull = contours == full;
    if (!reachedFull) {
      ASSERT_TRUE(contours.empty()) << "partial result at poll " << k;
    }
  }
  EXPECT_TRUE(reachedFull);
}

// The walk on the pixel grid against the literal reading, on masks of every
// density, soft values, thresholds at or below 0 and caller-given boxes.
TEST(PixelContoursTest, MatchesTheLiteralReadingOnRandomMasks) {
  std::mt19937 rng(99);
  const auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
  };
  int withContours = 0;
  for (int round = 0; round < 800; ++round) {
    // Every fourth mask wide and sparse: long runs of empty cells in a row.
    const int w = between(1, round % 4 == 0 ? 75 : 30), h = between(1, 30);
    std::vector<float> mask(std::size_t(w * h), 0.0f);
    const int x0 = between(0, w - 1), y0 = between(0, h - 1);
    const int x1 = between(x0 + 1, w), y1 = between(y0 + 1, h);
    const double density = uniform(0.05, 0.95);
    const bool soft = round % 3 == 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (uniform(0, 1) < density)
          mask[std::size_t(y * w + x)] = soft ? float(uniform(0, 1)) : 1.0f;
    const double threshold = round % 17 == 0 ? 0 : soft ? uniform(0.1, 0.9) : 0.5;
    const double minArea = std::vector<double>{0, 0.5, 1, 2, 4.5, 10}[std::size_t(between(0, 5))];
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << w << "x" << h);
    const auto expected = referencePixelContours(mask, w, h, threshold, minArea);
    ASSERT_EQ(Tracer::pixelContours(mask, w, h, threshold, minArea), expected);
    ASSERT_EQ(Tracer::pixelContours(mask, w, h, PlaneBounds{x0, y0, x1, y1}, threshold, minArea),
              expected);
    withContours += !expected.empty();
    // Corner points only: no two consecutive lines run the same way.
    for (const Contour& c : expected) {
      Vec from = c.start;
      Vec lastDirection{0, 0};
      for (const Segment& s : c.segments) {
        const Vec d{s.to.x - from.x, s.to.y - from.y};
        const Vec unit{double((d.x > 0) - (d.x < 0)), double((d.y > 0) - (d.y < 0))};
        ASSERT_FALSE(unit == lastDirection);
        lastDirection = unit;
        from = s.to;
      }
    }
  }
  EXPECT_GT(withContours, 300);
}

// Outlines in an image wider than the area's integer sum is kept for: the
// area is then summed as a polygon's, and the same outlines pass.
TEST(PixelContoursTest, MatchesTheLiteralReadingBeyondTheExactAreaSum) {
  const int w = 70000, h = 4;
  std::vector<float> mask(std::size_t(w) * h, 0.0f);
  const auto set = [&](int x, int y) { mask[std::size_t(y) * w + std::size_t(x)] = 1; };
  for (const int x0 : {0, 30000, 65530, 69990}) {
    for (int x = x0; x < x0 + 10; ++x) set(x, 1), set(x, 2);
    set(x0 + 3, 0);  // a bump: corners at large coordinates
  }
  set(69999, 3);
  for (const double minArea : {0.0, 12.0, 21.0, 22.0, 40.0}) {
    const auto expected = referencePixelContours(mask, w, h, 0.5, minArea);
    EXPECT_EQ(Tracer::pixelContours(mask, w, h, 0.5, minArea), expected) << minArea;
  }
  // Three blobs of 21 pixels and the last with one more.
  EXPECT_EQ(referencePixelContours(mask, w, h, 0.5, 21).size(), 4u);
  EXPECT_EQ(referencePixelContours(mask, w, h, 0.5, 22).size(), 1u);
}

// A level kept as its mask of inside pixels is outlined from a scan of its
// box, or from its pixels when they are few beside the box: both against the
// literal reading, on masks with and without room after their cells, boxes
// of every width (rows of whole words, a part word and less than one) and
// pixel lists that hold more than the inside pixels, as a colour's do.
TEST(PixelContoursTest, MasksFromTheBoxOrThePixelsMatchTheLiteralReading) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    const auto between = [&](int a, int b) {
      return std::uniform_int_distribution<int>(a, b)(rng);
    };
    for (int round = 0; round < 300; ++round) {
      const int w = between(1, 40), h = between(1, 24);
      const int x0 = between(0, w - 1), y0 = between(0, h - 1);
      const int x1 = between(x0 + 1, w), y1 = between(y0 + 1, h);
      // Dense, middling and very sparse (the last outlined from its pixels).
      const double density = std::vector<double>{0.85, 0.4, 0.03}[std::size_t(round % 3)];
      std::bernoulli_distribution inside(density), listed(round % 3 == 2 ? 0.01 : 0.2);
      std::vector<float> plane(std::size_t(w * h), 0.0f);
      std::vector<std::uint32_t> pixels;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const auto p = std::uint32_t(y * w + x);
          if (inside(rng)) {
            plane[p] = 1;
            pixels.push_back(p);
          } else if (listed(rng)) {
            pixels.push_back(p);
          }
        }
      const PlaneBounds box{x0, y0, x1, y1};
      const double minArea = std::vector<double>{0, 1, 3}[std::size_t(between(0, 2))];
      const auto expected = referencePixelContours(plane, w, h, 0.5, minArea);
      const std::size_t mw = std::size_t(x1 - x0 + 2), cells = mw * std::size_t(y1 - y0 + 2);
      for (const std::size_t room : {std::size_t(0), std::size_t(8)}) {
        const auto mask = [&] {
          ColorLayers::PixelMask m{box, PlaneBuffer::of<std::uint8_t>(cells + room)};
          std::uint8_t* c = m.cells.as<std::uint8_t>();
          std::fill(c, c + cells + room, std::uint8_t(0));
          for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
              c[std::size_t(y - y0 + 1) * mw + std::size_t(x - x0 + 1)] =
                  plane[std::size_t(y * w + x)] > 0 ? 1 : 0;
          return m;
        };
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round << " room " << room
                                        << " box " << x1 - x0 << "x" << y1 - y0);
        ASSERT_EQ(Tracer::pixelContours(mask(), std::nullopt, w, minArea, {}), expected);
        ASSERT_EQ(
            Tracer::pixelContours(mask(), std::span<const std::uint32_t>(pixels), w, minArea, {}),
            expected);
      }
    }
  }
}
