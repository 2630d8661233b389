/*
 * Fits a closed loop of points with lines and cubic Béziers. fit first finds corners with
 * detectCorners, then hands each stretch between corners, or the whole loop when there are none,
 * to fitCubic. fitCubic keeps a stack of stretches: it tries a straight line, then a least-squares
 * cubic from evaluate with chordLengths parameters refined by reparameterize, and otherwise splits
 * at the worst point. The three fields are read by the fitting methods; the static helpers hold no
 * state.
 */
#pragma once

// The curve fitter in its plainest form: one point at a time, fresh vectors
// for every step, every turn measured with its arc cosine. The fitter proper
// works on two points side by side, reuses its buffers and skips the arc
// cosine of gentle bends; tests compare the two to the bit.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "sketchloom/CurveFitter.h"

namespace sketchloom::testing {

struct ReferenceCurveFitter {
  // Allowed distance from a point to its fitted piece; fitCubic compares squared errors against
  // its square.
  double tolerance = 0.2;
  // Corner threshold in degrees; at 180 or above, fit searches for no corners.
  double cornerAngle = 70;
  double pointSpacing = 1;

  static Vec add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
  static Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
  static Vec mul(Vec a, double s) { return {a.x * s, a.y * s}; }
  static Vec div(Vec a, double s) { return {a.x / s, a.y / s}; }
  static Vec neg(Vec a) { return {-a.x, -a.y}; }
  static double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
  static double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
  static double length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
  static double distance(Vec a, Vec b) { return length(sub(a, b)); }
  static Vec unit(Vec a) {
    const double len = length(a);
    if (len <= 1e-12) return {0, 0};
    return div(a, len);
  }
  static double angle(Vec a, Vec b) {
    return std::acos(std::clamp(dot(unit(a), unit(b)), -1.0, 1.0));
  }
  static Vec point(const CubicBezier& c, double t) {
    const double mt = 1 - t;
    const double b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
    return add(add(add(mul(c.p0, b0), mul(c.p1, b1)), mul(c.p2, b2)), mul(c.p3, b3));
  }

  // Number of points on each side used for a split tangent: round(0.5 / pointSpacing), capped at
  // 1e9, or 1 when that is below 2. A spacing of 0.2 gives 3. A spacing of 1 rounds 0.5 up to 1
  // and so gives 1, as NaN does.
  std::size_t tangentReach() const {
    const double m = std::round(0.5 / pointSpacing);
    if (!(m >= 2)) return 1;
    return m > 1e9 ? std::size_t(1e9) : std::size_t(m);
  }

  struct Evaluation {
    CubicBezier curve;
    // Starts below any squared error, so the first interior point is always taken; worst otherwise
    // stays first + 1.
    double maxError = -1;
    std::size_t worst = 0;
  };

  // With both ends fixed, solves the 2x2 normal equations for the handle lengths alpha1 along t1
  // and alpha2 along t2. t1 points from the start into the curve and t2 from the end back into it.
  static Evaluation evaluate(std::span<const Vec> p, std::size_t first, std::size_t last,
                             const std::vector<double>& u, Vec t1, Vec t2) {
    const Vec m = p[first], n = p[last];
    const double chord = distance(n, m);
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (std::size_t i = first; i <= last; ++i) {
      const double t = u[i - first], mt = 1 - t;
      const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
      const Vec a1 = mul(t1, b1), a2 = mul(t2, b2);
      c11 += dot(a1, a1);
      c12 += dot(a1, a2);
      c22 += dot(a2, a2);
      const Vec r = sub(p[i], add(mul(m, b0 + b1), mul(n, b2 + b3)));
      x1 += dot(a1, r);
      x2 += dot(a2, r);
    }
    const double det = c11 * c22 - c12 * c12;
    double alpha1 = 0, alpha2 = 0;
    if (det != 0) {
      alpha1 = (x1 * c22 - c12 * x2) / det;
      alpha2 = (c11 * x2 - c12 * x1) / det;
    }
    // A singular system leaves both alphas at 0. This check then replaces them, like any handle
    // shorter than a millionth of the chord or longer than three chords, with chord / 3 on both
    // sides.
    const double least = chord * 1e-6;
    if (alpha1 < least || alpha2 < least || alpha1 > 3 * chord || alpha2 > 3 * chord)
      alpha1 = alpha2 = chord / 3;
    Evaluation e;
    e.curve = {m, add(m, mul(t1, alpha1)), add(n, mul(t2, alpha2)), n};
    e.worst = first + 1;
    // Only interior points are scored, by squared distance; the >= test lets a later point win a
    // tie.
    for (std::size_t l = first + 1; l < last; ++l) {
      const Vec d = sub(point(e.curve, u[l - first]), p[l]);
      const double error = dot(d, d);
      if (error >= e.maxError) {
        e.maxError = error;
        e.worst = l;
      }
    }
    return e;
  }

