/*
 * Checks `SVGWriter`'s number formatter and its two path-data writers. `format` is checked against
 * fixed cases and against `snprintf`'s `%.*f` with trailing zeros trimmed, over random values.
 * `absolutePathData` and `relativePathData` each turn the same contour lists into an expected
 * string, covering closing lines, h/v shortcuts, implied letters, compact numbers and snapping.
 */
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/PathData.h"

using namespace sketchloom;

namespace {

// Short builders so the cases below read like path data.
Segment L(double x, double y) { return Segment::line({x, y}); }
Segment C(double x1, double y1, double x2, double y2, double x, double y) {
  return Segment::curve({x1, y1}, {x2, y2}, {x, y});
}

}  // namespace

TEST(NumberFormatTest, FixedDecimalsTrimmedLikePrintf) {
  struct Case {
    double value;
    int decimals;
    bool compact;
    const char* text;
  } cases[] = {
      {24, 2, false, "24"},           {3.10, 2, false, "3.1"},   {0.004, 2, false, "0"},
      {-0.004, 2, false, "0"},      // printf says -0.00
      {12.345, 2, false, "12.35"},  // binary value just above the half
      {1.005, 2, false, "1"},       // just below
      {0.125, 2, false, "0.12"},    // an exact tie goes to even
      {0.5, 2, false, "0.5"},         {0.5, 2, true, ".5"},      {2.5, 0, false, "2"},
      {-0.4, 0, false, "0"},          {100, 0, false, "100"},  // zeros before the point stay
      {1200, 2, true, "1200"},        {-0.25, 2, true, "-.25"},  {0.25, 2, true, ".25"},
      {-0.0, 2, true, "0"},           {-1.5, 2, true, "-1.5"},   {10.05, 1, true, "10.1"},
      {1.0 / 3.0, 3, false, "0.333"}, {0.0005, 3, true, ".001"}, {-3, 3, false, "-3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SVGWriter::format(c.value, c.decimals, c.compact), c.text)
        << c.value << " with " << c.decimals << " decimals";
}

// printf's fixed conversion is the reference, ties and all; the formatter must
// agree with it on any value without going through the locale.
TEST(NumberFormatTest, AgreesWithPrintfEverywhere) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wide(-5000, 5000);
  std::uniform_int_distribution<int> eighths(-80000, 80000);
  for (int i = 0; i < 20000; ++i) {
    // Odd steps use arbitrary doubles. Even steps use exact eighths, whose values such as 0.125
    // land exactly on ties at two decimals and so test ties going to even.
    const double value = i % 2 ? wide(random) : eighths(random) / 8.0;
    for (int decimals = 0; decimals <= 3; ++decimals) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
      std::string reference = buffer;
      if (reference.find('.') != std::string::npos) {
        // Only zeros after the point are trimmed, then a bare point. "100" keeps its zeros, while
        // "3.10" becomes "3.1".
        reference.erase(reference.find_last_not_of('0') + 1);
        if (reference.back() == '.') reference.pop_back();
      }
      // For example, -0.004 at 2 decimals prints "-0.00", which trims to "-0" and is then written
      // as "0".
      if (reference == "-0") reference = "0";
      ASSERT_EQ(SVGWriter::format(value, decimals, false), reference) << value;
    }
  }
}

