/*
 * Tests that framing a trace result (trimming to the drawn content, padding, squaring or fitting
 * into a fixed size) sets the artwork's canvas size and moves every contour point as expected.
 * Small helpers build one-layer results and flatten layers into ordered point lists, so each case
 * compares canvas and coordinates directly. Further tests check that layer data other than points
 * survives framing unchanged, and that content bounds follow a curve's true extrema rather than
 * its control points.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/Framing.h"

using namespace sketchloom;

namespace {

Segment L(double x, double y) { return Segment::line({x, y}); }
Segment C(double x1, double y1, double x2, double y2, double x, double y) {
  return Segment::curve({x1, y1}, {x2, y2}, {x, y});
}

// Wraps contours in a single layer with opacity 1 and no name; the width and height become the
// untrimmed canvas.
TraceResult resultOf(int width, int height, std::vector<Contour> contours) {
  return TraceResult{width, height, {TracedLayer{"#102030", {16, 32, 48}, contours, 1, {}}}};
}

// Argument order matches the FrameOptions fields: trim, padding, square, then the optional fixed
// size.
FrameOptions frame(bool trim, double padding, bool square, std::optional<int> size) {
  return FrameOptions{trim, padding, square, size};
}

// Start, then every point of every segment in order (control points included).
std::vector<Vec> pointsOf(const std::vector<TracedLayer>& layers) {
  // Control points are listed too, so the cases also check that framing moves c1 and c2 along with
  // the end points.
  std::vector<Vec> points;
  for (const TracedLayer& layer : layers)
    for (const Contour& contour : layer.contours) {
      points.push_back(contour.start);
      for (const Segment& s : contour.segments) {
        if (s.isCurve()) {
          points.push_back(s.c1);
          points.push_back(s.c2);
        }
        points.push_back(s.to);
      }
    }
  return points;
}

}  // namespace

TEST(FramingTest, CanvasAndPointsForEachFrame) {
  const Contour wide{{0, 0}, {L(100, 50)}};
  const Contour box{{10, 20}, {L(40, 20), L(40, 60), L(10, 60)}};
  const Contour arch{{5, 5}, {C(5, 15, 15, 15, 15, 5)}};
  struct Case {
    const char* what;
    TraceResult result;
    FrameOptions frame;
    double width, height;
    std::vector<Vec> points;
  } cases[] = {
      {"default options",
       resultOf(100, 50, {box}),
       {},
       100,
       50,
       {{10, 20}, {40, 20}, {40, 60}, {10, 60}}},
      {"square only",
       resultOf(100, 50, {wide}),
       frame(false, 0, true, {}),
       100,
       100,
       {{0, 25}, {100, 75}}},
      {"trim with padding",
       resultOf(100, 100, {box}),
       frame(true, 2, false, {}),
       34,
       44,
       {{2, 2}, {32, 2}, {32, 42}, {2, 42}}},
      {"trim, padding and square",
       resultOf(100, 100, {box}),
       frame(true, 2, true, {}),
       44,
       44,
       {{7, 2}, {37, 2}, {37, 42}, {7, 42}}},
      {"trim without contours", resultOf(20, 10, {}), frame(true, 3, false, {}), 26, 16, {}},
      {"trim to the curve, not its control points",
       resultOf(50, 50, {arch}),
       frame(true, 0, false, {}),
       10,
       7.5,
       {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
      {"fixed size with padding",
       resultOf(100, 50, {wide}),
       frame(false, 4, false, 32),
       32,
       32,
       {{4, 10}, {28, 22}}},
      {"fixed size ignores square",
       resultOf(100, 50, {wide}),
       frame(false, 4, true, 32),
       32,
       32,
       {{4, 10}, {28, 22}}},
      {"padding of half the size or more",
       resultOf(100, 50, {wide}),
       frame(false, 10, false, 16),
       16,
       16,
       {{7.5, 7.75}, {8.5, 8.25}}},
      {"trimmed into a fixed size",
       resultOf(100, 100, {box}),
       frame(true, 0, false, 24),
       24,
       24,
       {{3, 0}, {21, 0}, {21, 24}, {3, 24}}},
      {"padding alone",
       resultOf(20, 10, {wide}),
       frame(false, 3, false, {}),
       26,
       16,
       {{3, 3}, {103, 53}}},
  };
  // With padding 10 on size 16, the expected points show the content fitted into a 1-unit box
  // centred at 8: scale 0.01, so 1 × 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In "trim to the curve", the arch peaks at y 5 + 0.75 × 10 = 12.5, so the height is 7.5 while
    // the control points land at y 10, outside the canvas.
    const Artwork artwork = Framing::apply(c.result, c.frame);
    EXPECT_DOUBLE_EQ(artwork.width, c.width);
    EXPECT_DOUBLE_EQ(artwork.height, c.height);
    const std::vector<Vec> points = pointsOf(artwork.layers);
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9) << "point " << i;
      EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9) << "point " << i;
    }
  }
}

TEST(FramingTest, DefaultFrameGivesTheUnframedArtwork) {
  const TraceResult result =
      resultOf(7, 9, {Contour{{0.25, 1}, {C(1, 1, 2, 2, 3, 3), L(0.25, 1)}}});
  EXPECT_EQ(Framing::apply(result, {}), Artwork::unframed(result));
}

// The empty layer and the contour with no segments must keep their places, so layer and contour
// counts match one to one.
TEST(FramingTest, OnlyPointsMove) {
  TraceResult result{40, 30, {}};
  result.layers.push_back(TracedLayer{
      "#ff0000", {255, 0, 0}, {Contour{{1, 2}, {L(5, 2), C(6, 2, 6, 4, 5, 4)}}}, 1, {}});
  result.layers.push_back(TracedLayer{"#ff0000-2", {250, 1, 2}, {}, 0.5, "Logo"});
  result.layers.push_back(TracedLayer{
      "#00ff00", {0, 255, 0}, {Contour{{8, 8}, {}}, Contour{{9, 9}, {L(10, 9)}}}, 0.25, {}});

  // The segment kind is compared so a curve is never flattened into a line or the reverse.
  const Artwork artwork = Framing::apply(result, frame(true, 1.5, true, {}));
  ASSERT_EQ(artwork.layers.size(), result.layers.size());
  for (std::size_t i = 0; i < result.layers.size(); ++i) {
    const TracedLayer& before = result.layers[i];
    const TracedLayer& after = artwork.layers[i];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.opacity, before.opacity);
    EXPECT_EQ(after.name, before.name);
    ASSERT_EQ(after.contours.size(), before.contours.size());
    for (std::size_t k = 0; k < before.contours.size(); ++k) {
      ASSERT_EQ(after.contours[k].segments.size(), before.contours[k].segments.size());
      for (std::size_t s = 0; s < before.contours[k].segments.size(); ++s)
        EXPECT_EQ(after.contours[k].segments[s].kind, before.contours[k].segments[s].kind);
    }
  }
}

TEST(FramingTest, ContentBoundsFollowTheCurves) {
  // y peaks at t = 0.5; the x roots 0 and 1 lie on the ends and are excluded.
  const std::vector<TracedLayer> arch =
      resultOf(1, 1, {{{0, 0}, {C(0, 10, 10, 10, 10, 0)}}}).layers;
  // Bounds are x, y, width, height: the arch reaches 7.5 high at t 0.5, not 10 as its control
  // points would give.
  EXPECT_EQ(Framing::contentBounds(arch), (Rect{0, 0, 10, 7.5}));
  const Framing::CurveExtrema extrema = Framing::curveExtrema({0, 0}, {0, 10}, {10, 10}, {10, 0});
  ASSERT_EQ(extrema.count, 1);
  EXPECT_DOUBLE_EQ(extrema.t[0], 0.5);

  // A curve that bulges left of its start and below its end, across layers
  // and after a line: every extremum counts, in both axes.
  TraceResult two = resultOf(1, 1, {{{4, 4}, {L(6, 4), C(9, 4, -3, 8, 6, 8)}}});
  two.layers.push_back(TracedLayer{"#000000", {}, {Contour{{20, 1}, {}}}, 1, {}});
  const std::optional<Rect> bounds = Framing::contentBounds(two.layers);
  ASSERT_TRUE(bounds);
  // The minimum x is found by sampling 100001 values of t on the cubic's x polynomial, to check
  // the bulge left of x 4.
  double minX = 4;
  for (int i = 0; i <= 100000; ++i) {
    const double t = i / 100000.0, u = 1 - t;
    minX = std::min(minX, u * u * u * 6 + 3 * u * u * t * 9 + 3 * u * t * t * -3 + t * t * t * 6);
  }
  EXPECT_NEAR(bounds->x, minX, 1e-6);
  EXPECT_LT(bounds->x, 4);
  // The lone start point (20, 1) of a contour without segments still counts, setting the top edge
  // and the right edge at 20.
  EXPECT_DOUBLE_EQ(bounds->y, 1);
  EXPECT_DOUBLE_EQ(bounds->x + bounds->width, 20);
  EXPECT_DOUBLE_EQ(bounds->y + bounds->height, 8);

  // With no contours at all, there are no bounds to return.
  EXPECT_FALSE(Framing::contentBounds(resultOf(5, 5, {}).layers));
  EXPECT_FALSE(Framing::contentBounds({}));
}
