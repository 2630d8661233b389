#pragma once

// The stepper submenus that nudge one number from the menu bar: two items
// step it up or down within fixed bounds on a grid of decimals, others set a
// fixed value. One rule does all stepping, so every menu step lands inside
// the bounds and on the grid.

#include <vector>

#include <QString>

#include "sketchloom/Options.h"

namespace sketchloom {

// The value plus the step: at or below the lower bound it is that bound
// exactly; otherwise limited to the upper bound and rounded to `decimals` places, halves away
// from zero.
double steppedValue(double value, double step, ClosedRange<double> bounds, int decimals);

struct StepperItem {
  enum class Kind {
    step,     // adds `amount` (negative to decrease) through steppedValue
    set,      // assigns `amount` as it is
    divider,  // a separator line
  };
  Kind kind = Kind::divider;
  QString title;
  double amount = 0;
  // A set item that stays disabled at or above its value rather than only
  // at it ("Disable Corners": any angle of 180 or more has no corners).
  bool disabledAtOrAbove = false;
};

struct SettingStepper {
  QString title;
  ClosedRange<double> bounds{0, 0};
  int decimals = 0;
  std::vector<StepperItem> items;

  // Whether the item applies to the current value `x`.
  bool isEnabled(const StepperItem& item, double x) const;
  // The value after choosing the item at `x`.
  double valueAfter(const StepperItem& item, double x) const;
};

// The Trace menu's steppers over the current settings and the View menu's
// over the overlay opacity.
const SettingStepper& thresholdStepper();
const SettingStepper& cornersStepper();
const SettingStepper& precisionStepper();
const SettingStepper& removeSpecksStepper();
const SettingStepper& paddingStepper();
const SettingStepper& overlayOpacityStepper();

}  // namespace sketchloom
