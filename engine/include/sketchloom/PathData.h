#pragma once

// Number text and SVG path data, shared by every text writer (SVG, React,
// VectorDrawable, SwiftUI) so that all of them write the same numbers.

#include <string>
#include <vector>

#include "sketchloom/Geometry.h"

namespace sketchloom::SVGWriter {

// The value in fixed point with `decimals` (0...3, clamped) fraction digits,
// rounded as C's printf rounds the exact binary value and written with "."
// whatever the locale; then trailing zeros and a bare "." are dropped and
// "-0" becomes "0". Compact also drops the zero before the point: ".5", "-.5".
std::string format(double value, int decimals, bool compact = false);

// A canvas side as every writer states it: never zero, at least one unit of
// the last written digit.
std::string sideText(double side, int decimals);

// "M x y", "L x y", "C x1 y1 x2 y2 x y" and "Z" for every contour and segment,
// each point first snapped to the grid of `decimals`. Empty for no contours.
std::string absolutePathData(const std::vector<Contour>& contours, int decimals);

// The shorter form: relative commands, "h"/"v" for axis lines, repeated
// letters left out, compact numbers, zero-length lines and the closing line
// dropped. It draws the same snapped outline as the absolute form.
std::string relativePathData(const std::vector<Contour>& contours, int decimals);

}  // namespace sketchloom::SVGWriter
