#pragma once

// Between the engine's colours (channels on 0...255, unclamped) and the
// window's display colours (sRGB).

#include <QColor>

#include "sketchloom/Geometry.h"

namespace sketchloom {

// An opaque sRGB colour with each channel divided by 255, neither rounded to
// whole steps nor limited (a channel outside 0...255 gives an extended
// colour), at `alpha` (limited to 0...1; not a number counts as 0).
QColor displayColor(const RGB& color, double alpha = 1);

// The engine colour of a colour picked in the window: its sRGB channels times
// 255, not rounded and not limited. An invalid colour gives black.
RGB rgbFromColor(const QColor& color);

}  // namespace sketchloom