  // Cumulative chord lengths scaled to [0, 1]: points at 0, 1 and 3 along a line give 0, 1/3 and
  // 1. When all the points coincide, the parameters are spread evenly instead.
  static std::vector<double> chordLengths(std::span<const Vec> points, std::size_t first,
                                          std::size_t last) {
    std::vector<double> u(last - first + 1, 0.0);
    for (std::size_t k = first + 1; k <= last; ++k)
      u[k - first] = u[k - first - 1] + distance(points[k], points[k - 1]);
    const double total = u.back();
    for (std::size_t k = first + 1; k <= last; ++k)
      u[k - first] = total == 0 ? double(k - first) / double(last - first) : u[k - first] / total;
    return u;
  }

  // Takes one Newton step per parameter towards the curve point nearest its sample, using the
  // first derivative q1 and the second derivative q2. A zero denominator keeps the old value, NaN
  // becomes 0, and every result is clamped to [0, 1].
  static std::vector<double> reparameterize(std::span<const Vec> points, std::size_t first,
                                            const std::vector<double>& parameters,
                                            const CubicBezier& c) {
    std::vector<double> u = parameters;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double t = u[i], mt = 1 - t;
      const Vec q = point(c, t);
      const Vec q1 = mul(add(add(mul(sub(c.p1, c.p0), mt * mt), mul(sub(c.p2, c.p1), 2 * t * mt)),
                             mul(sub(c.p3, c.p2), t * t)),
                         3);
      const Vec q2 = mul(add(mul(add(sub(c.p2, mul(c.p1, 2)), c.p0), mt),
                             mul(add(sub(c.p3, mul(c.p2, 2)), c.p1), t)),
                         6);
      const Vec d = sub(q, points[first + i]);
      const double den = dot(d, q2) + dot(q1, q1);
      if (den == 0) continue;
      const double next = t - dot(d, q1) / den;
      u[i] = std::isnan(next) ? 0 : std::clamp(next, 0.0, 1.0);
    }
    return u;
  }

