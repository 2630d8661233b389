#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "Lanes.h"
#include "VecMath.h"
#include "sketchloom/CurveFitter.h"

namespace sketchloom {

using namespace vecmath;

namespace {

// The cosine angleBetween takes the arc cosine of.
double cosineBetween(Vec a, Vec b) { return std::clamp(dot(unit(a), unit(b)), -1.0, 1.0); }

}  // namespace

double angleBetween(Vec a, Vec b) { return std::acos(cosineBetween(a, b)); }

namespace {

// Walks along a closed loop by arc length, never more than halfway round.
class ArcWalker {
 public:
  // edges[k]: the length of the edge from point k on to the next, the last
  // one back to point 0.
  ArcWalker(std::size_t n, const double* edges) : n_(n), edges_(edges) {}

  // behind(i, arc) and ahead(i, arc) for the growing arcs 0.75, 1.25 and 3
  // at once: the walk to the longest arc passes through every state of the
  // walks to the shorter ones, with the same partial sums.
  struct Reach {
    std::size_t near, mid, far;
  };
  Reach behindEach(std::size_t i) const {
    double sum = 0;
    std::size_t index = i, added = 0;
    const auto walkTo = [&](double arc) {
      for (; sum < arc && added < n_ / 2; ++added) {
        index = index == 0 ? n_ - 1 : index - 1;
        sum += edges_[index];
      }
      return index;
    };
    const std::size_t near = walkTo(0.75), mid = walkTo(1.25);
    return {near, mid, walkTo(3)};
  }
  Reach aheadEach(std::size_t i) const {
    double sum = 0;
    std::size_t index = i, added = 0;
    const auto walkTo = [&](double arc) {
      for (; sum < arc && added < n_ / 2; ++added) {
        sum += edges_[index];
        index = index + 1 == n_ ? 0 : index + 1;
      }
      return index;
    };
    const std::size_t near = walkTo(0.75), mid = walkTo(1.25);
    return {near, mid, walkTo(3)};
  }

  // The start of the last edge added when walking back from point i until
  // `arc` is reached.
  std::size_t behind(std::size_t i, double arc) const {
    double sum = 0;
    std::size_t index = i;
    for (std::size_t added = 0; sum < arc && added < n_ / 2; ++added) {
      index = index == 0 ? n_ - 1 : index - 1;
      sum += edges_[index];
    }
    return index;
  }

  // The end of the last edge added when walking on from point i.
  std::size_t ahead(std::size_t i, double arc) const {
    double sum = 0;
    std::size_t index = i;
    for (std::size_t added = 0; sum < arc && added < n_ / 2; ++added) {
      sum += edges_[index];
      index = index + 1 == n_ ? 0 : index + 1;
    }
    return index;
  }

 private:
  std::size_t n_;
  const double* edges_;
};

// The walks of four neighbouring points to the three arcs, behind and ahead,
// side by side: each lane adds its own point's edges one after the other, as
// the one-point walk does, for a fixed number of steps. A walk's sum never
// falls as it goes (every edge is at least 0 and rounding to nearest keeps
// order, and a NaN, which stops the walk, stays NaN and counts nowhere), so
// the steps it takes to reach an arc are one more than the number of its
// sums that fall short of it, provided the last of them does not.
class FourWalks {
 public:
  static constexpr std::size_t kSteps = 12;
  static constexpr std::size_t kPad = kSteps + 4;

  // The loop's edges with kPad more on either side, carried round from the
  // other end: element kPad + m is the edge that starts at point m mod n.
  // `padded` is the memory for them, which it sizes.
  FourWalks(std::span<const Vec> loop, std::vector<double>& padded)
      : n_(loop.size()), padded_(padded) {
    padded_.resize(n_ + 2 * kPad);
    double* edges = padded_.data() + kPad;
    std::size_t k = 0;
    for (; k + 2 < n_; k += 2) {
      const __m128d dx = _mm_set_pd(loop[k + 2].x - loop[k + 1].x, loop[k + 1].x - loop[k].x);
      const __m128d dy = _mm_set_pd(loop[k + 2].y - loop[k + 1].y, loop[k + 1].y - loop[k].y);
      _mm_storeu_pd(edges + k, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))));
    }
    for (; k + 1 < n_; ++k) edges[k] = distance(loop[k + 1], loop[k]);
    if (n_ > 0) edges[n_ - 1] = distance(loop[0], loop[n_ - 1]);
    for (std::size_t m = 0; m < kPad && n_ > 0; ++m) {
      padded_[kPad - 1 - m] = edges[n_ - 1 - m % n_];
      padded_[kPad + n_ + m] = edges[m % n_];
    }
  }

  // The edge starting at point k, as the one-point walk measures it.
  const double* edges() const { return padded_.data() + kPad; }

  // How many sums of each walk of points i ... i + 3 fall short of each arc:
  // [0] behind, [1] ahead, then 0.75, 1.25 and 3 pixels.
  using Counts = std::int64_t[2][3][4];
  void count(std::size_t i, Counts& counts) const { countShortSums(edges() + i, counts); }

  // The number of steps a walk takes to an arc, from its short sums; known()
  // tells whether the fixed steps settle the walk to the longest arc (the
  // one-point walk takes over where they do not).
  std::size_t steps(std::int64_t shortSums) const {
    return std::min(std::size_t(shortSums) + 1, n_ / 2);
  }
  bool known(std::int64_t farShortSums) const {
    return std::size_t(farShortSums) < kSteps || n_ / 2 <= kSteps;
  }

 private:
  [[gnu::target_clones("avx2", "default")]] static void countShortSums(const double* at,
                                                                       Counts& counts);

  std::size_t n_;
  std::vector<double>& padded_;
};

