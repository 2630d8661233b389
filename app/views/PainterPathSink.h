#pragma once

// The engine's outlines as Qt painter paths.

#include <vector>

#include <QPainterPath>

#include "sketchloom/Geometry.h"

namespace sketchloom {

// Appends what it receives to a painter path; coordinates unchanged.
class PainterPathSink final : public PathSink {
 public:
  explicit PainterPathSink(QPainterPath& path) : path_(path) {}
  void moveTo(Vec p) override;
  void lineTo(Vec p) override;
  void curveTo(Vec c1, Vec c2, Vec to) override;
  void close() override;

 private:
  QPainterPath& path_;
};

// One path of all the contours, each closed, filled even-odd.
QPainterPath painterPath(const std::vector<Contour>& contours);

}  // namespace sketchloom