  void fitCubic(std::span<const Vec> points, std::size_t first, std::size_t last, Vec tangent1,
                Vec tangent2, std::vector<Segment>& into) const {
    const double allowed = tolerance * tolerance;
    const std::size_t reach = tangentReach();
    struct Stretch {
      std::size_t first, last;
      Vec t1, t2;
    };
    // An explicit stack stands in for recursion. The right half is pushed before the left, so the
    // left is fitted first and segments are appended in point order.
    std::vector<Stretch> pending{{first, last, tangent1, tangent2}};
    while (!pending.empty()) {
      const Stretch s = pending.back();
      pending.pop_back();
      const Vec m = points[s.first], n = points[s.last];
      const double chord = distance(n, m);
      // A stretch of one or two points becomes a cubic whose handles lie a third of the chord
      // along the tangents.
      if (s.last - s.first < 2) {
        into.push_back(
            Segment::curve(add(m, div(mul(s.t1, chord), 3)), add(n, div(mul(s.t2, chord), 3)), n));
        continue;
      }
      // A chord of at least 2 whose points all stay within half the tolerance of it becomes a
      // line. Each point's distance from the chord line is the cross product divided by the chord.
      bool hugs = chord >= 2;
      for (std::size_t i = s.first; hugs && i <= s.last; ++i)
        hugs = std::abs(cross(sub(n, m), sub(points[i], m))) / chord <= tolerance / 2;
      if (hugs) {
        into.push_back(Segment::line(n));
        continue;
      }
      std::vector<double> u = chordLengths(points, s.first, s.last);
      Evaluation e = evaluate(points, s.first, s.last, u, s.t1, s.t2);
      bool accepted = e.maxError < allowed;
      // Reparameterisation is tried only when the error is within twice the tolerance (four times
      // its square), for at most 20 rounds.
      if (!accepted && e.maxError < 4 * allowed) {
        for (int round = 0; round < 20 && !accepted; ++round) {
          u = reparameterize(points, s.first, u, e.curve);
          e = evaluate(points, s.first, s.last, u, s.t1, s.t2);
          accepted = e.maxError < allowed;
        }
      }
      if (accepted) {
        into.push_back(Segment::curve(e.curve.p1, e.curve.p2, n));
        continue;
      }
      // The worst point h is interior, so k is at least 1. The split tangent runs from h + k back
      // to h - k: the left stretch ends with it and the right stretch starts with its negation.
      const std::size_t h = e.worst;
      const std::size_t k = std::min({h - s.first, reach, s.last - h});
      const Vec centre = unit(sub(points[h - k], points[h + k]));
      pending.push_back({h, s.last, neg(centre), s.t2});
      pending.push_back({s.first, h, s.t1, centre});
    }
  }

  // Loops under 8 points have no corners. behind and ahead walk along the loop until the summed
  // edge lengths reach arc, never more than n / 2 steps, and return the index reached.
  std::vector<CurveFitter::Corner> detectCorners(std::span<const Vec> loop) const {
    std::vector<CurveFitter::Corner> corners;
    const std::size_t n = loop.size();
    if (n < 8) return corners;
    std::vector<double> edges(n);
    for (std::size_t k = 0; k < n; ++k) edges[k] = distance(loop[(k + 1) % n], loop[k]);
    const auto behind = [&](std::size_t i, double arc) {
      double sum = 0;
      std::size_t index = i;
      for (std::size_t added = 0; sum < arc && added < n / 2; ++added) {
        index = (index + n - 1) % n;
        sum += edges[index];
      }
      return index;
    };
    const auto ahead = [&](std::size_t i, double arc) {
      double sum = 0;
      std::size_t index = i;
      for (std::size_t added = 0; sum < arc && added < n / 2; ++added) {
        sum += edges[index];
        index = (index + 1) % n;
      }
      return index;
    };
    const double wideLimit = cornerAngle * std::numbers::pi / 180;
    std::vector<double> score(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec b1 = loop[behind(i, 1.25)], b3 = loop[behind(i, 3)];
      const Vec a1 = loop[ahead(i, 1.25)], a3 = loop[ahead(i, 3)];
      // A point scores when the turn between the stretches 1.25 to 3 arc units out on each side
      // exceeds cornerAngle, and the turn at the point itself, measured 0.75 units out, is more
      // than 0.55 of that. Its score is the second angle; NaN angles fail both tests.
      const double wide = angle(sub(b1, b3), sub(a3, a1));
      if (!(wide > wideLimit)) continue;
      const Vec b0 = loop[behind(i, 0.75)], a0 = loop[ahead(i, 0.75)];
      const double narrow = angle(sub(loop[i], b0), sub(a0, loop[i]));
      if (narrow > 0.55 * wide) score[i] = narrow;
    }
    // Non-maximum suppression within round(3 / pointSpacing) points each way, at least 2 and at
    // most n; among equal scores the lowest index is kept.
    const double r = std::round(3 / pointSpacing);
    const std::size_t radius = !(r >= 3) ? 2 : r >= double(n) ? n : std::size_t(r);
    for (std::size_t j = 0; j < n; ++j) {
      if (!(score[j] > 0)) continue;
      bool isMaximum = true;
      for (std::size_t k = 1; k <= radius && isMaximum; ++k)
        for (const std::size_t t : {(j + n - k % n) % n, (j + k) % n})
          if (score[t] > score[j] || (score[t] == score[j] && t < j)) {
            isMaximum = false;
            break;
          }
      if (!isMaximum) continue;
      CurveFitter::Corner c;
      c.index = j;
      c.before = behind(j, 1.25);
      c.after = ahead(j, 1.25);
      c.incoming = unit(sub(loop[c.before], loop[behind(j, 3)]));
      c.outgoing = unit(sub(loop[ahead(j, 3)], loop[c.after]));
      c.point = loop[j];
      // The corner moves to where the incoming line through before meets the outgoing line through
      // after. It stays at loop[j] when the lines are near parallel or the meeting point is 2 or
      // more away.
      const double turn = cross(c.incoming, c.outgoing);
      if (std::abs(turn) > 1e-6) {
        const double s = cross(sub(loop[c.after], loop[c.before]), c.outgoing) / turn;
        const Vec meet = add(loop[c.before], mul(c.incoming, s));
        if (distance(meet, loop[j]) < 2) c.point = meet;
      }
      corners.push_back(c);
    }
    return corners;
  }

