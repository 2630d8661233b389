// The one stepping rule of every stepper submenu, and the submenus acting on
// the model through it.

#include <vector>

#include "MenuFixture.h"
#include "commands/SettingSteppers.h"

namespace sketchloom::testing {
namespace {

// The start value, a signed step, the allowed range, the number of decimals the result is rounded
// to, and the exact expected result.
struct StepCase {
  const char* what;
  double value;
  double step;
  ClosedRange<double> bounds;
  int decimals;
  double expected;
};

// The cases show the rule: add the step, round to the decimals with halves away from zero, then
// clamp into the bounds. For example, 0.333 + 0.05 = 0.383 gives 0.38, 72.5 − 5 = 67.5 gives 68,
// 0.25 + 1 = 1.25 gives 1.3, and 0.95 − 0.05 = 0.9 stays at the top. Exact double equality means
// the rounding must land on the same double as the literal.
TEST(SteppedValueTest, LandsInsideTheBoundsOnTheGridOfDecimals) {
  const ClosedRange<double> threshold{0.1, 0.9}, corners{30, 180}, tolerance{0.05, 1},
      specks{0, 50}, padding{0, 64}, opacity{0, 1};
  const std::vector<StepCase> cases = {
      {"threshold up", 0.5, 0.05, threshold, 2, 0.55},
      {"threshold up to the top", 0.88, 0.05, threshold, 2, 0.9},
      {"threshold down", 0.16, -0.05, threshold, 2, 0.11},
      {"threshold down onto the bottom", 0.15, -0.05, threshold, 2, 0.1},
      {"threshold off the grid", 0.333, 0.05, threshold, 2, 0.38},
      {"threshold above the top comes down", 0.95, -0.05, threshold, 2, 0.9},
      {"corner half up rounds away from zero", 72.5, 5, corners, 0, 78},
      {"corner half down rounds away from zero", 72.5, -5, corners, 0, 68},
      {"corner to the top", 178, 5, corners, 0, 180},
      {"corner to the bottom", 33, -5, corners, 0, 30},
      {"tolerance below the bottom", 0.07, -0.05, tolerance, 2, 0.05},
      {"tolerance to the top", 0.98, 0.05, tolerance, 2, 1},
      {"tolerance from below the bottom", 0.03, 0.05, tolerance, 2, 0.08},
      {"specks to zero", 0.4, -1, specks, 0, 0},
      {"specks 1.5 rounds up", 0.5, 1, specks, 0, 2},
      {"padding 12.5 tenths round up", 0.25, 1, padding, 1, 1.3},
      {"padding to the top", 63.5, 1, padding, 1, 64},
      {"padding down", 1.05, -1, padding, 1, 0.1},
      {"opacity off the grid up", 0.63, 0.1, opacity, 1, 0.7},
      {"opacity off the grid down", 0.63, -0.1, opacity, 1, 0.5},
      {"opacity to one", 0.95, 0.1, opacity, 1, 1},
      {"opacity to zero", 0.05, -0.1, opacity, 1, 0},
  };
  for (const StepCase& c : cases)
    EXPECT_EQ(steppedValue(c.value, c.step, c.bounds, c.decimals), c.expected) << c.what;
}

// Here 0.2 − 0.1 = 0.1 falls below 0.123, and the clamped bound comes back unrounded, so clamping
// follows rounding.
TEST(SteppedValueTest, TheLowerBoundIsReturnedAsItIsEvenOffTheGrid) {
  EXPECT_EQ(steppedValue(0.2, -0.1, {0.123, 1}, 1), 0.123);
}

class MenuStepperTest : public MenuFixture {
 protected:
  // Replaces all trace options with defaults apart from the threshold.
  void setThreshold(double value) {
    TraceOptions options;
    options.threshold = value;
    model.setTraceOptions(options);
  }
};

// Stepping from 0.88 clamps to the top of 0.9, which disables Increase. Reset is enabled while the
// value differs from 0.5, the default it writes back.
TEST_F(MenuStepperTest, StepsTheGlobalThresholdAndDisablesAtTheBound) {
  setThreshold(0.88);
  trigger({"Trace", "Threshold", "Increase Threshold"});
  EXPECT_EQ(model.traceOptions().threshold, 0.9);
  EXPECT_FALSE(action({"Trace", "Threshold", "Increase Threshold"})->isEnabled());
  EXPECT_TRUE(action({"Trace", "Threshold", "Reset Threshold"})->isEnabled());
  EXPECT_EQ(undo().undoText(), QStringLiteral("Change Settings"));

  trigger({"Trace", "Threshold", "Reset Threshold"});
  EXPECT_EQ(model.traceOptions().threshold, 0.5);
  EXPECT_FALSE(action({"Trace", "Threshold", "Reset Threshold"})->isEnabled());
}

// Every value starts outside its bounds: tolerance below 0.05, a corner angle above 180 and a
// speck area of 0. Each stepper that would move further out is disabled. Fewer Nodes steps 0.03 +
// 0.05 to 0.08, back inside.
TEST_F(MenuStepperTest, ItemsFollowTheValueOutsideTheBounds) {
  TraceOptions options;
  options.tolerance = 0.03;
  options.cornerAngle = 190;
  options.minArea = 0;
  model.setTraceOptions(options);
  EXPECT_FALSE(action({"Trace", "Precision", "More Precise"})->isEnabled());
  EXPECT_FALSE(action({"Trace", "Corners", "Increase Corner Angle"})->isEnabled());
  EXPECT_FALSE(action({"Trace", "Corners", "Disable Corners"})->isEnabled());
  EXPECT_FALSE(action({"Trace", "Remove Specks", "Decrease Speck Removal"})->isEnabled());
  EXPECT_FALSE(action({"Trace", "Remove Specks", "Turn Off Speck Removal"})->isEnabled());

  trigger({"Trace", "Precision", "Fewer Nodes"});
  EXPECT_EQ(model.traceOptions().tolerance, 0.08);
  // A set item writes its value as it is, from outside the bounds too.
  trigger({"Trace", "Corners", "Reset Corner Angle"});
  EXPECT_EQ(model.traceOptions().cornerAngle, 70);
  EXPECT_TRUE(action({"Trace", "Corners", "Disable Corners"})->isEnabled());
}

// Padding 0.25 + 1 = 1.25 rounds to 1.3 on the one-decimal grid. At 0, Decrease is disabled.
TEST_F(MenuStepperTest, PaddingStepsOnTenthsInsideTheCanvasMenu) {
  OutputOptions output;
  output.frame.padding = 0.25;
  model.setOutputOptions(output);
  trigger({"Trace", "Canvas", "Padding", "Increase Padding"});
  EXPECT_EQ(model.outputOptions().frame.padding, 1.3);
  trigger({"Trace", "Canvas", "Padding", "Remove Padding"});
  EXPECT_EQ(model.outputOptions().frame.padding, 0);
  EXPECT_FALSE(action({"Trace", "Canvas", "Padding", "Decrease Padding"})->isEnabled());
}

// With its own settings, the selected image's speck area goes from 1 to 2, while the global value
// stays at 1.
TEST_F(MenuStepperTest, AStepChangesOnlyTheSelectedImagesOwnSettings) {
  const auto item = makeItem(QStringLiteral("acorn"));
  open({item});
  select({item});
  item->setCustomSettings(ConversionSettings{});
  trigger({"Trace", "Remove Specks", "Increase Speck Removal"});
  EXPECT_EQ(item->customSettings()->trace.minArea, 2);
  EXPECT_EQ(model.traceOptions().minArea, 1);
}

// The opacity steps from 0.6 to 0.7, and from 0.95 it clamps to 1, which disables Increase. None
// of these changes adds to the undo stack.
TEST_F(MenuStepperTest, OverlayOpacitySteppersWriteTheViewPropertyWithoutAnUndoStep) {
  const auto item = makeItem(QStringLiteral("acorn"));
  open({item});
  select({item});
  model.setCompareMode(CompareMode::overlay);
  EXPECT_TRUE(action({"View", "Overlay Opacity"})->isEnabled());
  EXPECT_FALSE(action({"View", "Overlay Opacity", "Reset Overlay Opacity"})->isEnabled());
  const int steps = undo().stack().count();

  trigger({"View", "Overlay Opacity", "Increase Overlay Opacity"});
  EXPECT_EQ(model.overlayOpacity(), 0.7);
  EXPECT_TRUE(action({"View", "Overlay Opacity", "Reset Overlay Opacity"})->isEnabled());

  model.setOverlayOpacity(0.95);
  trigger({"View", "Overlay Opacity", "Increase Overlay Opacity"});
  EXPECT_EQ(model.overlayOpacity(), 1);
  EXPECT_FALSE(action({"View", "Overlay Opacity", "Increase Overlay Opacity"})->isEnabled());
  trigger({"View", "Overlay Opacity", "Reset Overlay Opacity"});
  EXPECT_EQ(model.overlayOpacity(), 0.6);
  EXPECT_EQ(undo().stack().count(), steps);
}

}  // namespace
}  // namespace sketchloom::testing
