/*
 * Unit tests for the curve fitter that turns closed point loops into contours of lines and cubic
 * curves. The early tests pin single helpers with hand-worked numbers: angles, Bézier points,
 * chord-length parameters, one reparameterization step and single stretches fitted by fitCubic.
 * Later tests run whole loops through fit and detectCorners and check that each contour closes
 * exactly, that cancellation yields all or nothing, and that a larger tolerance never splits an
 * accepted stretch. The last group compares fit, fitCubic and detectCorners bit for bit with
 * ReferenceCurveFitter on random, repeated-point, very long and corpus loops.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corpus.h"
#include "ReferenceCurveFitter.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/SmoothContours.h"

using namespace sketchloom;

namespace {

constexpr double pi = std::numbers::pi;

// Builds a w by h plane in row-major order (index y * w + x), holding 1 where inside(x, y) is true
// and 0 elsewhere.
template <class F>
std::vector<float> makePlane(int w, int h, F inside) {
  std::vector<float> p(std::size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[std::size_t(y * w + x)] = inside(x, y) ? 1.0f : 0.0f;
  return p;
}

// Smooth loops of a few shapes, as the layer builder hands them over.
std::vector<std::vector<Vec>> sampleLoops(int scale) {
  // A disc of radius 9 about (12, 12), tested at pixel centres, so its edge is a staircase that
  // the contour extraction smooths.
  const auto disc = makePlane(24, 24, [](int x, int y) {
    const double dx = x + 0.5 - 12, dy = y + 0.5 - 12;
    return dx * dx + dy * dy < 81;
  });
  // A rectangle, a right triangle whose slanted side rises one row per column, and two separate
  // bars in columns 22 to 27, so the plane yields several loops.
  const auto shapes = makePlane(30, 20, [](int x, int y) {
    return (x >= 2 && x < 10 && y >= 2 && y < 16) || (x >= 12 && x - 12 <= y - 2 && y < 16) ||
           (x >= 22 && x < 28 && (y < 6 || y > 12));
  });
  // Loops from both planes go into one list, disc first, so each test can walk every shape in a
  // single pass.
  std::vector<std::vector<Vec>> loops = ColorLayers::extractContours(disc, 24, 24, scale, 0.5, 1);
  for (auto& l : ColorLayers::extractContours(shapes, 30, 20, scale, 0.5, 1)) loops.push_back(l);
  return loops;
}

// A square of side `side` with a point every pixel, down its left side first.
std::vector<Vec> squareLoop(int side, Vec origin = {0, 0}) {
  // Each side contributes `side` points and starts at its own corner, so the loop has 4 * side
  // points and the corners sit at indices 0, side, 2 * side and 3 * side, with no point repeated.
  std::vector<Vec> loop;
  for (int i = 0; i < side; ++i) loop.push_back({origin.x, origin.y + i});
  for (int i = 0; i < side; ++i) loop.push_back({origin.x + i, origin.y + side});
  for (int i = 0; i < side; ++i) loop.push_back({origin.x + side, origin.y + side - i});
  for (int i = 0; i < side; ++i) loop.push_back({origin.x + side - i, origin.y});
  return loop;
}

// Places n points at even angles around the origin; when closed, a copy of the first point is
// appended, giving n + 1 points whose ends coincide.
std::vector<Vec> circlePoints(int n, double radius, bool closed) {
  std::vector<Vec> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * pi * i / n;
    points.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  if (closed) points.push_back(points.front());
  return points;
}

double distance(Vec a, Vec b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// A zero or near-zero vector is expected to give a right angle rather than a NaN, and parallel
// vectors give 0 whatever their lengths.
TEST(AngleBetweenTest, Table) {
  struct Case {
    Vec a, b;
    double angle;
  } cases[] = {
      {{1, 0}, {0, 1}, pi / 2}, {{1, 0}, {-3, 0}, pi},        {{2, 2}, {1, 1}, 0},
      {{0, 0}, {1, 0}, pi / 2}, {{1e-13, 0}, {1, 0}, pi / 2}, {{1, 0}, {1, 1}, pi / 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.angle, 1e-7);  // acos near 1
}

TEST(CurveFitterTest, BezierPointAndChordLengthParameters) {
  const CubicBezier c{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  EXPECT_EQ(bezierPoint(c, 0), (Vec{0, 0}));
  EXPECT_EQ(bezierPoint(c, 1), (Vec{4, 0}));
  // At t = 0.5 the Bernstein weights are 1/8, 3/8, 3/8, 1/8, so x = (0 + 3 + 9 + 4) / 8 = 2 and y
  // = (0 + 6 + 6 + 0) / 8 = 1.5.
  EXPECT_EQ(bezierPoint(c, 0.5), (Vec{2, 1.5}));

  const std::vector<Vec> points{{9, 9}, {0, 0}, {1, 0}, {3, 0}, {9, 9}};
  // Only indices 1 to 3 count, and the (9, 9) points outside them are ignored: the cumulative
  // lengths 0, 1 and 3 divided by the total 3 give 0, 1/3 and 1.
  EXPECT_EQ(CurveFitter::chordLengthParameters(points, 1, 3), (std::vector<double>{0, 1.0 / 3, 1}));
  // When every point is the same, the total length is zero, so the parameters fall back to even
  // spacing i / 4 instead of a division by zero.
  const std::vector<Vec> same{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(CurveFitter::chordLengthParameters(same, 0, 4),
            (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

TEST(CurveFitterTest, ReparameterizeStepsTowardsTheNearestCurvePoint) {
  const CubicBezier line{{0, 0}, {1, 0}, {2, 0}, {3, 0}};  // point 3t at parameter t
  const std::vector<Vec> points{{1.5, 0}, {2.4, 0.3}, {5, 0}, {-1, 0}};
  // On this line one Newton step lands exactly on the nearest point: for (1.5, 0) from 0.4, the
  // curve point 1.2 lies 0.3 short, and 0.3 * 3 / 9 adds 0.1, giving 0.5. For (5, 0) the step
  // overshoots to about 1.67 and is clamped.
  const auto u =
      CurveFitter::reparameterize(points, 0, std::vector<double>{0.4, 0.5, 0.9, 0.1}, line);
  ASSERT_EQ(u.size(), 4u);
  EXPECT_NEAR(u[0], 0.5, 1e-12);
  EXPECT_NEAR(u[1], 0.8, 1e-12);
  EXPECT_EQ(u[2], 1.0);  // kept within 0...1
  EXPECT_EQ(u[3], 0.0);
}

TEST(CurveFitterTest, TwoPointStretchIsOneCurveWithThirdOfChordControls) {
  const std::vector<Vec> points{{0, 0}, {3, 0}};
  std::vector<Segment> out;
  ASSERT_TRUE(CurveFitter{}.fitCubic(points, 0, 1, {0, 1}, {0, -1}, out));
  ASSERT_EQ(out.size(), 1u);
  // With a chord of 3, each control point lies one unit along its tangent: (0, 0) + (0, 1) and (3,
  // 0) + (0, -1).
  EXPECT_EQ(out[0], Segment::curve({0, 1}, {3, -1}, {3, 0}));
}

TEST(CurveFitterTest, LongNearlyStraightStretchIsALineShortOneIsNot) {
  const CurveFitter fitter{0.2, 70, 1};
  std::vector<Segment> out;
  // The points stray at most 0.1 from the chord, under the 0.2 tolerance, and the chord is 4 long,
  // so a single straight line replaces the curve.
  const std::vector<Vec> gentle{{0, 0}, {1, 0.09}, {2, 0.1}, {3, 0.09}, {4, 0}};
  ASSERT_TRUE(fitter.fitCubic(gentle, 0, 4, {1, 0}, {-1, 0}, out));
  EXPECT_EQ(out, (std::vector<Segment>{Segment::line({4, 0})}));

  out.clear();
  const std::vector<Vec> shortStraight{{0, 0}, {0.5, 0}, {1.5, 0}};  // chord below 2
  ASSERT_TRUE(fitter.fitCubic(shortStraight, 0, 2, {1, 0}, {-1, 0}, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].isCurve());
}

// The closed stretch's first curve collapses onto its start, so it is split
// at the point farthest from the start.
TEST(CurveFitterTest, ClosedStretchSplitsAtItsFarthestPoint) {
  // There are 17 points, with index 16 a copy of index 0, so the chord is zero; points[8] = (-5,
  // 0) lies 10 from the start, farther than any other point.
  const auto points = circlePoints(16, 5, true);
  std::vector<Segment> out;
  const CurveFitter fitter{0.2, 70, 1};
  ASSERT_TRUE(fitter.fitCubic(points, 0, 16, {0, 1}, {0, -1}, out));
  ASSERT_GE(out.size(), 2u);
  bool endsAtFarthest = false;
  for (const Segment& s : out) endsAtFarthest |= s.to == points[8];
  EXPECT_TRUE(endsAtFarthest);
  // Whatever the split, the last piece must return to the start of the stretch.
  EXPECT_EQ(out.back().to, points[0]);
}

TEST(CurveFitterTest, SquareExampleGivesFourCornersAndFourLines) {
  const auto plane =
      makePlane(12, 12, [](int x, int y) { return x >= 2 && x < 10 && y >= 2 && y < 10; });
  // The filled square spans pixels 2 to 9, so its outline has edges at 2 and 10; the expected
  // corners below are in those pixel units.
  const auto loops = ColorLayers::extractContours(plane, 12, 12, 2, 0.5, 1);
  ASSERT_EQ(loops.size(), 1u);
  const CurveFitter fitter{0.2, 70, 0.5};

  const auto corners = fitter.detectCorners(loops[0]);
  ASSERT_EQ(corners.size(), 4u);
  const Vec expected[] = {{2, 2}, {2, 10}, {10, 10}, {10, 2}};  // down the left side first
  for (int i = 0; i < 4; ++i) EXPECT_LT(distance(corners[std::size_t(i)].point, expected[i]), 0.01);

  const Contour contour = fitter.fit(loops[0]);
  // The contour starts at the first corner, and segment i ends at corner i + 1, wrapping so the
  // fourth segment returns to corner 0.
  EXPECT_EQ(contour.start, corners[0].point);
  ASSERT_EQ(contour.segments.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(contour.segments[std::size_t(i)].isCurve());
    EXPECT_EQ(contour.segments[std::size_t(i)].to, corners[std::size_t(i + 1) % 4].point);
  }
}

// Corners four points apart leave stretches of three points: straight lines.
TEST(CurveFitterTest, ShortStretchesBetweenCornersAreLines) {
  // The 16 points have corners at indices 0, 4, 8 and 12, namely (3, 5), (3, 9), (7, 9) and (7,
  // 5), which the four expected line ends below follow in order.
  const auto loop = squareLoop(4, {3, 5});
  const CurveFitter fitter{0.2, 70, 1};
  const auto corners = fitter.detectCorners(loop);
  ASSERT_EQ(corners.size(), 4u);
  const Contour contour = fitter.fit(loop);
  const std::vector<Segment> lines{Segment::line({3, 9}), Segment::line({7, 9}),
                                   Segment::line({7, 5}), Segment::line({3, 5})};
  EXPECT_EQ(contour.start, (Vec{3, 5}));
  EXPECT_EQ(contour.segments, lines);
}

TEST(CurveFitterTest, NoCornersAtAngle180OrInSevenPointLoops) {
  const auto loop = squareLoop(6);
  // At 70 degrees the same loop does have its four corners, so the runs below show the angle alone
  // turning them off.
  EXPECT_EQ(CurveFitter({0.2, 70, 1}).detectCorners(loop).size(), 4u);
  for (double angle : {180.0, 200.0}) {
    // With no corners the contour starts at the loop's first point and must still close on it.
    const Contour c = CurveFitter{0.2, angle, 1}.fit(loop);
    EXPECT_EQ(c.start, loop[0]);
    ASSERT_FALSE(c.segments.empty());
    EXPECT_EQ(c.segments.back().to, loop[0]);
  }
  // Every interior turn here is sharp, yet a seven-point loop must report no corners at all.
  const std::vector<Vec> spiky{{0, 0}, {5, 0}, {0, 1}, {5, 2}, {0, 3}, {5, 4}, {0, 5}};
  EXPECT_TRUE(CurveFitter({0.2, 30, 1}).detectCorners(spiky).empty());
}

// Exact equality, not nearness: every combination of scale, corner angle and tolerance must put
// the last segment's end on the start bit for bit.
TEST(CurveFitterTest, EveryContourEndsExactlyAtItsStart) {
  for (int scale : {1, 2})
    for (double angle : {30.0, 70.0, 180.0})
      for (double tolerance : {0.05, 0.2, 1.0}) {
        const CurveFitter fitter{tolerance, angle, 1.0 / scale};
        for (const auto& loop : sampleLoops(scale)) {
          const Contour c = fitter.fit(loop);
          ASSERT_FALSE(c.segments.empty());
          EXPECT_EQ(c.segments.back().to, c.start);
        }
      }
  const std::vector<Vec> triangle{{0, 0}, {4, 0}, {0, 3}};
  const Contour c = CurveFitter{}.fit(triangle);
  ASSERT_FALSE(c.segments.empty());
  EXPECT_EQ(c.segments.back().to, c.start);
  // An empty loop yields a contour with no segments rather than failing.
  EXPECT_TRUE(CurveFitter{}.fit({}).segments.empty());
}

// A stretch accepted in one piece stays one piece at every larger tolerance.
TEST(CurveFitterTest, RaisingTheToleranceNeverSplitsAnAcceptedStretch) {
  std::vector<std::vector<Vec>> stretches;
  for (double radius : {2.0, 4.0, 8.0, 16.0})
    for (int n : {5, 9, 17}) {
      std::vector<Vec> arc;
      for (int i = 0; i < n; ++i) {
        const double a = pi / 2 * i / (n - 1);
        // Every other point is lifted by 0.03, so the arcs carry a little noise and need some
        // tolerance before they fit in one piece.
        arc.push_back({radius * std::cos(a), radius * std::sin(a) + 0.03 * (i % 2)});
      }
      stretches.push_back(arc);
    }
  int checked = 0;
  for (const auto& s : stretches) {
    // The start tangent points along the direction of travel from (radius, 0); the end tangent at
    // (0, radius) points back into the stretch, as in the earlier tests.
    const Vec t1{0, 1}, t2{1, 0};
    bool accepted = false;
    for (double tolerance = 0.02; tolerance <= 2; tolerance += 0.02) {
      std::vector<Segment> out;
      CurveFitter{tolerance, 70, 1}.fitCubic(s, 0, s.size() - 1, t1, t2, out);
      if (accepted) {
        EXPECT_EQ(out.size(), 1u) << "tolerance " << tolerance;
      }
      // From the first tolerance at which the stretch fits as one curve, every larger tolerance
      // must also give exactly one; the return value of fitCubic is not used.
      if (!accepted && out.size() == 1) accepted = true, ++checked;
    }
  }
  // At least 10 of the 12 arcs must reach a one-piece fit within the swept range, so the check
  // does not pass vacuously.
  EXPECT_GE(checked, 10);
}

TEST(CurveFitterTest, CancelledAtAnyPollGivesTheWholeContourOrNothing) {
  const auto loops = sampleLoops(2);
  for (double angle : {70.0, 180.0}) {
    const CurveFitter fitter{0.05, angle, 0.5};
    for (const auto& loop : loops) {
      const Contour full = fitter.fit(loop);
      bool reachedFull = false;
      // The cancel point moves one poll later on each pass until the fit finishes; every earlier
      // result must have no segments at all, never a partial contour.
      for (long k = 1; k < 100000 && !reachedFull; ++k) {
        const Contour c = fitter.fit(loop, CancelToken::afterPolls(k));
        reachedFull = c == full;
        if (!reachedFull) {
          ASSERT_TRUE(c.segments.empty()) << "partial contour at poll " << k;
        }
      }
      EXPECT_TRUE(reachedFull);
    }
  }
}

namespace {

// A contour as the bits of its numbers, so -0 and 0 or two NaNs are told apart.
std::vector<std::uint64_t> contourBits(const Contour& c) {
  // Lines are also written with their c1 and c2 after the curve flag, so unused control points
  // must match as well.
  std::vector<std::uint64_t> bits{std::bit_cast<std::uint64_t>(c.start.x),
                                  std::bit_cast<std::uint64_t>(c.start.y)};
  for (const Segment& s : c.segments) {
    bits.push_back(s.isCurve() ? 1 : 0);
    for (const Vec& v : {s.c1, s.c2, s.to}) {
      bits.push_back(std::bit_cast<std::uint64_t>(v.x));
      bits.push_back(std::bit_cast<std::uint64_t>(v.y));
    }
  }
  return bits;
}

void expectReferenceFit(const std::vector<Vec>& loop, double tolerance, double cornerAngle,
                        double pointSpacing, const std::string& what) {
  const CurveFitter fitter{tolerance, cornerAngle, pointSpacing};
  // The reference fitter takes the same three settings, and the comparison below is bit for bit.
  const sketchloom::testing::ReferenceCurveFitter reference{tolerance, cornerAngle, pointSpacing};
  EXPECT_EQ(contourBits(fitter.fit(loop)), contourBits(reference.fit(loop)))
      << what << " tolerance " << tolerance << " corner " << cornerAngle;
}

// Wobbly closed loops with a few sharp turns and jitter, unevenly spaced.
std::vector<Vec> randomLoop(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  // Between 8 and 307 points on a base radius of 3 to 43.
  const int points = 8 + int(unit(random) * 300);
  const double radius = 3 + unit(random) * 40;
  const double wobble = unit(random) * 0.3, jitter = unit(random) * 0.2;
  const int lobes = 1 + int(unit(random) * 6);
  // Half the loops get the |sin 2a| term, whose absolute value puts creases at every quarter turn;
  // these are the sharp turns.
  const double corners = unit(random) < 0.5 ? 0 : 0.35;
  std::vector<Vec> loop;
  double angle = 0;
  for (int i = 0; i < points; ++i) {
    // Each angle step is half to one and a half of the even step, so the spacing is uneven and the
    // loop need not close exactly after one turn.
    angle += 2 * pi / points * (0.5 + unit(random));
    const double r =
        radius * (1 + wobble * std::sin(lobes * angle) + corners * std::abs(std::sin(2 * angle)));
    loop.push_back({r * std::cos(angle) + (unit(random) - 0.5) * jitter,
                    r * std::sin(angle) + (unit(random) - 0.5) * jitter});
  }
  return loop;
}

}  // namespace

TEST(CurveFitterTest, EqualsTheStraightforwardFitterOnRandomLoops) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Vec> loop = randomLoop(random);
    // That makes 40 seeds times 2 spacings, 3 tolerances and 5 angles, with -10 and 180 degrees at
    // either end of the corner setting.
    for (const double pointSpacing : {0.5, 1.0})
      for (const double tolerance : {0.05, 0.2, 1.0})
        for (const double cornerAngle : {-10.0, 40.0, 70.0, 150.0, 180.0})
          expectReferenceFit(loop, tolerance, cornerAngle, pointSpacing,
                             "seed " + std::to_string(seed));
  }
}

// Stretches with edges of no length, and stretches of one point many times
// over (whose chord lengths are spaced evenly), fit as the plain fitter does.
TEST(CurveFitterTest, EqualsTheStraightforwardFitterOnLoopsWithRepeatedPoints) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Vec> loop = randomLoop(random);
    std::vector<Vec> repeated;
    for (const Vec& p : loop) {
      // Each point is kept once, or with a one-in-four chance is repeated 2 to 10 times in all.
      const int copies = 1 + int(random() % 4 == 0) * int(1 + random() % 9);
      repeated.insert(repeated.end(), std::size_t(copies), p);
    }
    for (const double tolerance : {0.05, 0.2})
      for (const double cornerAngle : {70.0, 180.0})
        expectReferenceFit(repeated, tolerance, cornerAngle, 0.5, "seed " + std::to_string(seed));
    // A stretch that starts part way along the points.
    const CurveFitter fitter{0.05, 180, 0.5};
    const sketchloom::testing::ReferenceCurveFitter reference{0.05, 180, 0.5};
    std::vector<Segment> fast, plain;
    // The stretch begins at index 3 and stops two short of the end, so offsets into the points are
    // exercised and not only index 0.
    const std::size_t first = 3, last = repeated.size() - 2;
    ASSERT_TRUE(fitter.fitCubic(repeated, first, last, {1, 0}, {0, 1}, fast));
    reference.fitCubic(repeated, first, last, {1, 0}, {0, 1}, plain);
    EXPECT_EQ(contourBits({repeated[first], fast}), contourBits({repeated[first], plain})) << seed;
  }
  // Twelve copies of one point: every stretch has no length at all, whatever its last index.
  const std::vector<Vec> one(12, Vec{3, 4});
  const CurveFitter fitter{0.2, 180, 0.5};
  const sketchloom::testing::ReferenceCurveFitter reference{0.2, 180, 0.5};
  for (const std::size_t last : {2, 5, 8, 11}) {
    std::vector<Segment> fast, plain;
    ASSERT_TRUE(fitter.fitCubic(one, 0, last, {1, 0}, {-1, 0}, fast));
    reference.fitCubic(one, 0, last, {1, 0}, {-1, 0}, plain);
    EXPECT_EQ(contourBits({one[0], fast}), contourBits({one[0], plain})) << last;
  }
}

// The fitter keeps its working memory from one loop to the next and gives it
// back after a very long loop: fits before, after and in between still match.
TEST(CurveFitterTest, EqualsTheStraightforwardFitterAcrossLongAndShortLoops) {
  std::mt19937 random(7);
  const std::vector<Vec> shortLoop = randomLoop(random);
  std::vector<Vec> longLoop;
  // A 40000-point loop of radius 5000 with a 30-unit ripple is far longer than any random loop.
  for (int i = 0; i < 40000; ++i) {
    const double a = 2 * pi * i / 40000;
    longLoop.push_back({5000 * std::cos(a) + 30 * std::sin(7 * a), 5000 * std::sin(a)});
  }
  // For each angle the short loop is fitted before and after the long one, so results carried over
  // between fits would show as a mismatch.
  for (const double cornerAngle : {70.0, 180.0}) {
    expectReferenceFit(shortLoop, 0.2, cornerAngle, 0.5, "short");
    expectReferenceFit(longLoop, 0.2, cornerAngle, 0.5, "long");
    expectReferenceFit(shortLoop, 0.2, cornerAngle, 0.5, "short after long");
  }
}

// The corner search's walks along the loop, taken a fixed number of edges at a
// time, against the plain walks: loops whose edges are long, tiny (many steps
// to an arc) or nothing at all, and loops so short the walks stop halfway round.
TEST(CurveFitterTest, CornersEqualTheStraightforwardSearch) {
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    // Every third seed gives 8 to 19 points, short enough that the walks along the loop stop
    // partway round; the others give 8 to 207.
    const std::size_t points = 8 + random() % (seed % 3 == 0 ? 12 : 200);
    std::vector<Vec> loop;
    Vec at{0, 0};
    double heading = 0;
    for (std::size_t i = 0; i < points; ++i) {
      loop.push_back(at);
      // Runs of steps a thousandth to a whole pixel long, some of no length,
      // and a sharp turn now and then.
      const double step = unit(random) < 0.1 ? 0 : std::pow(10.0, -3 * unit(random));
      // 15 percent of steps turn by up to 2 radians either way, the rest by up to 0.1.
      heading += unit(random) < 0.15 ? (unit(random) - 0.5) * 4 : (unit(random) - 0.5) * 0.2;
      at = {at.x + step * std::cos(heading), at.y + step * std::sin(heading)};
    }
    for (const double pointSpacing : {0.25, 0.5, 1.0})
      for (const double cornerAngle : {20.0, 70.0, 120.0}) {
        const sketchloom::testing::ReferenceCurveFitter reference{0.2, cornerAngle, pointSpacing};
        EXPECT_EQ(CurveFitter({0.2, cornerAngle, pointSpacing}).detectCorners(loop),
                  reference.detectCorners(loop))
            << "seed " << seed << " points " << points << " corner " << cornerAngle;
      }
  }
}

TEST(CurveFitterTest, EqualsTheStraightforwardFitterOnCorpusOutlines) {
  SKETCHLOOM_REQUIRE_CORPUS();
  int loops = 0;
  for (const char* folder : {"icons", "emoji", "pixelart", "opaque"}) {
    for (const auto& path : sketchloom::testing::corpusImages(folder)) {
      const auto bitmap = sketchloom::testing::loadPNG(path);
      ASSERT_TRUE(bitmap) << path;
      // Images larger than 128 pixels on either side are skipped to keep the run short.
      if (bitmap->width() > 128 || bitmap->height() > 128) continue;
      // The outlines of the opaque half of the image and of its dark half.
      std::vector<float> opaque(bitmap->pixelCount()), dark(bitmap->pixelCount());
      for (std::size_t i = 0; i < bitmap->pixelCount(); ++i) {
        opaque[i] = bitmap->alpha()[i] / 255;
        // A pixel counts as dark when its red and green sum to under 200, and it then takes its
        // opaque value.
        dark[i] = bitmap->red()[i] + bitmap->green()[i] < 200 ? opaque[i] : 0;
      }
      for (const auto* plane : {&opaque, &dark})
        for (const auto& loop :
             ColorLayers::extractContours(*plane, bitmap->width(), bitmap->height(), 2, 0.5, 0)) {
          ++loops;
          for (const double tolerance : {0.2, 0.6})
            expectReferenceFit(loop, tolerance, 70, 0.5, path.filename().string());
        }
    }
  }
  // More than 100 loops must be compared, so an almost empty corpus cannot pass.
  EXPECT_GT(loops, 100);
}
