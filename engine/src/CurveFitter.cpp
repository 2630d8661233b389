#include "sketchloom/CurveFitter.h"

#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Lanes.h"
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

// Two or four points' values side by side. Every lane goes through the same
// operations in the same order as the one-point code beside it, so each lane's
// result is that code's to the bit; only sums across points stay one by one.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
// The four-lane helpers are always inlined, so no four-lane value crosses a
// call and the note about their calling convention without AVX is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));

template <class V>
constexpr std::size_t kLanes = std::size_t(lanes::countOf<V>);

template <class V>
struct LanePoint {
  V x, y;
};

template <class V>
[[gnu::always_inline]] inline LanePoint<V> load(std::span<const Vec> p, std::size_t i) {
  LanePoint<V> q;
  for (std::size_t k = 0; k < kLanes<V>; ++k) {
    q.x[k] = p[i + k].x;
    q.y[k] = p[i + k].y;
  }
  return q;
}

// A stretch's points, or the fitted curve's points at their parameters, with
// their x and y apart (element i for the stretch's point i), so that the
// values of neighbouring points load and store side by side as they are.
struct Columns {
  double* x;
  double* y;

  Vec operator[](std::size_t i) const { return {x[i], y[i]}; }
  void set(std::size_t i, Vec v) const {
    x[i] = v.x;
    y[i] = v.y;
  }
};

template <class V>
[[gnu::always_inline]] inline LanePoint<V> load(Columns p, std::size_t i) {
  return {lanes::load<V>(p.x + i), lanes::load<V>(p.y + i)};
}

template <class V>
[[gnu::always_inline]] inline void store(Columns p, std::size_t i, const LanePoint<V>& q) {
  lanes::store(p.x + i, q.x);
  lanes::store(p.y + i, q.y);
}

