#include "sketchloom/CurveFitter.h"

#include <algorithm>
#include <cmath>

#include "VecMath.h"

namespace sketchloom {

using namespace vecmath;

namespace {

// bezierPoint's arithmetic, inlined into the fitter's loops over points.
inline Vec pointOnCurve(const CubicBezier& c, double t) {
  const double mt = 1 - t;
  const double b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
  return c.p0 * b0 + c.p1 * b1 + c.p2 * b2 + c.p3 * b3;
}

// Two points' values side by side. Every lane goes through the same
// operations in the same order as the one-point code beside it, so each lane's
// result is that code's to the bit; only sums across points stay one by one.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));

struct LanePoint {
  Lanes x, y;
};

inline LanePoint load(std::span<const Vec> p, std::size_t i) {
  return {Lanes{p[i].x, p[i + 1].x}, Lanes{p[i].y, p[i + 1].y}};
}

// pointOnCurve for two parameters.
inline LanePoint pointsOnCurve(const CubicBezier& c, Lanes t) {
  const Lanes mt = 1 - t;
  const Lanes b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
  return {c.p0.x * b0 + c.p1.x * b1 + c.p2.x * b2 + c.p3.x * b3,
          c.p0.y * b0 + c.p1.y * b1 + c.p2.y * b2 + c.p3.y * b3};
}

}  // namespace

Vec bezierPoint(const CubicBezier& c, double t) { return pointOnCurve(c, t); }

namespace {

// Half a pixel in loop points, at least 1: how far apart the points lie that
// give a tangent.
std::size_t tangentReach(double pointSpacing) {
  const double m = std::round(0.5 / pointSpacing);
  if (!(m >= 2)) return 1;
  return m > 1e9 ? std::size_t(1e9) : std::size_t(m);
}

struct Evaluation {
  CubicBezier curve;
  double maxError = -1;  // squared distance of the worst interior point
  std::size_t worst = 0;
};

// The least-squares cubic with the given end tangents for the parameters `u`,
// and its worst interior point (the later one on ties). Leaves the curve's
// point at each interior parameter in onCurve (element i for point first + i),
// for the Newton step that may follow.
Evaluation evaluate(std::span<const Vec> p, std::size_t first, std::size_t last,
                    const std::vector<double>& u, Vec t1, Vec t2, Vec* onCurve) {
  const Vec m = p[first], n = p[last];
  const double chord = distance(n, m);
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  std::size_t i = first;
  for (; i < last; i += 2) {
    const Lanes t = {u[i - first], u[i + 1 - first]}, mt = 1 - t;
    const Lanes b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
    const Lanes a1x = t1.x * b1, a1y = t1.y * b1, a2x = t2.x * b2, a2y = t2.y * b2;
    const Lanes s11 = a1x * a1x + a1y * a1y;
    const Lanes s12 = a1x * a2x + a1y * a2y;
    const Lanes s22 = a2x * a2x + a2y * a2y;
    const LanePoint q = load(p, i);
    const Lanes rx = q.x - (m.x * (b0 + b1) + n.x * (b2 + b3));
    const Lanes ry = q.y - (m.y * (b0 + b1) + n.y * (b2 + b3));
    const Lanes r1 = a1x * rx + a1y * ry, r2 = a2x * rx + a2y * ry;
    for (int k = 0; k < 2; ++k) {
      c11 += s11[k];
      c12 += s12[k];
      c22 += s22[k];
      x1 += r1[k];
      x2 += r2[k];
    }
  }
  for (; i <= last; ++i) {
    const double t = u[i - first], mt = 1 - t;
    const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
    const Vec a1 = t1 * b1, a2 = t2 * b2;
    c11 += dot(a1, a1);
    c12 += dot(a1, a2);
    c22 += dot(a2, a2);
    const Vec r = p[i] - (m * (b0 + b1) + n * (b2 + b3));
    x1 += dot(a1, r);
    x2 += dot(a2, r);
  }
  const double det = c11 * c22 - c12 * c12;
  double alpha1 = 0, alpha2 = 0;
  if (det != 0) {
    alpha1 = (x1 * c22 - c12 * x2) / det;
    alpha2 = (c11 * x2 - c12 * x1) / det;
  }
  const double least = chord * 1e-6;
  if (alpha1 < least || alpha2 < least || alpha1 > 3 * chord || alpha2 > 3 * chord)
    alpha1 = alpha2 = chord / 3;

  Evaluation e;
  e.curve = {m, m + t1 * alpha1, n + t2 * alpha2, n};
  e.worst = first + 1;
  const auto consider = [&](double error, std::size_t l) {
    if (error >= e.maxError) {
      e.maxError = error;
      e.worst = l;
    }
  };
  std::size_t l = first + 1;
  for (; l + 1 < last; l += 2) {
    const LanePoint q = pointsOnCurve(e.curve, Lanes{u[l - first], u[l + 1 - first]});
    onCurve[l - first] = {q.x[0], q.y[0]};
    onCurve[l + 1 - first] = {q.x[1], q.y[1]};
    const LanePoint at = load(p, l);
    const Lanes dx = q.x - at.x, dy = q.y - at.y;
    const Lanes error = dx * dx + dy * dy;
    consider(error[0], l);
    consider(error[1], l + 1);
  }
  for (; l < last; ++l) {
    const Vec q = pointOnCurve(e.curve, u[l - first]);
    onCurve[l - first] = q;
    const Vec d = q - p[l];
    consider(dot(d, d), l);
  }
  return e;
}

// Whether every point of the stretch lies within `limit` of the chord's line.
bool hugsChord(std::span<const Vec> p, std::size_t first, std::size_t last, double limit) {
  const Vec m = p[first], along = p[last] - m;
  const double chord = length(along);
  for (std::size_t i = first; i <= last; ++i)
    if (!(std::abs(cross(along, p[i] - m)) / chord <= limit)) return false;
  return true;
}

}  // namespace

namespace {

void chordLengthsInto(std::span<const Vec> points, std::size_t first, std::size_t last,
                      std::vector<double>& u) {
  u.assign(last - first + 1, 0.0);
  for (std::size_t k = first + 1; k <= last; ++k)
    u[k - first] = u[k - first - 1] + distance(points[k], points[k - 1]);
  const double total = u.back();
  for (std::size_t k = first + 1; k <= last; ++k)
    u[k - first] = total == 0 ? double(k - first) / double(last - first) : u[k - first] / total;
}

// One Newton-Raphson step for every parameter, in place: each depends only on
// its own point and the curve.
void reparameterizeInPlace(std::span<const Vec> points, std::size_t first, std::span<double> u,
                           const CubicBezier& c, const Vec* onCurve = nullptr) {
  // The points evaluate found for the interior parameters are the ones
  // pointOnCurve gives again; the two ends are worked out here.
  const auto known = [&](std::size_t i) { return onCurve && i >= 1 && i + 1 < u.size(); };
  // The curve's difference vectors do not depend on t; each is the same
  // expression, in the same order, as when it was written out per point.
  const Vec d10 = c.p1 - c.p0, d21 = c.p2 - c.p1, d32 = c.p3 - c.p2;
  const Vec e0 = c.p2 - c.p1 * 2 + c.p0, e1 = c.p3 - c.p2 * 2 + c.p1;
  std::size_t i = 0;
  for (; i + 1 < u.size(); i += 2) {
    const Lanes t = {u[i], u[i + 1]}, mt = 1 - t;
    const LanePoint q = known(i) && known(i + 1) ? LanePoint{Lanes{onCurve[i].x, onCurve[i + 1].x},
                                                             Lanes{onCurve[i].y, onCurve[i + 1].y}}
                                                 : pointsOnCurve(c, t);
    const Lanes q1x = (d10.x * (mt * mt) + d21.x * (2 * t * mt) + d32.x * (t * t)) * 3;
    const Lanes q1y = (d10.y * (mt * mt) + d21.y * (2 * t * mt) + d32.y * (t * t)) * 3;
    const Lanes q2x = (e0.x * mt + e1.x * t) * 6, q2y = (e0.y * mt + e1.y * t) * 6;
    const LanePoint at = load(points, first + i);
    const Lanes dx = q.x - at.x, dy = q.y - at.y;
    const Lanes den = (dx * q2x + dy * q2y) + (q1x * q1x + q1y * q1y);
    const Lanes next = t - (dx * q1x + dy * q1y) / den;
    // std::clamp(next, 0, 1), a NaN giving 0 and a zero denominator no step.
    const Lanes zero = {0, 0}, one = {1, 1};
    const Lanes clamped = next < zero ? zero : (one < next ? one : next);
    const Lanes stepped = next != next ? zero : clamped;
    const Lanes result = den == zero ? t : stepped;
    u[i] = result[0];
    u[i + 1] = result[1];
  }
  for (; i < u.size(); ++i) {
    const double t = u[i], mt = 1 - t;
    const Vec q = known(i) ? onCurve[i] : pointOnCurve(c, t);
    const Vec q1 = (d10 * (mt * mt) + d21 * (2 * t * mt) + d32 * (t * t)) * 3;
    const Vec q2 = (e0 * mt + e1 * t) * 6;
    const Vec d = q - points[first + i];
    const double den = dot(d, q2) + dot(q1, q1);
    if (den == 0) continue;
    const double next = t - dot(d, q1) / den;
    u[i] = std::isnan(next) ? 0 : std::clamp(next, 0.0, 1.0);
  }
}

}  // namespace

std::vector<double> CurveFitter::chordLengthParameters(std::span<const Vec> points,
                                                       std::size_t first, std::size_t last) {
  std::vector<double> u;
  chordLengthsInto(points, first, last, u);
  return u;
}

std::vector<double> CurveFitter::reparameterize(std::span<const Vec> points, std::size_t first,
                                                std::span<const double> parameters,
                                                const CubicBezier& c) {
  std::vector<double> u(parameters.begin(), parameters.end());
  reparameterizeInPlace(points, first, u, c);
  return u;
}

bool CurveFitter::fitCubic(std::span<const Vec> points, std::size_t first, std::size_t last,
                           Vec tangent1, Vec tangent2, std::vector<Segment>& into,
                           const CancelToken& cancel) const {
  const double allowed = tolerance * tolerance;
  const std::size_t reach = tangentReach(pointSpacing);

  // Stretches still to fit, the next one on top. A split puts its right part
  // under its left part, so the segments come out in order, and no loop,
  // however long or however it splits, can exhaust the call stack.
  struct Stretch {
    std::size_t first, last;
    Vec t1, t2;
  };
  std::vector<Stretch> pending{{first, last, tangent1, tangent2}};
  std::vector<double> u;     // the stretch's parameters, reused from stretch to stretch
  std::vector<Vec> onCurve;  // the fitted curve's points at them
  while (!pending.empty()) {
    const Stretch s = pending.back();
    pending.pop_back();
    if (cancel.isCancelled()) return false;

    const Vec m = points[s.first], n = points[s.last];
    const double chord = distance(n, m);
    if (s.last - s.first < 2) {
      into.push_back(Segment::curve(m + s.t1 * chord / 3, n + s.t2 * chord / 3, n));
      continue;
    }
    if (chord >= 2 && hugsChord(points, s.first, s.last, tolerance / 2)) {
      into.push_back(Segment::line(n));
      continue;
    }

    chordLengthsInto(points, s.first, s.last, u);
    onCurve.resize(u.size());
    Evaluation e = evaluate(points, s.first, s.last, u, s.t1, s.t2, onCurve.data());
    bool accepted = e.maxError < allowed;
    if (!accepted && e.maxError < 4 * allowed) {
      for (int round = 0; round < 20 && !accepted; ++round) {
        if (cancel.isCancelled()) return false;
        reparameterizeInPlace(points, s.first, u, e.curve, onCurve.data());
        e = evaluate(points, s.first, s.last, u, s.t1, s.t2, onCurve.data());
        accepted = e.maxError < allowed;
      }
    }
    if (accepted) {
      into.push_back(Segment::curve(e.curve.p1, e.curve.p2, n));
      continue;
    }

    const std::size_t h = e.worst;
    const std::size_t k = std::min({h - s.first, reach, s.last - h});
    const Vec centre = unit(points[h - k] - points[h + k]);
    pending.push_back({h, s.last, -centre, s.t2});
    pending.push_back({s.first, h, s.t1, centre});
  }
  return true;
}

Contour CurveFitter::fit(std::span<const Vec> loop, const CancelToken& cancel) const {
  const std::size_t n = loop.size();
  if (n == 0) return {};
  const std::vector<Corner> corners =
      cornerAngle < 180 ? detectCorners(loop) : std::vector<Corner>{};
  Contour contour;

  if (corners.empty()) {
    // One closed stretch from the first point round to it again.
    const std::size_t m = tangentReach(pointSpacing) % n;
    const Vec d = unit(loop[m] - loop[(n - m) % n]);
    std::vector<Vec> closed(loop.begin(), loop.end());
    closed.push_back(loop[0]);
    contour.start = loop[0];
    if (!fitCubic(closed, 0, n, d, -d, contour.segments, cancel)) return {};
    return contour;
  }

  contour.start = corners.front().point;
  std::vector<Vec> stretch;
  for (std::size_t ci = 0; ci < corners.size(); ++ci) {
    const Corner& c = corners[ci];
    const Corner& next = corners[(ci + 1) % corners.size()];
    const std::size_t span = (next.before + n - c.after) % n;
    const std::size_t gap = (next.index + n - c.index) % n;
    stretch.clear();
    stretch.push_back(c.point);
    if (corners.size() == 1 || span < gap)
      for (std::size_t q = 0; q <= span; ++q) stretch.push_back(loop[(c.after + q) % n]);
    stretch.push_back(next.point);
    if (stretch.size() < 4 || (corners.size() >= 2 && distance(next.point, c.point) < 1e-9)) {
      contour.segments.push_back(Segment::line(next.point));
      continue;
    }
    if (!fitCubic(stretch, 0, stretch.size() - 1, c.outgoing, -next.incoming, contour.segments,
                  cancel))
      return {};
  }
  return contour;
}

}  // namespace sketchloom
