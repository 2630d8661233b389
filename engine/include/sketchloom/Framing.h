#pragma once

// Puts a trace result on the canvas the frame options ask for: cropped to the
// exact extent of its outlines, padded, made square or scaled into a fixed
// square size. Every writer draws the artwork it returns.

#include <optional>
#include <vector>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

// Origin, width and height, in the units of the points it bounds.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

namespace Framing {

// The result on its framed canvas. Default options give the unframed artwork.
Artwork apply(TraceResult result, const FrameOptions& frame);

// The extent of the filled outlines of all layers: curve extrema count, control
// points do not. Absent when no layer has a contour.
std::optional<Rect> contentBounds(const std::vector<TracedLayer>& layers);

// The curve parameters strictly between 0 and 1 where one cubic segment
// reaches an extremum in x (listed first) or in y.
struct CurveExtrema {
  double t[4];
  int count = 0;
};
CurveExtrema curveExtrema(Vec p0, Vec p1, Vec p2, Vec p3);

// Moves every point so that `from`'s origin lands on `to`'s, scaled by `scale`.
void map(std::vector<TracedLayer>& layers, const Rect& from, const Rect& to, double scale);

}  // namespace Framing
}  // namespace sketchloom