  Contour fit(std::span<const Vec> loop) const {
    const std::size_t n = loop.size();
    if (n == 0) return {};
    const std::vector<CurveFitter::Corner> corners =
        cornerAngle < 180 ? detectCorners(loop) : std::vector<CurveFitter::Corner>{};
    Contour contour;
    // Without corners, the loop is closed by repeating its first point, and the tangent there runs
    // from loop[n - m] to loop[m]. With reach 1 and 10 points, that is from loop[9] to loop[1].
    if (corners.empty()) {
      const std::size_t m = tangentReach() % n;
      const Vec d = unit(sub(loop[m], loop[(n - m) % n]));
      std::vector<Vec> closed(loop.begin(), loop.end());
      closed.push_back(loop[0]);
      contour.start = loop[0];
      fitCubic(closed, 0, n, d, neg(d), contour.segments);
      return contour;
    }
    contour.start = corners.front().point;
    std::vector<Vec> stretch;
    for (std::size_t ci = 0; ci < corners.size(); ++ci) {
      const CurveFitter::Corner& c = corners[ci];
      const CurveFitter::Corner& next = corners[(ci + 1) % corners.size()];
      // span counts steps from c.after to next.before; gap is the index distance between the two
      // corners. Loop points are included only with a single corner, whose stretch goes round the
      // whole loop, or when span < gap; otherwise the stretch is just the two corner points.
      const std::size_t span = (next.before + n - c.after) % n;
      const std::size_t gap = (next.index + n - c.index) % n;
      stretch.clear();
      stretch.push_back(c.point);
      if (corners.size() == 1 || span < gap)
        for (std::size_t q = 0; q <= span; ++q) stretch.push_back(loop[(c.after + q) % n]);
      stretch.push_back(next.point);
      // Stretches under 4 points, and two corners at the same place, become straight lines.
      if (stretch.size() < 4 || (corners.size() >= 2 && distance(next.point, c.point) < 1e-9)) {
        contour.segments.push_back(Segment::line(next.point));
        continue;
      }
      fitCubic(stretch, 0, stretch.size() - 1, c.outgoing, neg(next.incoming), contour.segments);
    }
    return contour;
  }
};

}  // namespace sketchloom::testing
