#pragma once

// Turns one closed point loop of the smooth style into a contour of straight
// lines and cubic Bezier curves: corners are found and pinned, the stretches
// between them are fitted by least squares with Newton-Raphson
// reparameterisation, split at the worst point until every point lies within
// the tolerance, and straight stretches become lines.

#include <cstddef>
#include <span>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"

namespace sketchloom {

// A cubic Bezier curve from p0 to p3 with control points p1 and p2.
struct CubicBezier {
  Vec p0;
  Vec p1;
  Vec p2;
  Vec p3;

  friend bool operator==(const CubicBezier&, const CubicBezier&) = default;
};

// The angle between two vectors in radians, 0...π; a vector of length 1e-12
// or less counts as the zero vector, which makes the angle π / 2.
double angleBetween(Vec a, Vec b);

// The curve's point at parameter t (0 at p0, 1 at p3).
Vec bezierPoint(const CubicBezier& curve, double t);

struct CurveFitter {
  double tolerance = 0.2;   // pixels a fitted curve may stray from its points
  double cornerAngle = 70;  // degrees; a sharper turn is a corner, 180 or more: none
  double pointSpacing = 1;  // source pixels between neighbouring loop points

  struct Corner {
    std::size_t index = 0;   // position of the corner in the loop
    Vec point;               // where the output places the corner
    Vec incoming;            // unit direction of travel arriving at the corner
    Vec outgoing;            // unit direction of travel leaving the corner
    std::size_t before = 0;  // loop point 1.25 pixels of arc before the corner
    std::size_t after = 0;   // loop point 1.25 pixels of arc after the corner

    friend bool operator==(const Corner&, const Corner&) = default;
  };

  // The contour of a closed loop (the first point is not repeated). It starts
  // at the first corner, or at the loop's first point when there is none, and
  // its last segment ends exactly there. Empty (no segments) when cancelled or
  // when the loop is empty.
  Contour fit(std::span<const Vec> loop, const CancelToken& cancel = {}) const;

  // The loop's corners in increasing index order; none for fewer than 8
  // points.
  std::vector<Corner> detectCorners(std::span<const Vec> loop) const;

  // Appends the segments of the stretch points[first ... last]: `tangent1` is
  // the unit direction at `first` into the stretch, `tangent2` the one at
  // `last` back into it. False when cancelled (the appended segments are then
  // incomplete).
  bool fitCubic(std::span<const Vec> points, std::size_t first, std::size_t last, Vec tangent1,
                Vec tangent2, std::vector<Segment>& into, const CancelToken& cancel = {}) const;

  // Each point's share of the stretch's length, first to last: 0 at `first`
  // and 1 at `last`; evenly spaced when the stretch has no length. Element i
  // belongs to point first + i.
  static std::vector<double> chordLengthParameters(std::span<const Vec> points, std::size_t first,
                                                   std::size_t last);

  // One Newton-Raphson step for every parameter (element i belongs to point
  // first + i) towards the point of `curve` nearest to its point, kept within
  // 0...1.
  static std::vector<double> reparameterize(std::span<const Vec> points, std::size_t first,
                                            std::span<const double> parameters,
                                            const CubicBezier& curve);
};

}  // namespace sketchloom