// pointOnCurve for several parameters.
template <class V>
[[gnu::always_inline]] inline LanePoint<V> pointsOnCurve(const CubicBezier& c, V t) {
  const V mt = 1 - t;
  const V b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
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

// The least-squares sums, each added to one point after the other: c11, c12,
// c22 and x1 side by side (a point's four terms are added in one go, each
// lane its own sum), x2 alone.
struct Sums {
  Lanes4 c11c12c22x1 = {};
  double x2 = 0;
};

// Adds the terms of points i, i + 1, ... (as many as V has lanes) whose
// parameters start at u.
template <class V>
[[gnu::always_inline]] inline void addTerms(Columns p, std::size_t i, const double* u, Vec m, Vec n,
                                            Vec t1, Vec t2, Sums& s) {
  const V t = lanes::load<V>(u), mt = 1 - t;
  const V b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
  const V a1x = t1.x * b1, a1y = t1.y * b1, a2x = t2.x * b2, a2y = t2.y * b2;
  const V s11 = a1x * a1x + a1y * a1y;
  const V s12 = a1x * a2x + a1y * a2y;
  const V s22 = a2x * a2x + a2y * a2y;
  const LanePoint<V> q = load<V>(p, i);
  const V rx = q.x - (m.x * (b0 + b1) + n.x * (b2 + b3));
  const V ry = q.y - (m.y * (b0 + b1) + n.y * (b2 + b3));
  const V r1 = a1x * rx + a1y * ry, r2 = a2x * rx + a2y * ry;
  if constexpr (kLanes<V> == 4) {
    // The four points' terms turned round, one vector a point.
    using Order = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
    const V even1 = __builtin_shuffle(s11, s12, Order{0, 4, 2, 6});
    const V odd1 = __builtin_shuffle(s11, s12, Order{1, 5, 3, 7});
    const V even2 = __builtin_shuffle(s22, r1, Order{0, 4, 2, 6});
    const V odd2 = __builtin_shuffle(s22, r1, Order{1, 5, 3, 7});
    s.c11c12c22x1 += __builtin_shuffle(even1, even2, Order{0, 1, 4, 5});
    s.c11c12c22x1 += __builtin_shuffle(odd1, odd2, Order{0, 1, 4, 5});
    s.c11c12c22x1 += __builtin_shuffle(even1, even2, Order{2, 3, 6, 7});
    s.c11c12c22x1 += __builtin_shuffle(odd1, odd2, Order{2, 3, 6, 7});
  } else {
    for (std::size_t k = 0; k < kLanes<V>; ++k)
      s.c11c12c22x1 += Lanes4{s11[k], s12[k], s22[k], r1[k]};
  }
  for (std::size_t k = 0; k < kLanes<V>; ++k) s.x2 += r2[k];
}

// The curve's points at the parameters of points l, l + 1, ... into onCurve
// and their squared distances from the points, each handed to `consider` in
// order.
template <class V, class Consider>
[[gnu::always_inline]] inline void measureErrors(Columns p, std::size_t l, const double* u,
                                                 const CubicBezier& curve, Columns onCurve,
                                                 Consider& consider) {
  const LanePoint<V> q = pointsOnCurve(curve, lanes::load<V>(u));
  store(onCurve, l, q);
  const LanePoint<V> at = load<V>(p, l);
  const V dx = q.x - at.x, dy = q.y - at.y;
  const V error = dx * dx + dy * dy;
  for (std::size_t k = 0; k < kLanes<V>; ++k) consider(error[k], l + k);
}

// The least-squares cubic from m to n with the given end tangents for the
// parameters `u` of the points p[0 ... last] (p[0] is m, p[last] is n), and
// its worst interior point (the later one on ties). Leaves the curve's point
// at each interior parameter in onCurve, for the Newton step that may
// follow. Four points at a time where the processor has the registers for
// them.
[[gnu::target_clones("avx2", "default")]] Evaluation evaluate(Vec m, Vec n, Columns p,
                                                              std::size_t last, const double* u,
                                                              Vec t1, Vec t2, Columns onCurve) {
  const double chord = distance(n, m);
  Sums s;
  std::size_t i = 0;
  for (; i + 3 <= last; i += 4) addTerms<Lanes4>(p, i, u + i, m, n, t1, t2, s);
  for (; i < last; i += 2) addTerms<Lanes>(p, i, u + i, m, n, t1, t2, s);
  for (; i <= last; ++i) {
    const double t = u[i], mt = 1 - t;
    const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
    const Vec a1 = t1 * b1, a2 = t2 * b2;
    const Vec r = p[i] - (m * (b0 + b1) + n * (b2 + b3));
    s.c11c12c22x1 += Lanes4{dot(a1, a1), dot(a1, a2), dot(a2, a2), dot(a1, r)};
    s.x2 += dot(a2, r);
  }
  const double c11 = s.c11c12c22x1[0], c12 = s.c11c12c22x1[1], c22 = s.c11c12c22x1[2];
  const double x1 = s.c11c12c22x1[3], x2 = s.x2;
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
  e.worst = 1;
  const auto consider = [&](double error, std::size_t l) {
    if (error >= e.maxError) {
      e.maxError = error;
      e.worst = l;
    }
  };
  std::size_t l = 1;
  // Four at a time, every lane keeps the largest error of its points and the
  // last of them that has it; the largest of the lanes', on a tie the latest
  // point, is the one the point after point search keeps.
  if (l + 3 < last) {
    using Indices4 = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
    Lanes4 laneError = Lanes4{} - 1;
    Indices4 laneAt = Indices4{} + std::int64_t(e.worst);
    for (; l + 3 < last; l += 4) {
      const LanePoint<Lanes4> q = pointsOnCurve(e.curve, lanes::load<Lanes4>(u + l));
      store(onCurve, l, q);
      const LanePoint<Lanes4> at = load<Lanes4>(p, l);
      const Lanes4 dx = q.x - at.x, dy = q.y - at.y;
      const Lanes4 error = dx * dx + dy * dy;
      const auto larger = error >= laneError;
      laneError = larger ? error : laneError;
      const std::int64_t i = std::int64_t(l);
      laneAt = larger ? Indices4{i, i + 1, i + 2, i + 3} : laneAt;
    }
    for (std::size_t k = 0; k < 4; ++k)
      if (laneError[k] > e.maxError ||
          (laneError[k] == e.maxError && std::size_t(laneAt[k]) > e.worst)) {
        e.maxError = laneError[k];
        e.worst = std::size_t(laneAt[k]);
      }
  }
  for (; l + 1 < last; l += 2) measureErrors<Lanes>(p, l, u + l, e.curve, onCurve, consider);
  for (; l < last; ++l) {
    const Vec q = pointOnCurve(e.curve, u[l]);
    onCurve.set(l, q);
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

// The lengths of the edges between points first ... last: element k is the
// edge from point first + k − 1 to point first + k (element 0 is 0), each
// `distance` of its ends, two at a time.
void edgeLengthsInto(std::span<const Vec> points, std::size_t first, std::size_t last,
                     std::vector<double>& edges) {
  edges.assign(last - first + 1, 0.0);
  std::size_t k = first + 1;
  for (; k + 1 <= last; k += 2) {
    const LanePoint<Lanes> a = load<Lanes>(points, k), b = load<Lanes>(points, k - 1);
    const Lanes dx = a.x - b.x, dy = a.y - b.y;
    const __m128d d = _mm_sqrt_pd(__m128d(dx * dx + dy * dy));
    std::memcpy(edges.data() + (k - first), &d, sizeof d);
  }
  for (; k <= last; ++k) edges[k - first] = distance(points[k], points[k - 1]);
}

// Each point's share of the stretch's length from the lengths of its edges
// (element k for point first + k, as edgeLengthsInto gives them), into u[0]
// ... u[count - 1].
void chordLengthsInto(const double* edges, std::size_t count, double* u) {
  u[0] = 0;
  for (std::size_t k = 1; k < count; ++k) u[k] = u[k - 1] + edges[k];
  const double total = u[count - 1];
  const std::size_t steps = count - 1;
  if (total == 0) {
    for (std::size_t k = 1; k < count; ++k) u[k] = double(k) / double(steps);
    return;
  }
  std::size_t k = 1;
  for (; k + 1 < count; k += 2) lanes::store(u + k, lanes::load<Lanes>(u + k) / total);
  for (; k < count; ++k) u[k] = u[k] / total;
}

// The x and y of points first ... last apart, into `into` (which it sizes).
Columns columnsOf(std::span<const Vec> points, std::size_t first, std::size_t last,
                  std::vector<double>& into) {
  const std::size_t count = last - first + 1;
  into.resize(2 * count);
  const Columns c{into.data(), into.data() + count};
  for (std::size_t k = 0; k < count; ++k) c.set(k, points[first + k]);
  return c;
}

// The Newton step of the parameters u[i], u[i + 1], ..., in place; q holds
// the curve's points at them.
template <class V>
[[gnu::always_inline]] inline void newtonStep(Columns points, double* u, std::size_t i,
                                              LanePoint<V> q, Vec d10, Vec d21, Vec d32, Vec e0,
                                              Vec e1) {
  const V t = lanes::load<V>(u + i), mt = 1 - t;
  const V q1x = (d10.x * (mt * mt) + d21.x * (2 * t * mt) + d32.x * (t * t)) * 3;
  const V q1y = (d10.y * (mt * mt) + d21.y * (2 * t * mt) + d32.y * (t * t)) * 3;
  const V q2x = (e0.x * mt + e1.x * t) * 6, q2y = (e0.y * mt + e1.y * t) * 6;
  const LanePoint<V> at = load<V>(points, i);
  const V dx = q.x - at.x, dy = q.y - at.y;
  const V den = (dx * q2x + dy * q2y) + (q1x * q1x + q1y * q1y);
  const V next = t - (dx * q1x + dy * q1y) / den;
  // std::clamp(next, 0, 1), a NaN giving 0 and a zero denominator no step.
  const V zero = V{} * 0, one = zero + 1;
  const V clamped = next < zero ? zero : (one < next ? one : next);
  const V stepped = next != next ? zero : clamped;
  lanes::store(u + i, den == zero ? t : stepped);
}

// One Newton-Raphson step for every parameter, in place: each depends only on
// its own point (element i of `points`) and the curve. The points evaluate
// found for the interior parameters (onCurve, when given) are the ones
// pointOnCurve gives again; the two ends are worked out here.
[[gnu::target_clones("avx2", "default")]] void reparameterizeInPlace(Columns points,
                                                                     std::span<double> u,
                                                                     const CubicBezier& c,
                                                                     const Columns* onCurve) {
  const auto known = [&](std::size_t i) { return onCurve && i >= 1 && i + 1 < u.size(); };
  // The curve's difference vectors do not depend on t; each is the same
  // expression, in the same order, as when it was written out per point.
  const Vec d10 = c.p1 - c.p0, d21 = c.p2 - c.p1, d32 = c.p3 - c.p2;
  const Vec e0 = c.p2 - c.p1 * 2 + c.p0, e1 = c.p3 - c.p2 * 2 + c.p1;
  std::size_t i = 0;
  for (; i + 3 < u.size(); i += 4) {
    const LanePoint<Lanes4> q = known(i) && known(i + 3)
                                    ? load<Lanes4>(*onCurve, i)
                                    : pointsOnCurve(c, lanes::load<Lanes4>(u.data() + i));
    newtonStep(points, u.data(), i, q, d10, d21, d32, e0, e1);
  }
  for (; i + 1 < u.size(); i += 2) {
    const LanePoint<Lanes> q = known(i) && known(i + 1)
                                   ? load<Lanes>(*onCurve, i)
                                   : pointsOnCurve(c, lanes::load<Lanes>(u.data() + i));
    newtonStep(points, u.data(), i, q, d10, d21, d32, e0, e1);
  }
  for (; i < u.size(); ++i) {
    const double t = u[i], mt = 1 - t;
    const Vec q = known(i) ? (*onCurve)[i] : pointOnCurve(c, t);
    const Vec q1 = (d10 * (mt * mt) + d21 * (2 * t * mt) + d32 * (t * t)) * 3;
    const Vec q2 = (e0 * mt + e1 * t) * 6;
    const Vec d = q - points[i];
    const double den = dot(d, q2) + dot(q1, q1);
    if (den == 0) continue;
    const double next = t - dot(d, q1) / den;
    u[i] = std::isnan(next) ? 0 : std::clamp(next, 0.0, 1.0);
  }
}

// A stretch still to fit and its end tangents.
struct Stretch {
  std::size_t first, last;
  Vec t1, t2;
};

// The fitter's working memory, kept by each thread from one fit to the next:
// a small trace fits hundreds of stretches, and fresh memory for each of them
// weighs. What a very long loop made large is given back after its fit.
struct FitBuffers {
  std::vector<Stretch> pending;
  std::vector<double> columns, scratch, edges;
  std::vector<Vec> stretch;

  static FitBuffers& ofThisThread() {
    thread_local FitBuffers buffers;
    return buffers;
  }

  // Gives back the stretch fitter's buffers when they grew large.
  struct Release {
    FitBuffers& buffers;
    ~Release() {
      if (buffers.scratch.capacity() <= kKept) return;
      buffers.pending = {};
      buffers.columns = {};
      buffers.scratch = {};
      buffers.edges = {};
    }
  };
  static constexpr std::size_t kKept = std::size_t(1) << 16;
};

}  // namespace

std::vector<double> CurveFitter::chordLengthParameters(std::span<const Vec> points,
                                                       std::size_t first, std::size_t last) {
  std::vector<double> edges, u(last - first + 1);
  edgeLengthsInto(points, first, last, edges);
  chordLengthsInto(edges.data(), edges.size(), u.data());
  return u;
}

std::vector<double> CurveFitter::reparameterize(std::span<const Vec> points, std::size_t first,
                                                std::span<const double> parameters,
                                                const CubicBezier& c) {
  std::vector<double> u(parameters.begin(), parameters.end());
  if (u.empty()) return u;
  std::vector<double> columns;
  reparameterizeInPlace(columnsOf(points, first, first + u.size() - 1, columns), u, c, nullptr);
  return u;
}

bool CurveFitter::fitCubic(std::span<const Vec> points, std::size_t first, std::size_t last,
                           Vec tangent1, Vec tangent2, std::vector<Segment>& into,
                           const CancelToken& cancel) const {
  const double allowed = tolerance * tolerance;
  const std::size_t reach = tangentReach(pointSpacing);

  FitBuffers& buffers = FitBuffers::ofThisThread();
  const FitBuffers::Release release{buffers};
  // Stretches still to fit, the next one on top. A split puts its right part
  // under its left part, so the segments come out in order, and no loop,
  // however long or however it splits, can exhaust the call stack.
  std::vector<Stretch>& pending = buffers.pending;
  pending.assign(1, {first, last, tangent1, tangent2});
  // The points apart in x and y, the stretch's parameters and the fitted
  // curve's points at them, all reused from stretch to stretch.
  const Columns all = columnsOf(points, first, last, buffers.columns);
  const std::size_t count = last - first + 1;
  buffers.scratch.resize(3 * count);
  double* const u = buffers.scratch.data();
  const Columns onCurve{u + count, u + 2 * count};
  // Every stretch's chord lengths add the same edges, each measured once.
  std::vector<double>& edges = buffers.edges;
  edgeLengthsInto(points, first, last, edges);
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

    const std::size_t offset = s.first - first, span = s.last - s.first;
    const Columns p{all.x + offset, all.y + offset};
    const std::span<double> parameters(u, span + 1);
    chordLengthsInto(edges.data() + offset, span + 1, u);
    Evaluation e = evaluate(m, n, p, span, u, s.t1, s.t2, onCurve);
    bool accepted = e.maxError < allowed;
    if (!accepted && e.maxError < 4 * allowed) {
      for (int round = 0; round < 20 && !accepted; ++round) {
        if (cancel.isCancelled()) return false;
        reparameterizeInPlace(p, parameters, e.curve, &onCurve);
        e = evaluate(m, n, p, span, u, s.t1, s.t2, onCurve);
        accepted = e.maxError < allowed;
      }
    }
    if (accepted) {
      into.push_back(Segment::curve(e.curve.p1, e.curve.p2, n));
      continue;
    }

    const std::size_t h = s.first + e.worst;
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
  std::vector<Vec>& stretch = FitBuffers::ofThisThread().stretch;
  const struct Release {
    std::vector<Vec>& stretch;
    ~Release() {
      if (stretch.capacity() > FitBuffers::kKept) stretch = {};
    }
  } release{stretch};
  for (std::size_t ci = 0; ci < corners.size(); ++ci) {
    const Corner& c = corners[ci];
    const Corner& next = corners[(ci + 1) % corners.size()];
    const std::size_t span = (next.before + n - c.after) % n;
    const std::size_t gap = (next.index + n - c.index) % n;
    stretch.clear();
    stretch.push_back(c.point);
    if (corners.size() == 1 || span < gap) {
      // From c.after round the loop, at most once.
      const std::size_t tail = std::min(span + 1, n - c.after);
      stretch.insert(stretch.end(), loop.begin() + std::ptrdiff_t(c.after),
                     loop.begin() + std::ptrdiff_t(c.after + tail));
      stretch.insert(stretch.end(), loop.begin(), loop.begin() + std::ptrdiff_t(span + 1 - tail));
    }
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