TEST(PathDataTest, AbsoluteAndRelativeForms) {
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    int decimals;
    const char* absolute;
    const char* relative;
  } cases[] = {
      {"no contours", {}, 2, "", ""},
      {"contour without segments", {{{10, 20}, {}}}, 2, "M10 20Z", "m10 20z"},
      {"square with closing line",
       {{{10, 20}, {L(30, 20), L(30, 40), L(10, 40), L(10, 20)}}},
       2,
       "M10 20L30 20L30 40L10 40L10 20Z",
       "m10 20h20v20h-20z"},
      {"repeated diagonal lines",
       {{{0, 0}, {L(1, 1), L(0, 2)}}},
       2,
       "M0 0L1 1L0 2Z",
       "m0 0l1 1-1 1z"},
      {"compact numbers", {{{0, 0}, {L(0.5, -0.5)}}}, 2, "M0 0L0.5 -0.5Z", "m0 0l.5-.5z"},
      {"implied letter before a positive compact number",
       {{{0, 0}, {L(1, 1), L(1.5, 1.5)}}},
       2,
       "M0 0L1 1L1.5 1.5Z",
       "m0 0l1 1 .5 .5z"},
      {"negative numbers", {{{10, -5}, {}}}, 2, "M10 -5Z", "m10-5z"},
      {"snapping rounds halves away from zero", {{{0.125, 0}, {}}}, 2, "M0.13 0Z", "m.13 0z"},
      {"snapping at 0 decimals", {{{2.5, -2.5}, {}}}, 0, "M3 -3Z", "m3-3z"},
      {"a line that snaps to nothing",
       {{{0, 0}, {L(0.4, 0), L(5, 0), L(5.4, 0.2), L(5, 5)}}},
       0,
       "M0 0L0 0L5 0L5 0L5 5Z",
       "m0 0h5v5z"},
      {"moves are measured from the previous start",
       {{{10, 10}, {L(20, 10), L(20, 20)}}, {{15, 12}, {}}},
       2,
       "M10 10L20 10L20 20ZM15 12Z",
       "m10 10h10v10zm5 2z"},
      {"each contour writes its first letter",
       {{{0, 0}, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)}},
        {{2, 2}, {L(8, 2), L(8, 8), L(2, 8), L(2, 2)}}},
       2,
       "M0 0L10 0L10 10L0 10L0 0ZM2 2L8 2L8 8L2 8L2 2Z",
       "m0 0h10v10h-10zm2 2h6v6h-6z"},
      {"a line back to the start in the middle stays",
       {{{0, 0}, {L(10, 0), L(0, 0), L(0, 10), L(0, 0)}}},
       2,
       "M0 0L10 0L0 0L0 10L0 0Z",
       "m0 0h10-10v10z"},
      {"h after v",
       {{{0, 0}, {L(5, 0), L(10, 0), L(15, 0), L(15, 5), L(20, 5), L(0, 0)}}},
       2,
       "M0 0L5 0L10 0L15 0L15 5L20 5L0 0Z",
       "m0 0h5 5 5v5h5z"},
      {"only the last line back to the start is dropped",
       {{{0, 0}, {L(4, 3), L(0, 0), L(0, 0)}}},
       2,
       "M0 0L4 3L0 0L0 0Z",
       "m0 0l4 3-4-3z"},
      {"curves are never skipped",
       {{{0, 0}, {C(0, 10, 10, 10, 10, 0), C(10, -10, 0, -10, 0, 0)}}},
       2,
       "M0 0C0 10 10 10 10 0C10 -10 0 -10 0 0Z",
       "m0 0c0 10 10 10 10 0 0-10-10-10-10 0z"},
      {"curve letter after a line",
       {{{1, 1}, {L(2, 1), C(3, 1, 3, 2, 2, 2), C(1, 2, 1, 1, 1, 1)}}},
       1,
       "M1 1L2 1C3 1 3 2 2 2C1 2 1 1 1 1Z",
       "m1 1h1c1 0 1 1 0 1-1 0-1-1-1-1z"},
      {"relative steps between snapped points",
       {{{0.004, 0.006}, {L(0.333, 0.666), L(0.667, 0.666)}}},
       2,
       "M0 0.01L0.33 0.67L0.67 0.67Z",
       "m0 .01l.33 .66h.34z"},
  };
  for (const Case& c : cases) {
    // Both forms are checked for every case.
    EXPECT_EQ(SVGWriter::absolutePathData(c.contours, c.decimals), c.absolute) << c.what;
    EXPECT_EQ(SVGWriter::relativePathData(c.contours, c.decimals), c.relative) << c.what;
  }
}
