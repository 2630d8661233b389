#pragma once

// Small vector arithmetic for the curve fitter, in 64-bit floats, each
// operation spelled out component by component.

#include <cmath>

#include "sketchloom/Geometry.h"

namespace sketchloom::vecmath {

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator-(Vec a) { return {-a.x, -a.y}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
inline Vec operator/(Vec a, double s) { return {a.x / s, a.y / s}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(Vec a, Vec b) { return length(a - b); }

// The unit vector along `a`; the zero vector when `a` is 1e-12 long or less.
inline Vec unit(Vec a) {
  const double len = length(a);
  if (len <= 1e-12) return {0, 0};
  return a / len;
}

}  // namespace sketchloom::vecmath
