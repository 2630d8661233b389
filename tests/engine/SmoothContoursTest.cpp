/*
 * Checks the ColorLayers contour pipeline (signed area, Gaussian blur, marching squares, edge
 * points, loop tracing and the full extraction) against hand-worked numbers and against a plain
 * reference implementation kept in the anonymous namespace. The reference builds a zero-padded
 * work grid by bilinear upsampling, blurs it, zeroes the padding, marches squares into segments
 * keyed by edge ids, links segments through an edge map, then maps points back to pixel units and
 * filters by area. Most comparisons use exact equality, so the reference repeats the float
 * arithmetic step by step in a fixed order. The later tests drive the same comparison over random,
 * sparse, cancelled and corpus inputs.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "BoxPlane.h"
#include "ContourGrid.h"
#include "Corpus.h"
#include "WorkerPool.h"
#include "sketchloom/SmoothContours.h"

using namespace sketchloom;
using ColorLayers::EdgeSegment;
using ColorLayers::PointLoop;

namespace {

// Builds a row-major w × h plane from value(x, y), converted to float, so a bool-returning lambda
// gives a 0/1 mask.
template <class F>
std::vector<float> makePlane(int w, int h, F value) {
  std::vector<float> p(std::size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[std::size_t(y * w + x)] = float(value(x, y));
  return p;
}

// A 0/1 mask that is 1 on the half-open box [x0, x1) × [y0, y1). For example, block(6, 6, 2, 2, 4,
// 4) sets pixels 2 and 3 in rows 2 and 3.
std::vector<float> block(int w, int h, int x0, int y0, int x1, int y1) {
  return makePlane(w, h, [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

// The extraction read word for word: the whole work grid, a blur summing every
// tap, a segment array and a hash map from edge to segments.
namespace reference {

// A separable Gaussian with radius ceil(3σ) and taps normalised to sum 1. Samples outside the
// plane read as 0, so mass near the border is lost. For σ = 0.6 the radius is ceil(1.8) = 2, which
// gives 5 taps.
std::vector<float> blur(const std::vector<float>& in, long w, long h, double sigma) {
  const int radius = int(std::ceil(3 * sigma));
  // σ = 0 gives radius 0, and the plane is returned untouched.
  if (radius < 1) return in;
  std::vector<float> taps(std::size_t(2 * radius + 1));
  for (int k = -radius; k <= radius; ++k)
    taps[std::size_t(k + radius)] = float(std::exp(-double(k * k) / (2 * sigma * sigma)));
  float sum = 0;
  for (float t : taps) sum += t;
  for (float& t : taps) t /= sum;
  // One 1-D pass, run along rows or down columns. Each output adds all 2·radius+1 products in
  // order k = −radius…radius, including the zero ones off the plane. The library's blur is
  // compared bit for bit against this fixed order of additions.
  const auto pass = [&](const std::vector<float>& src, bool alongRows) {
    std::vector<float> dst(src.size());
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) {
          const long xx = alongRows ? x + k : x, yy = alongRows ? y : y + k;
          const float v =
              (xx >= 0 && xx < w && yy >= 0 && yy < h) ? src[std::size_t(yy * w + xx)] : 0.0f;
          s += taps[std::size_t(k + radius)] * v;
        }
        dst[std::size_t(y * w + x)] = s;
      }
    return dst;
  };
  // Rows first, then columns; reversing the order could change the float rounding.
  return pass(pass(in, true), false);
}

// Edge ids encode a grid point k and a direction: 2k is the horizontal edge from k to k+1, and
// 2k+1 is the vertical edge from k to k+w. The crossing is placed where linear interpolation meets
// the level; t is worked out in float and only then widened.
Vec edgePoint(long edge, long w, const std::vector<float>& g, float level) {
  const long k = edge / 2, c = k % w, r = k / w;
  const float v = g[std::size_t(k)];
  if (edge % 2 == 0) {
    const float t = (level - v) / (g[std::size_t(k + 1)] - v);
    return {double(c) + double(t), double(r)};
  }
  const float t = (level - v) / (g[std::size_t(k + w)] - v);
  return {double(c), double(r) + double(t)};
}

// Marching squares over every cell of grid points (r, c)…(r+1, c+1), followed by linking segments
// into chains. T and B are the cell's top and bottom horizontal edges, and L and R its left and
// right vertical edges.
std::vector<PointLoop> traceLoops(const std::vector<float>& g, long W, long H, float level) {
  struct Seg {
    long a, b;
  };
  std::vector<Seg> segs;
  for (long r = 0; r + 1 < H; ++r)
    for (long c = 0; c + 1 < W; ++c) {
      const long k = r * W + c;
      const long T = 2 * k, L = 2 * k + 1, R = 2 * (k + 1) + 1, B = 2 * (k + W);
      const float tl = g[std::size_t(k)], tr = g[std::size_t(k + 1)];
      const float br = g[std::size_t(k + W + 1)], bl = g[std::size_t(k + W)];
      // Corner bits: tl = 1, tr = 2, br = 4, bl = 8. Complementary codes (1/14, 3/12, …) emit the
      // same segment, because the linking below treats segments as undirected.
      const int code =
          (tl >= level) * 1 + (tr >= level) * 2 + (br >= level) * 4 + (bl >= level) * 8;
      // Saddles (codes 5 and 10) use the cell's average: when it reaches the level the two inside
      // corners are joined, otherwise each inside corner is cut off alone.
      const bool centre = (tl + tr + br + bl) * 0.25f >= level;
      switch (code) {
        case 1:
        case 14:
          segs.push_back({L, T});
          break;
        case 2:
        case 13:
          segs.push_back({T, R});
          break;
        case 3:
        case 12:
          segs.push_back({L, R});
          break;
        case 4:
        case 11:
          segs.push_back({R, B});
          break;
        case 6:
        case 9:
          segs.push_back({T, B});
          break;
        case 7:
        case 8:
          segs.push_back({B, L});
          break;
        case 5:
          if (centre)
            segs.insert(segs.end(), {{T, R}, {B, L}});
          else
            segs.insert(segs.end(), {{L, T}, {R, B}});
          break;
        case 10:
          if (centre)
            segs.insert(segs.end(), {{L, T}, {R, B}});
          else
            segs.insert(segs.end(), {{T, R}, {B, L}});
          break;
        default:
          break;
      }
    }
  // Maps each edge id to the indices of the segments that touch it: the first one found, then a
  // second one or −1.
  std::unordered_map<long, std::pair<long, long>> map;
  map.reserve(segs.size());
  for (long i = 0; i < long(segs.size()); ++i)
    for (long e : {segs[std::size_t(i)].a, segs[std::size_t(i)].b}) {
      auto it = map.find(e);
      if (it == map.end())
        map[e] = {i, -1};
      else
        it->second.second = i;
    }
  std::vector<char> visited(segs.size(), 0);
  std::vector<PointLoop> loops;
  // Each unvisited segment starts a chain at its end a and walks on from b. The walk stops when it
  // comes back to a, when an edge has no other unvisited segment, or at an open end. If the start
  // lies mid-chain, the segments on a's side are left for later chains.
  for (std::size_t s = 0; s < segs.size(); ++s) {
    if (visited[s]) continue;
    visited[s] = 1;
    const long start = segs[s].a;
    long current = segs[s].b;
    PointLoop pts{edgePoint(start, W, g, level)};
    for (;;) {
      pts.push_back(edgePoint(current, W, g, level));
      auto it = map.find(current);
      if (it == map.end()) break;
      long next = it->second.first;
      // The segment just used is always visited, so when it is stored first the other entry is
      // taken.
      if (visited[std::size_t(next)]) next = it->second.second;
      if (next < 0 || visited[std::size_t(next)]) break;
      visited[std::size_t(next)] = 1;
      // Moves to the far end of the next segment; which end is stored first does not matter.
      current = segs[std::size_t(next)].a == current ? segs[std::size_t(next)].b
                                                     : segs[std::size_t(next)].a;
      if (current == start) break;
    }
    // Crossings that fall exactly on grid points give the same point from neighbouring edges;
    // points within 1e-6 are merged.
    const auto near = [](Vec a, Vec b) {
      const double dx = a.x - b.x, dy = a.y - b.y;
      return std::sqrt(dx * dx + dy * dy) <= 1e-6;
    };
    PointLoop clean;
    for (Vec p : pts)
      if (clean.empty() || !near(p, clean.back())) clean.push_back(p);
    // A closed walk ends by pushing the start point again, so that closing duplicate is dropped.
    if (clean.size() >= 2 && near(clean.back(), clean.front())) clean.pop_back();
    // Chains that collapse to fewer than 3 distinct points, such as a single point lying exactly
    // at the level, are discarded.
    if (clean.size() >= 3) loops.push_back(clean);
  }
  return loops;
}

// Half the sum of cross products over consecutive vertices, wrapping at the end. Empty and
// one-point lists give 0. With y pointing down, the square (0,0),(1,0),(1,1),(0,1) gives (0 + 1 +
// 1 + 0) / 2 = 1.
double shoelace(const PointLoop& p) {
  double sum = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Vec a = p[k], b = p[(k + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

std::vector<PointLoop> extractContours(const std::vector<float>& cov, int width, int height,
                                       int scale, double threshold, double minArea) {
  // The work grid is the plane scaled up, plus one cell of padding on each side.
  const long W = long(width) * scale + 2, H = long(height) * scale + 2;
  std::vector<float> grid(std::size_t(W * H), 0.0f);
  // Maps work index g (1-based inside the padding) to a source coordinate s = (g − 0.5)/scale −
  // 0.5, clamped to [0, size − 1]. At scale 2, g = 1 gives −0.25, clamped to 0, and g = 2 gives
  // 0.25 (i0 = 0, i1 = 1, f = 0.25). At scale 1, g = c + 1 lands exactly on pixel c.
  const auto sample = [&](long g, int size, int& i0, int& i1, float& f) {
    double s = (double(g) - 0.5) / scale - 0.5;
    if (s <= 0) s = 0;
    s = std::min(s, double(size - 1));
    i0 = int(std::floor(s));
    i1 = std::min(i0 + 1, size - 1);
    f = float(s - i0);
  };
  for (long r = 1; r <= long(height) * scale; ++r) {
    int y0, y1, x0, x1;
    float fy, fx;
    sample(r, height, y0, y1, fy);
    for (long c = 1; c <= long(width) * scale; ++c) {
      sample(c, width, x0, x1, fx);
      const auto cov2 = [&](int x, int y) { return cov[std::size_t(y * width + x)]; };
      // Interpolates along x in both rows, then along y, in float and in this order, because the
      // extraction under test is compared for exact equality.
      const float top = cov2(x1, y0) * fx + cov2(x0, y0) * (1 - fx);
      const float bottom = cov2(x1, y1) * fx + cov2(x0, y1) * (1 - fx);
      grid[std::size_t(r * W + c)] = bottom * fy + top * (1 - fy);
    }
  }
  // σ grows with the scale: radius 2 at scale 1, ceil(3.6) = 4 at scale 2 and ceil(5.4) = 6 at
  // scale 3.
  grid = blur(grid, W, H, 0.6 * scale);
  // The blur spreads mass into the padding, so the padding is zeroed again afterwards. With a
  // positive level this closes the loops of shapes that touch the plane's edge.
  for (long c = 0; c < W; ++c) grid[std::size_t(c)] = grid[std::size_t((H - 1) * W + c)] = 0;
  for (long r = 0; r < H; ++r) grid[std::size_t(r * W)] = grid[std::size_t(r * W + W - 1)] = 0;
  std::vector<PointLoop> out;
  for (PointLoop loop : traceLoops(grid, W, H, float(threshold))) {
    // Inverse of the sampling map: at scale 1, grid column 3 becomes x = 2.5, the centre of pixel
    // 2 in coordinates where pixel i spans [i, i+1].
    for (Vec& p : loop) p = {(p.x - 0.5) / scale, (p.y - 0.5) / scale};
    // The area is measured in source pixels. A NaN minArea fails every comparison, so all loops
    // are dropped.
    if (std::abs(shoelace(loop)) >= minArea) out.push_back(loop);
  }
  return out;
}

}  // namespace reference

// An empty loop gives +∞ here and −∞ from maxX.
double minX(const PointLoop& l) {
  double m = INFINITY;
  for (Vec p : l) m = std::min(m, p.x);
  return m;
}

double maxX(const PointLoop& l) {
  double m = -INFINITY;
  for (Vec p : l) m = std::max(m, p.x);
  return m;
}

}  // namespace

// Going down the left side first is counter-clockwise on screen with y down, so the sum is
// negative. For the triangle the cross terms are 0 + 12 + 0, giving 6.
TEST(SignedAreaTest, IsHalfTheShoelaceSumAndNegativeCounterClockwiseOnScreen) {
  struct Case {
    std::vector<Vec> polygon;
    double area;
  } cases[] = {
      {{}, 0},
      {{{1, 1}}, 0},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1},  // down the left side first
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {{{0, 0}, {4, 0}, {0, 3}}, 6},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(signedArea(c.polygon), c.area);
}

// Areas are negative because loops run counter-clockwise on screen. In the hole case the outer
// loop comes first and the hole has the same sign. A lone pixel's blurred peak stays below 0.5 at
// both scales, so it gives no loop.
TEST(SmoothContoursTest, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<float> plane;
    int w, h, scale;
    std::vector<double> areas;  // per loop, in order, rounded
    double tolerance;           // half a unit of the last digit given
  } cases[] = {
      {"2x2 block in 6x6", block(6, 6, 2, 2, 4, 4), 6, 6, 1, {-2.60}, 0.005},
      {"full 4x4", block(4, 4, 0, 0, 4, 4), 4, 4, 1, {-13.44}, 0.005},
      {"7x7 with 3x3 hole",
       makePlane(7, 7, [](int x, int y) { return !(x >= 2 && x < 5 && y >= 2 && y < 5); }),
       7,
       7,
       1,
       {-45.2, -7.6},
       0.05},
      {"isolated pixel, scale 1", block(5, 5, 2, 2, 3, 3), 5, 5, 1, {}, 0},
      {"isolated pixel, scale 2", block(5, 5, 2, 2, 3, 3), 5, 5, 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loops = ColorLayers::extractContours(c.plane, c.w, c.h, c.scale, 0.5, 0);
    ASSERT_EQ(loops.size(), c.areas.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
      EXPECT_NEAR(signedArea(loops[i]), c.areas[i], c.tolerance);
  }
}

TEST(SmoothContoursTest, BlockLoopStartsOnRightEdgeThenBottomOfItsFirstCell) {
  // For this 2 × 2 block the first point lies on grid column 3, i.e. x = 2.5 exactly, and its y is
  // an interpolated crossing. The next point swaps the two.
  const auto loops = ColorLayers::extractContours(block(6, 6, 2, 2, 4, 4), 6, 6, 1, 0.5, 0);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 8u);
  EXPECT_DOUBLE_EQ(loops[0][0].x, 2.5);
  EXPECT_NEAR(loops[0][0].y, 2.158, 0.001);
  EXPECT_NEAR(loops[0][1].x, 2.158, 0.001);
  EXPECT_DOUBLE_EQ(loops[0][1].y, 2.5);
}

TEST(SmoothContoursTest, FullPlaneIsInsetATenthOfAPixel) {
  // The blur loses mass into the zero padding, so the level-0.5 crossing sits about 0.1 pixel
  // inside each side of a full plane.
  const auto loops = ColorLayers::extractContours(block(4, 4, 0, 0, 4, 4), 4, 4, 1, 0.5, 0);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_NEAR(minX(loops[0]), 0.10, 0.005);
  EXPECT_NEAR(maxX(loops[0]), 3.90, 0.005);
}

// The blurred peak of a lone pixel is about 0.44 at scale 1 and about 0.26 at
// scale 2: a loop appears only below it.
TEST(SmoothContoursTest, LonePixelPeakDecidesWhetherALoopAppears) {
  // The thresholds bracket each peak from just below to just above it, at both scales.
  const auto plane = block(5, 5, 2, 2, 3, 3);
  struct Case {
    int scale;
    double threshold;
    std::size_t loops;
  } cases[] = {{1, 0.43, 1}, {1, 0.45, 0}, {2, 0.25, 1}, {2, 0.27, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " threshold " << c.threshold);
    EXPECT_EQ(ColorLayers::extractContours(plane, 5, 5, c.scale, c.threshold, 0).size(), c.loops);
  }
}

TEST(SmoothContoursTest, LoopsRunCounterClockwiseOnScreenOuterFirst) {
  // The hole sits in the middle of a 9 × 9 plane. Both loops are negative, so the hole runs the
  // same way as the outer boundary, not against it.
  const auto ring =
      makePlane(9, 9, [](int x, int y) { return !(x >= 3 && x < 6 && y >= 3 && y < 6); });
  for (int scale : {1, 2}) {
    const auto loops = ColorLayers::extractContours(ring, 9, 9, scale, 0.5, 0);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_LT(signedArea(loops[0]), signedArea(loops[1]));  // the outer one is larger
    for (const auto& l : loops) EXPECT_LT(signedArea(l), 0);
  }
}

TEST(SmoothContoursTest, MinAreaDropsSmallerLoops) {
  const auto ring =
      makePlane(7, 7, [](int x, int y) { return !(x >= 2 && x < 5 && y >= 2 && y < 5); });
  struct Case {
    double minArea;
    std::size_t loops;
  } cases[] = {{0, 2}, {7.6, 2}, {7.7, 1}, {45.3, 0}, {NAN, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ColorLayers::extractContours(ring, 7, 7, 1, 0.5, c.minArea).size(), c.loops)
        << c.minArea;
}

TEST(SmoothContoursTest, NothingToOutline) {
  // Zeros and a uniform 0.3 never reach 0.5, and a NaN threshold must yield no loops at all.
  const auto zeros = std::vector<float>(36, 0.0f);
  const auto faint = std::vector<float>(36, 0.3f);
  const auto full = block(6, 6, 0, 0, 6, 6);
  EXPECT_TRUE(ColorLayers::extractContours(zeros, 6, 6, 2, 0.5, 0).empty());
  EXPECT_TRUE(ColorLayers::extractContours(faint, 6, 6, 1, 0.5, 0).empty());
  EXPECT_TRUE(ColorLayers::extractContours(full, 6, 6, 1, NAN, 0).empty());
  // Threshold 0: the zero border is inside as well, so nothing crosses.
  EXPECT_TRUE(ColorLayers::extractContours(full, 6, 6, 1, 0, 0).empty());
}

// A plane shorter than its stated size, or a scale below 1, must not be read
// past its end.
TEST(SmoothContoursTest, RejectsPlanesThatDoNotFit) {
  // Height 7 and the w = 7 blur each need 42 values but the plane holds 36. Width 0 and scale 0
  // leave no valid grid, and the 6 × 7 bounds reach past the plane.
  const auto plane = block(6, 6, 2, 2, 4, 4);
  EXPECT_TRUE(ColorLayers::extractContours(plane, 6, 7, 1, 0.5, 0).empty());
  EXPECT_TRUE(ColorLayers::extractContours(plane, 0, 6, 1, 0.5, 0).empty());
  EXPECT_TRUE(ColorLayers::extractContours(plane, 6, 6, 0, 0.5, 0).empty());
  EXPECT_TRUE(
      ColorLayers::extractContours(plane, 6, 6, PlaneBounds{0, 0, 6, 7}, 0, 0.5, 0).empty());
  EXPECT_TRUE(ColorLayers::gaussianBlur(plane, 7, 6, 0.6).empty());
}

TEST(GaussianBlurTest, ImpulseGivesTheKernelProductAndLosesMassAtTheBorder) {
  std::vector<float> impulse(81, 0.0f);
  impulse[4 * 9 + 4] = 1;
  const auto b = ColorLayers::gaussianBlur(impulse, 9, 9, 0.6);
  // With σ = 0.6, 2σ² = 0.72 and the radius is 2, so the normalised centre tap is tap(0) over the
  // five-tap sum. The impulse's output is that tap squared, one factor from each pass.
  const auto tap = [](int k) { return std::exp(-k * k / 0.72); };
  const double centre = tap(0) / (tap(0) + 2 * tap(1) + 2 * tap(2));
  EXPECT_NEAR(b[4 * 9 + 4], centre * centre, 1e-6);  // about 0.44
  // (4,7) is three columns away, beyond the radius.
  EXPECT_EQ(b[4 * 9 + 7], 0.0f);                     // beyond the radius of 2
  float sum = 0;
  for (float v : b) sum += v;
  // The impulse is four cells from every side, so no tap falls off the plane and the mass stays 1.
  EXPECT_NEAR(sum, 1, 1e-5);

  // In a corner only the taps that land inside the plane keep their mass.
  std::vector<float> corner(81, 0.0f);
  corner[0] = 1;
  const auto c = ColorLayers::gaussianBlur(corner, 9, 9, 0.6);
  float cornerSum = 0;
  for (float v : c) cornerSum += v;
  // At (0,0) only the taps with k ≥ 0 land inside, in each direction, so the kept mass is that
  // fraction squared.
  const double half = (tap(0) + tap(1) + tap(2)) / (tap(0) + 2 * tap(1) + 2 * tap(2));
  EXPECT_NEAR(cornerSum, half * half, 1e-5);

  // A radius below 1 leaves the plane as it is.
  EXPECT_EQ(ColorLayers::gaussianBlur(impulse, 9, 9, 0), impulse);
  // The expectation is that NaN σ also leaves the plane unchanged.
  EXPECT_EQ(ColorLayers::gaussianBlur(impulse, 9, 9, NAN), impulse);
}

TEST(GaussianBlurTest, MatchesTheTapByTapSumExactly) {
  // A fixed seed keeps the random planes the same from run to run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(0, 1);
  for (double sigma : {0.6, 1.2, 2.5}) {
    std::vector<float> plane(23 * 17);
    for (float& v : plane) v = value(rng);
    EXPECT_EQ(ColorLayers::gaussianBlur(plane, 23, 17, sigma),
              reference::blur(plane, 23, 17, sigma))
        << sigma;
  }
  // Rows shorter and longer than the blocks the passes add up at once, runs
  // of zeros, negative zeros (the sums start at +0, so they must give +0) and
  // negative values.
  std::uniform_real_distribution<float> signedValue(-1, 1);
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 5}, {17, 2}, {40, 9}, {71, 4}, {111, 3}})
    for (double sigma : {0.6, 1.2, 2.5}) {
      std::vector<float> plane(std::size_t(w * h));
      for (float& v : plane) {
        const float pick = value(rng);
        v = pick < 0.2f ? 0.0f : pick < 0.3f ? -0.0f : signedValue(rng);
      }
      const auto blurred = ColorLayers::gaussianBlur(plane, w, h, sigma);
      const auto expected = reference::blur(plane, w, h, sigma);
      ASSERT_EQ(blurred.size(), expected.size());
      // Compares bit patterns, so −0 and +0, which == would treat as equal, must match as well.
      for (std::size_t i = 0; i < blurred.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(blurred[i]),
                  std::bit_cast<std::uint32_t>(expected[i]))
            << w << "x" << h << " sigma " << sigma << " at " << i;
    }
}

// One cell (a 2 × 2 grid, edges T = 0, L = 1, R = 3, B = 4) for every code.
TEST(MarchingSquaresTest, SegmentTableForEveryCode) {
  // In a 2 × 2 grid, k = 0 gives T = 0, L = 1, R = 2·1+1 = 3 and B = 2·(0+2) = 4.
  constexpr std::int64_t T = 0, L = 1, R = 3, B = 4;
  using S = std::vector<EdgeSegment>;
  const S expected[16] = {
      {},       {{L, T}}, {{T, R}}, {{L, R}}, {{R, B}}, {},       {{T, B}}, {{B, L}},
      {{B, L}}, {{T, B}}, {},       {{R, B}}, {{L, R}}, {{T, R}}, {{L, T}}, {},
  };
  for (int code = 0; code < 16; ++code) {
    if (code == 5 || code == 10) continue;
    // The grid is row-major (TL, TR, BL, BR) while the code bits are tl = 1, tr = 2, br = 4, bl =
    // 8. So BL takes bit 3 and BR takes bit 2; code 7, for example, sets TL, TR and BR and expects
    // {B, L}.
    const std::vector<float> grid{float(code & 1), float(code >> 1 & 1), float(code >> 3 & 1),
                                  float(code >> 2 & 1)};
    S segments;
    ASSERT_TRUE(ColorLayers::marchingSquares(grid, 2, 2, 0.5f, segments));
    EXPECT_EQ(segments, expected[code]) << "code " << code;
  }
}

// Two diagonal corners inside: the centre value 0.5 reaches level 0.5 (the
// inside corners are joined) but not level 0.6 (they are kept apart).
TEST(MarchingSquaresTest, SaddlesFollowTheCentreValue) {
  constexpr std::int64_t T = 0, L = 1, R = 3, B = 4;
  using S = std::vector<EdgeSegment>;
  struct Case {
    std::vector<float> grid;  // TL, TR, BL, BR
    float level;
    S segments;
  } cases[] = {
      {{1, 0, 0, 1}, 0.5f, {{T, R}, {B, L}}},  // code 5, joined
      {{1, 0, 0, 1}, 0.6f, {{L, T}, {R, B}}},  // code 5, apart
      {{0, 1, 1, 0}, 0.5f, {{L, T}, {R, B}}},  // code 10, joined
      {{0, 1, 1, 0}, 0.6f, {{T, R}, {B, L}}},  // code 10, apart
  };
  for (const Case& c : cases) {
    S segments;
    ColorLayers::marchingSquares(c.grid, 2, 2, c.level, segments);
    EXPECT_EQ(segments, c.segments);
  }

  // The same saddles inside a zero border: joined they make one loop, apart two.
  const auto grid = [](float a, float b) {
    std::vector<float> g(16, 0.0f);
    g[5] = a, g[6] = b, g[9] = b, g[10] = a;
    return g;
  };
  EXPECT_EQ(ColorLayers::traceLoops(grid(1, 0), 4, 4, 0.5f).size(), 1u);
  EXPECT_EQ(ColorLayers::traceLoops(grid(1, 0), 4, 4, 0.6f).size(), 2u);
  EXPECT_EQ(ColorLayers::traceLoops(grid(0, 1), 4, 4, 0.5f).size(), 1u);
  EXPECT_EQ(ColorLayers::traceLoops(grid(0, 1), 4, 4, 0.6f).size(), 2u);
}

TEST(MarchingSquaresTest, EdgePointInterpolatesInFloat) {
  const std::vector<float> grid{0, 1, 0.25f, 0};  // 2 × 2
  // Edge 0 runs from 0 to 1, so t = 0.5. Edge 3 is vertical from grid point 1 (value 1) to point 3
  // (value 0), so t = 0.5 at x = 1. Edge 1 runs from 0 to 0.25, which does not straddle 0.5, so t
  // = 2 and the point lands past the edge at y = 2.
  EXPECT_EQ(ColorLayers::edgePoint(0, 2, grid, 0.5f), (Vec{0.5, 0}));
  EXPECT_EQ(ColorLayers::edgePoint(3, 2, grid, 0.5f), (Vec{1, 0.5}));
  EXPECT_EQ(ColorLayers::edgePoint(1, 2, grid, 0.5f), (Vec{0, 2}));
}

// Crossings exactly on grid points repeat a point; cleaning drops the repeats
// and the closing duplicate, and a loop left with fewer than 3 points goes.
TEST(TraceLoopsTest, CleansRepeatedPoints) {
  std::vector<float> grid(25, 0.0f);
  // Every crossing meets at the centre point, so the chain collapses to one point and is
  // discarded.
  grid[12] = 0.5f;  // only the centre reaches the level, exactly
  EXPECT_TRUE(ColorLayers::traceLoops(grid, 5, 5, 0.5f).empty());

  std::vector<float> diamond(49, 0.0f);
  // A plus shape centred at (3,3) of a 7 × 7 grid, with its centre set exactly at the level.
  for (int i : {17, 23, 24, 25, 31}) diamond[std::size_t(i)] = 1;
  diamond[24] = 0.5f;
  const auto loops = ColorLayers::traceLoops(diamond, 7, 7, 0.5f);
  ASSERT_EQ(loops.size(), 1u);
  for (std::size_t i = 0; i < loops[0].size(); ++i) {
    // Checks each consecutive pair, including the pair that closes the loop.
    const Vec a = loops[0][i], b = loops[0][(i + 1) % loops[0].size()];
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 1e-6);
  }
  EXPECT_EQ(loops, reference::traceLoops(diamond, 7, 7, 0.5f));
}

// A grid whose border is not 0 leaves open chains; they are walked exactly as
// the edge map would walk them.
TEST(TraceLoopsTest, OpenChainsAtTheBorderMatchTheReference) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(0, 1);
  for (int i = 0; i < 50; ++i) {
    std::vector<float> grid(9 * 8);
    // Values in [0, 1] make the border non-zero, so chains run off the grid and stay open.
    for (float& v : grid) v = value(rng);
    EXPECT_EQ(ColorLayers::traceLoops(grid, 9, 8, 0.5f), reference::traceLoops(grid, 9, 8, 0.5f));
  }
}

TEST(SmoothContoursTest, CancelledAtAnyPollGivesEverythingOrNothing) {
  const auto ring = makePlane(12, 10, [](int x, int y) {
    // A rectangular hole crossed by diagonal lines where (x + y) is a multiple of 7, which gives
    // several loops.
    return (x + y) % 7 == 0 || !(x >= 3 && x < 8 && y >= 2 && y < 7) ? 1.0 : 0.0;
  });
  for (int scale : {1, 2}) {
    const auto full = ColorLayers::extractContours(ring, 12, 10, scale, 0.5, 0);
    ASSERT_GE(full.size(), 2u);
    EXPECT_TRUE(ColorLayers::extractContours(ring, 12, 10, scale, 0.5, 0, CancelToken::cancelled())
                    .empty());
    bool reachedFull = false;
    // Tries each poll count from 1 upward. Until the run gets through, every result must be empty,
    // never partial.
    for (long k = 1; k < 100000 && !reachedFull; ++k) {
      const auto loops =
          ColorLayers::extractContours(ring, 12, 10, scale, 0.5, 0, CancelToken::afterPolls(k));
      reachedFull = loops == full;
      if (!reachedFull) {
        ASSERT_TRUE(loops.empty()) << "partial result at poll " << k;
      }
    }
    EXPECT_TRUE(reachedFull);
  }
}

TEST(TraceLoopsTest, CancelledAtAnyPollGivesEverythingOrNothing) {
  std::vector<float> grid(10 * 10, 0.0f);
  // A few separate blobs on a zero grid, enough for at least three loops.
  for (int i : {22, 23, 26, 27, 33, 55, 56, 65, 66, 77}) grid[std::size_t(i)] = 1;
  const auto full = ColorLayers::traceLoops(grid, 10, 10, 0.5f);
  ASSERT_GE(full.size(), 3u);
  bool reachedFull = false;
  for (long k = 1; k < 100000 && !reachedFull; ++k) {
    const auto loops = ColorLayers::traceLoops(grid, 10, 10, 0.5f, CancelToken::afterPolls(k));
    reachedFull = loops == full;
    if (!reachedFull) {
      ASSERT_TRUE(loops.empty()) << "partial result at poll " << k;
    }
  }
  EXPECT_TRUE(reachedFull);
}

// The windowed extraction against the literal reading, on planes of every
// kind: specks, blobs, soft values, shapes touching the borders, negative
// values with levels at or below 0, and the work scales 1, 2 and 3.
TEST(SmoothContoursTest, MatchesTheLiteralReadingOnRandomPlanes) {
  std::mt19937 rng(2024);
  const auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
  };
  const auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  int withLoops = 0;
  // Kind cycles through solid, random, quarter-step, speckled and signed fills. Each round draws
  // up to 4 rectangles of at most 8 × 8.
  for (int round = 0; round < 600; ++round) {
    const int w = between(1, 26), h = between(1, 26);
    std::vector<float> plane(std::size_t(w * h), 0.0f);
    const int kind = round % 5;
    const int shapes = between(0, 4);
    for (int s = 0; s < shapes; ++s) {
      const int x0 = between(0, w - 1), y0 = between(0, h - 1);
      const int x1 = between(x0 + 1, std::min(w, x0 + 8)),
                y1 = between(y0 + 1, std::min(h, y0 + 8));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          float& v = plane[std::size_t(y * w + x)];
          switch (kind) {
            case 0:
              v = 1;
              break;
            case 1:
              v = float(uniform(0, 1));
              break;
            case 2:
              v = between(0, 3) * 0.25f;
              break;  // hits the level exactly now and then
            case 3:
              v = between(0, 1) ? 1.0f : 0.0f;
              break;
            case 4:
              v = float(uniform(-1, 1));
              break;
          }
        }
    }
    // Scale 3 in one round of seven, otherwise 1 and 2 alternating.
    const int scale = round % 7 == 6 ? 3 : 1 + round % 2;
    // Level −0.2 appears only for the signed kind, where values below 0 occur.
    const double thresholds[] = {0.5, uniform(0.1, 0.9), 0.25, kind == 4 ? -0.2 : 0.75, 0};
    const double threshold = thresholds[between(0, 4)];
    // minArea is 0 in about a third of rounds, otherwise random in [0, 3].
    const double minArea = between(0, 2) == 0 ? 0 : uniform(0, 3);
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << w << "x" << h << " scale "
                                      << scale << " threshold " << threshold);
    const auto expected = reference::extractContours(plane, w, h, scale, threshold, minArea);
    ASSERT_EQ(ColorLayers::extractContours(plane, w, h, scale, threshold, minArea), expected);
    // A caller's box that is larger than needed changes nothing.
    ASSERT_EQ(ColorLayers::extractContours(plane, w, h, PlaneBounds{-3, -3, w + 3, h + 3}, scale,
                                           threshold, minArea),
              expected);
    withLoops += !expected.empty();
  }
  // Makes sure enough rounds actually produce loops for the comparison to mean something.
  EXPECT_GT(withLoops, 200);
}

// Wide planes holding a few small shapes far apart, so most grid rows are 0
// but for short runs at different places: the row-by-row skipping of zeros
// must leave every loop as the literal reading finds it.
TEST(SmoothContoursTest, MatchesTheLiteralReadingOnSparseWidePlanes) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    const auto between = [&](int a, int b) {
      return std::uniform_int_distribution<int>(a, b)(rng);
    };
    for (int round = 0; round < 12; ++round) {
      const int w = between(40, 90), h = between(30, 70);
      std::vector<float> plane(std::size_t(w * h), 0.0f);
      // One to five discs of radius 0–4, filled with steps of 0.25, scattered over a wide zero
      // plane.
      for (int s = between(1, 5); s > 0; --s) {
        const int cx = between(0, w - 1), cy = between(0, h - 1), r = between(0, 4);
        for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
          for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
              plane[std::size_t(y * w + x)] = between(1, 4) * 0.25f;
      }
      const int scale = 1 + round % 2;
      const double threshold = round % 3 == 0 ? 0.3 : 0.5;
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
      ASSERT_EQ(ColorLayers::extractContours(plane, w, h, scale, threshold, 0),
                reference::extractContours(plane, w, h, scale, threshold, 0));
    }
  }
}

// Real images: the opaque part of each small corpus image, its dark part and
// its alpha as a soft plane, each traced whole and as the box plane a trace
// hands over (alone, and in bands of seven rows on two threads), at the
// levels a trace uses, against the literal reading.
TEST(SmoothContoursTest, MatchesTheLiteralReadingOnCorpusImages) {
  SKETCHLOOM_REQUIRE_CORPUS();
  int compared = 0;
  for (const char* folder : {"icons", "emoji", "pixelart", "opaque", "logos"}) {
    for (const auto& path : sketchloom::testing::corpusImages(folder)) {
      const auto bitmap = sketchloom::testing::loadPNG(path);
      ASSERT_TRUE(bitmap) << path;
      const int w = bitmap->width(), h = bitmap->height();
      // Images wider or taller than 96 pixels are skipped, which keeps the reference run short.
      if (w > 96 || h > 96) continue;
      std::vector<float> opaque(bitmap->pixelCount()), dark(bitmap->pixelCount()),
          soft(bitmap->pixelCount());
      for (std::size_t i = 0; i < bitmap->pixelCount(); ++i) {
        soft[i] = bitmap->alpha()[i] / 255;
        opaque[i] = soft[i] >= 0.5f ? 1.0f : 0.0f;
        dark[i] = bitmap->red()[i] + bitmap->green()[i] < 200 ? soft[i] : 0;
      }
      for (const auto* plane : {&opaque, &dark, &soft}) {
        PlaneBounds bounds;
        // Finds the box holding every non-zero value; a plane with none is skipped.
        ASSERT_TRUE(contour::boundsWhere(
            *plane, w, h, [](float v) { return v != 0; }, CancelToken(), bounds));
        if (contour::isEmpty(bounds)) continue;
        // Copies the plane's values into the box, offset by the box origin, row by row.
        BoxPlane box = zeroBoxPlane(bounds);
        for (int y = bounds.y0; y < bounds.y1; ++y)
          for (int x = bounds.x0; x < bounds.x1; ++x)
            box.values.data()[(y - bounds.y0) * box.boxWidth() + (x - bounds.x0)] =
                (*plane)[std::size_t(y * w + x)];
        for (const double threshold : {0.5, 0.2}) {
          SCOPED_TRACE(::testing::Message()
                       << path.filename().string() << " threshold " << threshold);
          // Scale 2 and minArea 1 throughout. The same expectation must hold whole, as a box
          // plane, and on the worker pool.
          const auto expected = reference::extractContours(*plane, w, h, 2, threshold, 1);
          ASSERT_EQ(ColorLayers::extractContours(*plane, w, h, 2, threshold, 1), expected);
          ASSERT_EQ(ColorLayers::extractContours(box, w, h, 2, threshold, 1, CancelToken()),
                    expected);
          ColorLayers::WorkerPool pool(2, {}, std::size_t(7));
          ASSERT_EQ(ColorLayers::extractContours(box, w, h, 2, threshold, 1, CancelToken(), &pool),
                    expected);
          compared += !expected.empty();
        }
      }
    }
  }
  // Requires over 100 non-empty comparisons across the corpus.
  EXPECT_GT(compared, 100);
}
