// Readable shades: found by halving the range of lightness steps, yet the
// very shade a walk of one step at a time finds; remembered for what paints
// them over and over, and worked out afresh when the colours change.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "views/AccuracyBadge.h"
#include "views/ReadableColor.h"
#include "views/SketchloomApp.h"

namespace sketchloom::testing {
namespace {

// The plain way: one step of 1 % lightness after another, away from the
// background or the way `text` goes, until the shade stands out by `ratio`
// or can go no further.
QColor walkedShade(const QColor& color, const QColor& background, double ratio, bool darker) {
  if (contrastRatio(color, background) >= ratio) return color;
  float hue = 0, saturation = 0, lightness = 0, alpha = 0;
  color.getHslF(&hue, &saturation, &lightness, &alpha);
  QColor shade = color;
  for (int step = 1; step <= 100; ++step) {
    const float moved = std::clamp(lightness + (darker ? -0.01f : 0.01f) * float(step), 0.0f, 1.0f);
    shade = QColor::fromHslF(hue, saturation, moved, alpha);
    if (contrastRatio(shade, background) >= ratio || moved <= 0 || moved >= 1) break;
  }
  return shade;
}

bool darkerOf(const QColor& a, const QColor& b) {
  // Luminance order, as contrast sees it: black against each.
  return contrastRatio(a, Qt::black) < contrastRatio(b, Qt::black);
}

std::string named(const QColor& color) { return color.name(QColor::HexArgb).toStdString(); }

TEST(ReadableColorTest, HalvingFindsTheShadeTheWalkFinds) {
  const QColor colors[] = {
      {255, 149, 0},  {255, 159, 10},  {215, 0, 21},    {255, 105, 97},  {142, 142, 147},
      {61, 139, 253}, {250, 230, 20},  {0, 0, 0},       {255, 255, 255}, {255, 149, 0, 140},
      {30, 120, 60},  {128, 128, 128}, {200, 200, 200}, {10, 10, 40},    {255, 0, 255},
  };
  const QColor backgrounds[] = {
      {255, 255, 255}, {239, 239, 239}, {43, 43, 46}, {31, 31, 34},    {48, 140, 198},
      {61, 139, 253},  {255, 235, 205}, {0, 0, 0},    {128, 128, 128}, {170, 60, 40},
  };
  // Text darker and lighter than any background, and one in the middle.
  const QColor texts[] = {{0, 0, 0}, {255, 255, 255}, {232, 232, 234}, {120, 120, 120}};
  // 21 is out of reach of every colour but black on white: the shade ends
  // at the end of the lightness range.
  const double ratios[] = {1.5, 3, 4.5, 7, 21};
  int shaded = 0;
  for (const QColor& color : colors)
    for (const QColor& background : backgrounds)
      for (const double ratio : ratios) {
        SCOPED_TRACE(named(color) + " on " + named(background) + " by " + std::to_string(ratio));
        const QColor away = walkedShade(color, background, ratio, darkerOf(color, background));
        EXPECT_EQ(named(readableShade(color, background, ratio)), named(away));
        shaded += away != color;
        for (const QColor& text : texts) {
          SCOPED_TRACE("like " + named(text));
          EXPECT_EQ(named(readableShadeLike(color, background, text, ratio)),
                    named(walkedShade(color, background, ratio, darkerOf(text, background))));
        }
      }
  // The table does reach the search, not only colours readable as they are.
  EXPECT_GT(shaded, 100);
}

TEST(ReadableColorTest, RememberedShadesFollowTheColoursAskedWith) {
  ReadableShades shades;
  const QColor orange(255, 149, 0), red(215, 0, 21), white(Qt::white), black(Qt::black);
  const QColor selection(48, 140, 198), dark(31, 31, 34);
  // More combinations than it remembers, twice over: each answer is the one
  // worked out afresh.
  for (int round = 0; round < 2; ++round)
    for (const QColor& color : {orange, red})
      for (const QColor& background : {white, selection, dark, QColor(239, 239, 239)})
        for (const QColor& text : {black, white}) {
          SCOPED_TRACE(named(color) + " on " + named(background) + " like " + named(text));
          EXPECT_EQ(named(shades.shadeLike(color, background, text, 3)),
                    named(readableShadeLike(color, background, text, 3)));
        }
}

TEST(ReadableColorTest, TheBadgeWorksItsColoursOutAgainForANewPalette) {
  // A poor match asks for attention: the orange badge.
  AccuracyReport poor;
  poor.score = 0.8;
  AccuracyReport good;
  good.score = 0.97;
  AccuracyBadge badge(poor);
  ASSERT_TRUE(badge.needsAttention());
  const QPalette saved = QApplication::palette();
  for (const bool dark : {false, true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    SketchloomApp::applyPalette(*qApp, dark);
    QPalette palette = QApplication::palette();
    badge.setPalette(palette);
    const QColor window = palette.color(QPalette::Window);
    QColor fill = badge.capsuleTint();
    fill.setAlphaF(fill.alphaF() * 0.15f);
    EXPECT_EQ(named(badge.capsuleColor()), named(composited(fill, window)));
    EXPECT_EQ(named(badge.tint()),
              named(readableShade(badge.capsuleTint(), badge.capsuleColor(), 4.5)));
    // A good match in the same palette: the secondary text colour itself.
    badge.setAccuracy(good);
    EXPECT_EQ(named(badge.tint()), named(badge.capsuleTint()));
    badge.setAccuracy(poor);
  }
  QApplication::setPalette(saved);
}

}  // namespace
}  // namespace sketchloom::testing
