/*
 * Adapts the engine's path callbacks one for one to QPainterPath calls, and builds a single
 * odd-even-filled painter path from a list of contours through Contour::makePath.
 */
#include "views/PainterPathSink.h"

namespace sketchloom {

void PainterPathSink::moveTo(Vec p) { path_.moveTo(p.x, p.y); }

void PainterPathSink::lineTo(Vec p) { path_.lineTo(p.x, p.y); }

void PainterPathSink::curveTo(Vec c1, Vec c2, Vec to) {
  path_.cubicTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
}

void PainterPathSink::close() { path_.closeSubpath(); }

QPainterPath painterPath(const std::vector<Contour>& contours) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  PainterPathSink sink(path);
  Contour::makePath(contours, sink);
  return path;
}

}  // namespace sketchloom
