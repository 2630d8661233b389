/*
 * Checks the geometry value types: the hex text of an RGB colour, equality on colours, segments
 * and trace results, the segment count of a trace, and the calls Contour::makePath makes on a
 * PathSink. A recording sink turns each call into a short tagged string, so a whole sequence of
 * calls can be compared in one expectation.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/Geometry.h"

using namespace sketchloom;

// Traced cases: 255.5 rounds up to 256 and clamps to ff, -3 clamps to 00, 127.5 rounds to 128
// (80), 0.49 rounds to 00, 254.5 rounds to ff, 9.5 rounds to 10 (0a), 170.49 rounds to 170 (aa),
// NaN gives 00, and ±1e300 clamp to ff and 00.
TEST(RGBTest, HexStringRoundsHalvesAwayFromZeroAndClamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    RGB color;
    const char* hex;
  } cases[] = {
      {{255.5, -3, 127.5}, "#ff0080"},
      {{0.49, 254.5, 16}, "#00ff10"},
      {{nan, 1e300, -1e300}, "#00ff00"},
      {{0.5, 9.5, 170.49}, "#010aaa"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.hexString(), c.hex);
}

// Channels compare as doubles, so a NaN channel makes a colour unequal even to itself.
TEST(RGBTest, NaNIsUnequalToItself) {
  const RGB c{std::nan(""), 0, 0};
  EXPECT_FALSE(c == c);
}

// Start points are not nodes, and a layer with no contours adds nothing: two lines, plus one
// curve, plus an empty contour give 2 + 1 + 0 = 3.
TEST(TraceResultTest, NodeCountCountsSegmentsOnly) {
  TraceResult empty{4, 4, {}};
  EXPECT_EQ(empty.nodeCount(), 0u);

  TracedLayer noContours{"#000000", {}, {}, 1, std::nullopt};
  TracedLayer two{"#ffffff",
                  {255, 255, 255},
                  {Contour{{0, 0}, {Segment::line({1, 0}), Segment::line({0, 0})}},
                   Contour{{5, 5}, {Segment::curve({6, 5}, {6, 6}, {5, 5})}}, Contour{{9, 9}, {}}},
                  1,
                  std::nullopt};
  TraceResult result{4, 4, {noContours, two}};
  EXPECT_EQ(result.nodeCount(), 3u);
}

TEST(TraceResultTest, LayerNameTakesPartInEquality) {
  TracedLayer a{"#000000", {}, {}, 1, std::nullopt};
  TracedLayer b = a;
  b.name = "Logo";
  EXPECT_NE((TraceResult{1, 1, {a}}), (TraceResult{1, 1, {b}}));
}

TEST(SegmentTest, EqualityNeedsTheSameCase) {
  EXPECT_EQ(Segment::line({1, 2}), Segment::line({1, 2}));
  EXPECT_NE(Segment::line({1, 2}), Segment::curve({1, 2}, {1, 2}, {1, 2}));
  EXPECT_NE(Segment::curve({0, 0}, {1, 1}, {1, 2}), Segment::curve({0, 0}, {1, 0}, {1, 2}));
}

namespace {

// Each call becomes its tag letter followed by its points, which are cut to whole numbers by
// text().
class RecordingSink final : public PathSink {
 public:
  std::vector<std::string> calls;
  void moveTo(Vec p) override { calls.push_back(tagged('M', text(p))); }
  void lineTo(Vec p) override { calls.push_back(tagged('L', text(p))); }
  void curveTo(Vec c1, Vec c2, Vec to) override {
    calls.push_back(tagged('C', text(c1) + "," + text(c2) + "," + text(to)));
  }
  void close() override { calls.push_back(std::string(1, 'Z')); }

 private:
  static std::string tagged(char tag, std::string rest) {
    rest.insert(rest.begin(), tag);
    return rest;
  }
  static std::string text(Vec p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
  }
};

}  // namespace

// An empty list makes no calls at all, while every contour, even one without segments, gets a move
// to its start and a close.
TEST(ContourTest, MakePathMovesAddsSegmentsAndCloses) {
  RecordingSink empty;
  Contour::makePath({}, empty);
  EXPECT_TRUE(empty.calls.empty());

  RecordingSink sink;
  Contour::makePath(
      {Contour{{1, 2}, {Segment::line({3, 2}), Segment::curve({4, 2}, {4, 4}, {1, 2})}},
       Contour{{7, 7}, {}}},
      sink);
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"M1 2", "L3 2", "C4 2,4 4,1 2", "Z", "M7 7", "Z"}));
}
