/*
 * Measures the traced contours and moves them onto a framed canvas. contentBounds takes the
 * smallest rectangle round every contour's points, with cubic curves measured at their turning
 * points instead of their control points. apply picks the rectangle to frame, either that content
 * rectangle or the whole image. It then works out a target rectangle, a scale and a canvas size
 * from the padding, square and size options. map finally moves every point from the content
 * rectangle to the target, so the bounds must be taken before the points are moved.
 */
#include "sketchloom/Framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sketchloom::Framing {

namespace {

// Appends the t strictly inside 0..1 where one axis of a cubic Bézier stops moving, by solving its
// derivative. Endpoints are left out because callers include them on their own. Each axis adds at
// most two roots.
void addRoots(double p0, double p1, double p2, double p3, CurveExtrema& extrema) {
  // The derivative over 3 is a·t² + b·t + c.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) extrema.t[extrema.count++] = t;
  };
  // With no t² term the derivative is linear, with its root at −c/b. If b is also near zero, the
  // derivative is constant and there is no turning point.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return;
  }
  const double d = b * b - 4 * a * c;
  // A negative discriminant means the axis never turns, so no t is kept.
  if (d < 0) return;
  const double root = std::sqrt(d);
  keep((-b + root) / (2 * a));
  keep((-b - root) / (2 * a));
}

double bezier(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Starting at ±infinity lets the first include set all four sides. While nothing has been
// included, maxX stays below minX.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void include(Vec p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
};

// Only from's corner is used. For example, p = (15, 20), from at (10, 10), scale 2 and to at (4,
// 4) give (14, 24).
Vec moved(Vec p, const Rect& from, const Rect& to, double scale) {
  return {(p.x - from.x) * scale + to.x, (p.y - from.y) * scale + to.y};
}

}  // namespace

// A t found on either axis is later evaluated on both coordinates, which yields the curve's
// extreme point there.
CurveExtrema curveExtrema(Vec p0, Vec p1, Vec p2, Vec p3) {
  CurveExtrema extrema;
  addRoots(p0.x, p1.x, p2.x, p3.x, extrema);
  addRoots(p0.y, p1.y, p2.y, p3.y, extrema);
  return extrema;
}

// Control points are never included, since a curve need not reach them. Only endpoints and turning
// points count.
std::optional<Rect> contentBounds(const std::vector<TracedLayer>& layers) {
  Bounds bounds;
  for (const TracedLayer& layer : layers) {
    for (const Contour& contour : layer.contours) {
      bounds.include(contour.start);
      Vec current = contour.start;
      for (const Segment& s : contour.segments) {
        if (s.isCurve()) {
          const CurveExtrema extrema = curveExtrema(current, s.c1, s.c2, s.to);
          for (int i = 0; i < extrema.count; ++i) {
            const double t = extrema.t[i];
            bounds.include({bezier(current.x, s.c1.x, s.c2.x, s.to.x, t),
                            bezier(current.y, s.c1.y, s.c2.y, s.to.y, t)});
          }
        }
        bounds.include(s.to);
        current = s.to;
      }
    }
  }
  // This also catches the case where no point was included at all (no layers or no contours),
  // because maxX is then still −infinity.
  if (!(bounds.maxX >= bounds.minX)) return std::nullopt;
  return Rect{bounds.minX, bounds.minY, bounds.maxX - bounds.minX, bounds.maxY - bounds.minY};
}

void map(std::vector<TracedLayer>& layers, const Rect& from, const Rect& to, double scale) {
  for (TracedLayer& layer : layers) {
    for (Contour& contour : layer.contours) {
      contour.start = moved(contour.start, from, to, scale);
      for (Segment& s : contour.segments) {
        // A straight segment's c1 and c2 are not moved.
        if (s.isCurve()) {
          s.c1 = moved(s.c1, from, to, scale);
          s.c2 = moved(s.c2, from, to, scale);
        }
        s.to = moved(s.to, from, to, scale);
      }
    }
  }
}

Artwork apply(TraceResult result, const FrameOptions& frame) {
  const double width = result.width;
  const double height = result.height;
  const Rect image{0, 0, width, height};

  Rect content = image;
  if (frame.trimToContent) {
    // Without any content, the frame falls back to the whole image.
    content = contentBounds(result.layers).value_or(image);
  } else if (frame.padding == 0 && !frame.square && !frame.size) {
    return Artwork{width, height, std::move(result.layers)};
  }

  const double padding = frame.padding;
  Rect target;
  double scale = 1;
  double canvasWidth, canvasHeight;
  if (!frame.size) {
    // Example: content (10, 10, 20, 40) with padding 5 gives (5, 5, 30, 50). Making it square
    // turns it into side 50 around the midpoint (20, 30), that is (−5, 5, 50, 50). The content
    // then lands at (15, 5) on a 50 × 50 canvas, with the scale left at 1.
    Rect framed{content.x - padding, content.y - padding, content.width + 2 * padding,
                content.height + 2 * padding};
    if (frame.square) {
      const double side = std::max(framed.width, framed.height);
      const double midX = framed.x + framed.width / 2;
      const double midY = framed.y + framed.height / 2;
      framed = Rect{midX - side / 2, midY - side / 2, side, side};
    }
    target = Rect{content.x - framed.x, content.y - framed.y, content.width, content.height};
    canvasWidth = framed.width;
    canvasHeight = framed.height;
  } else {
    // Example: size 100 and padding 10 leave inner 80. Content of 20 × 40 then gets scale 2,
    // becoming 40 × 80 centred at (30, 10).
    const double size = *frame.size;
    const double inner = size - 2 * padding;
    // An inner size below 1 still leaves the content one unit across, and an
    // empty content rectangle does not divide by zero.
    scale = std::max(1.0, inner) / std::max(1e-9, std::max(content.width, content.height));
    const double scaledWidth = content.width * scale;
    const double scaledHeight = content.height * scale;
    target = Rect{(size - scaledWidth) / 2, (size - scaledHeight) / 2, scaledWidth, scaledHeight};
    canvasWidth = size;
    canvasHeight = size;
  }

  map(result.layers, content, target, scale);
  return Artwork{canvasWidth, canvasHeight, std::move(result.layers)};
}

}  // namespace sketchloom::Framing
