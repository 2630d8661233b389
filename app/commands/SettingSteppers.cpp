/*
 * Computes the values and enabled states of the menu steppers, and defines the six fixed stepper
 * tables. steppedValue holds the arithmetic. SettingStepper::valueAfter passes step items through
 * it with that stepper's own bounds and decimals, and passes set items through unchanged.
 * isEnabled greys out any item that would do nothing at the current value. Each stepper function
 * builds its table once, as a function-local static, and returns a reference to it, so every
 * caller shares that one instance.
 */
#include "commands/SettingSteppers.h"

#include <algorithm>
#include <cmath>

#include "views/UiText.h"

namespace sketchloom {

// Worked example with the threshold stepper, bounds {0.1, 0.9} and 2 decimals. From 0.85 with
// +0.05, the sum is about 0.9. The min keeps it at 0.9, and rounding 90 / 100 gives exactly 0.9.
// From 0.12 with -0.05, the sum 0.07 is at or below 0.1, so the result is 0.1.
double steppedValue(double value, double step, ClosedRange<double> bounds, int decimals) {
  const double sum = value + step;
  // The raw sum decides, so a step that reaches the lower bound lands on it
  // exactly even when the bound is off the grid.
  if (sum <= bounds.lower) return bounds.lower;
  const double limited = std::min(sum, bounds.upper);
  // Zero or negative decimals both round to whole numbers. For corners, 70 + 5 gives 75.
  if (decimals <= 0) return std::round(limited);
  // Scaling, rounding and scaling back removes floating drift. For opacity, 0.6 + 0.1 may sum to
  // slightly above 0.7, and round(7.000…01) / 10 gives 0.7.
  const double scale = std::pow(10.0, decimals);
  return std::round(limited * scale) / scale;
}

bool SettingStepper::isEnabled(const StepperItem& item, double x) const {
  switch (item.kind) {
    case StepperItem::Kind::step:
      // A positive step stays enabled while the value is below the upper bound. A zero or negative
      // step stays enabled while the value is above the lower bound. At a corner angle of 180,
      // Increase is disabled and Decrease is enabled.
      return item.amount > 0 ? x < bounds.upper : x > bounds.lower;
    case StepperItem::Kind::set:
      // The comparison is exact. It works because steppedValue lands on the decimal grid: a
      // threshold stepped back to 0.5 equals the reset value 0.5, so Reset greys out. With
      // disabledAtOrAbove, Disable Corners (180) stays disabled for any angle from 180 upward.
      return item.disabledAtOrAbove ? x < item.amount : x != item.amount;
    case StepperItem::Kind::divider:
      return true;
  }
  // Reached only for a kind value outside the three enumerators.
  return true;
}

double SettingStepper::valueAfter(const StepperItem& item, double x) const {
  switch (item.kind) {
    case StepperItem::Kind::step:
      return steppedValue(x, item.amount, bounds, decimals);
    case StepperItem::Kind::set:
      return item.amount;
    case StepperItem::Kind::divider:
      return x;
  }
  return x;
}

namespace {

// Builds items by aggregate initialisation in field order: kind, title, amount, then
// disabledAtOrAbove.
StepperItem step(QString title, double amount) {
  return {StepperItem::Kind::step, std::move(title), amount};
}
StepperItem set(QString title, double value, bool disabledAtOrAbove = false) {
  return {StepperItem::Kind::set, std::move(title), value, disabledAtOrAbove};
}
// A value-initialised item has kind divider, an empty title and amount 0.
StepperItem divider() { return {}; }

}  // namespace

const SettingStepper& thresholdStepper() {
  namespace t = text::menu;
  // The titles are read from text::menu on the first call and kept for the rest of the run.
  static const SettingStepper stepper{
      t::threshold(),
      {0.1, 0.9},
      2,
      {step(t::increaseThreshold(), 0.05), step(t::decreaseThreshold(), -0.05), divider(),
       set(t::resetThreshold(), 0.5)}};
  return stepper;
}

const SettingStepper& cornersStepper() {
  namespace t = text::menu;
  static const SettingStepper stepper{
      t::corners(),
      {30, 180},
      0,
      {step(t::increaseCornerAngle(), 5), step(t::decreaseCornerAngle(), -5),
       set(t::disableCorners(), 180, true), divider(), set(t::resetCornerAngle(), 70)}};
  return stepper;
}

const SettingStepper& precisionStepper() {
  namespace t = text::menu;
  // Lowering the tolerance comes first: it is what "more precise" means.
  static const SettingStepper stepper{t::precision(),
                                      {0.05, 1},
                                      2,
                                      {step(t::morePrecise(), -0.05), step(t::fewerNodes(), 0.05),
                                       divider(), set(t::resetPrecision(), 0.2)}};
  return stepper;
}

const SettingStepper& removeSpecksStepper() {
  namespace t = text::menu;
  // Steps of 1 on a 0 decimal grid keep speck removal at whole numbers from 0 to 50.
  static const SettingStepper stepper{
      t::removeSpecks(),
      {0, 50},
      0,
      {step(t::increaseSpeckRemoval(), 1), step(t::decreaseSpeckRemoval(), -1),
       set(t::turnOffSpeckRemoval(), 0), divider(), set(t::resetSpeckRemoval(), 1)}};
  return stepper;
}

const SettingStepper& paddingStepper() {
  namespace t = text::menu;
  // Integer steps on a one-decimal grid keep a fractional value fractional: 2.5 steps to 3.5, and
  // 63.5 + 1 limits to 64.
  static const SettingStepper stepper{
      t::padding(),
      {0, 64},
      1,
      {step(t::increasePadding(), 1), step(t::decreasePadding(), -1), divider(),
       set(t::removePadding(), 0)}};
  return stepper;
}

const SettingStepper& overlayOpacityStepper() {
  namespace t = text::menu;
  static const SettingStepper stepper{
      t::overlayOpacity(),
      {0, 1},
      1,
      {step(t::increaseOverlayOpacity(), 0.1), step(t::decreaseOverlayOpacity(), -0.1), divider(),
       set(t::resetOverlayOpacity(), 0.6)}};
  return stepper;
}

}  // namespace sketchloom