// The corner search's working memory, kept by each thread from one loop to
// the next; what a very long loop made large is given back after it.
struct CornerBuffers {
  std::vector<double> padded, score;

  static CornerBuffers& ofThisThread() {
    thread_local CornerBuffers buffers;
    return buffers;
  }

  struct Release {
    CornerBuffers& buffers;
    ~Release() {
      if (buffers.score.capacity() > (std::size_t(1) << 16)) buffers = CornerBuffers{};
    }
  };
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
void FourWalks::countShortSums(const double* at, Counts& counts) {
  using Sums = double __attribute__((vector_size(4 * sizeof(double))));
  using Tally = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
  const Sums zero = Sums{} * 0, near = zero + 0.75, mid = zero + 1.25, far = zero + 3;
  Sums back = zero, on = zero;
  Tally tally[2][3] = {};
  for (std::size_t j = 1; j <= kSteps; ++j) {
    // Point i + k's walk behind adds the edge that starts at i + k − j, and
    // ahead the one that starts at i + k + j − 1.
    back += lanes::load<Sums>(at - j);
    on += lanes::load<Sums>(at + j - 1);
    tally[0][0] -= back < near;
    tally[0][1] -= back < mid;
    tally[0][2] -= back < far;
    tally[1][0] -= on < near;
    tally[1][1] -= on < mid;
    tally[1][2] -= on < far;
  }
  for (std::size_t d = 0; d < 2; ++d)
    for (std::size_t a = 0; a < 3; ++a) lanes::store(counts[d][a], tally[d][a]);
}
#pragma GCC diagnostic pop

// How far either side of a point its score must be the largest: 3 pixels of
// loop points, at least 2 points. Beyond a full round nothing new is tested.
std::size_t maximumRadius(double pointSpacing, std::size_t n) {
  const double r = std::round(3 / pointSpacing);
  if (!(r >= 3)) return 2;
  return r >= double(n) ? n : std::size_t(r);
}

}  // namespace

std::vector<CurveFitter::Corner> CurveFitter::detectCorners(std::span<const Vec> loop) const {
  std::vector<Corner> corners;
  const std::size_t n = loop.size();
  if (n < 8) return corners;
  CornerBuffers& buffers = CornerBuffers::ofThisThread();
  const CornerBuffers::Release release{buffers};
  const FourWalks walks(loop, buffers.padded);
  const ArcWalker walk(n, walks.edges());

  // Wide turn over 1.25 ... 3 pixels either side; a corner needs most of it
  // to happen close by (the narrow turn over 0.75 pixel).
  const double wideLimit = cornerAngle * std::numbers::pi / 180;
  // Most points lie on gentle bends. The arc cosine falls at least as fast as
  // its argument rises, so a cosine this far above the limit's cannot give an
  // angle above the limit, however the last bits of either round. Only a
  // limit within 0...π is its cosine's arc cosine.
  const double surelyGentle = wideLimit >= 0 && wideLimit <= std::numbers::pi
                                  ? std::cos(wideLimit) + 1e-6
                                  : std::numeric_limits<double>::infinity();
  // Most such cosines are told apart already by the squared lengths and the
  // dot product: where the squared cosine they give lies above the square of
  // a bound 1e-9 above the one asked for, the cosine of the unit vectors
  // (within some 1e-15 of it) lies above that one. Vectors shorter than
  // 1e-10, longer than 1e150 or nearly crosswise go the long way.
  const auto plainlyAbove = [](double bound) {
    const double quickBound = bound + 1e-9;
    const bool quick = quickBound > 0 && quickBound < 1;
    const double quickBoundSquared = quickBound * quickBound;
    return [=](Vec u, Vec v) {
      if (!quick) return false;
      const double uu = dot(u, u), vv = dot(v, v), uv = dot(u, v);
      return uv > 0 && uu >= 1e-20 && vv >= 1e-20 && uu <= 1e150 && vv <= 1e150 &&
             uv * uv >= quickBoundSquared * (uu * vv);
    };
  };
  const auto plainlyGentle = plainlyAbove(surelyGentle);
  // A point scores only when its narrow turn exceeds 0.55 of its wide one,
  // which exceeds the limit: a narrow turn whose cosine lies this far above
  // that of 0.55 × the limit cannot, by the same argument, and neither arc
  // cosine is needed.
  const double narrowLimit = 0.55 * wideLimit;
  const double surelyNarrow = narrowLimit >= 0 && narrowLimit <= std::numbers::pi
                                  ? std::cos(narrowLimit) + 1e-6
                                  : std::numeric_limits<double>::infinity();
  const auto plainlyNarrow = plainlyAbove(surelyNarrow);
  std::vector<double>& score = buffers.score;
  score.assign(n, 0.0);
  FourWalks::Counts counts;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lane = i % 4;
    if (lane == 0) walks.count(i, counts);
    // A walk takes at most n / 2 steps, so one round at most wraps it.
    const auto wrapped = [n](std::size_t j) { return j >= n ? j - n : j; };
    const auto behind = [&](std::int64_t shortSums) {
      return wrapped(i + n - walks.steps(shortSums));
    };
    const auto ahead = [&](std::int64_t shortSums) { return wrapped(i + walks.steps(shortSums)); };
    const ArcWalker::Reach back =
        walks.known(counts[0][2][lane])
            ? ArcWalker::Reach{behind(counts[0][0][lane]), behind(counts[0][1][lane]),
                               behind(counts[0][2][lane])}
            : walk.behindEach(i);
    const ArcWalker::Reach on =
        walks.known(counts[1][2][lane])
            ? ArcWalker::Reach{ahead(counts[1][0][lane]), ahead(counts[1][1][lane]),
                               ahead(counts[1][2][lane])}
            : walk.aheadEach(i);
    const Vec b1 = loop[back.mid], b3 = loop[back.far];
    const Vec a1 = loop[on.mid], a3 = loop[on.far];
    const Vec before = b1 - b3, after = a3 - a1;
    if (plainlyGentle(before, after)) continue;
    const double cosine = cosineBetween(before, after);
    if (cosine >= surelyGentle) continue;
    const Vec b0 = loop[back.near], a0 = loop[on.near];
    const Vec into = loop[i] - b0, out = a0 - loop[i];
    if (plainlyNarrow(into, out)) continue;
    const double narrowCosine = cosineBetween(into, out);
    if (narrowCosine >= surelyNarrow) continue;
    const double wide = std::acos(cosine);
    if (!(wide > wideLimit)) continue;
    const double narrow = std::acos(narrowCosine);
    if (narrow > 0.55 * wide) score[i] = narrow;
  }

  const std::size_t radius = maximumRadius(pointSpacing, n);
  for (std::size_t j = 0; j < n; ++j) {
    if (!(score[j] > 0)) continue;
    bool isMaximum = true;
    for (std::size_t k = 1; k <= radius && isMaximum; ++k) {
      for (const std::size_t t : {(j + n - k % n) % n, (j + k) % n}) {
        if (score[t] > score[j] || (score[t] == score[j] && t < j)) {
          isMaximum = false;
          break;
        }
      }
    }
    if (!isMaximum) continue;

    Corner c;
    c.index = j;
    c.before = walk.behind(j, 1.25);
    c.after = walk.ahead(j, 1.25);
    c.incoming = unit(loop[c.before] - loop[walk.behind(j, 3)]);
    c.outgoing = unit(loop[walk.ahead(j, 3)] - loop[c.after]);
    c.point = loop[j];
    // Where the straight runs on either side meet: the sharp corner the blur
    // rounded off, unless the runs are nearly parallel or meet far away.
    const double turn = cross(c.incoming, c.outgoing);
    if (std::abs(turn) > 1e-6) {
      const double s = cross(loop[c.after] - loop[c.before], c.outgoing) / turn;
      const Vec meet = loop[c.before] + c.incoming * s;
      if (distance(meet, loop[j]) < 2) c.point = meet;
    }
    corners.push_back(c);
  }
  return corners;
}

}  // namespace sketchloom
