#pragma once

#include "sketchloom/Geometry.h"

typedef struct _cairo cairo_t;

namespace sketchloom {

// Feeds a path into a Cairo context's current path.
class CairoPathSink final : public PathSink {
 public:
  explicit CairoPathSink(cairo_t* cr) : cr_(cr) {}
  void moveTo(Vec p) override;
  void lineTo(Vec p) override;
  void curveTo(Vec c1, Vec c2, Vec to) override;
  void close() override;

 private:
  cairo_t* cr_;
};

}  // namespace sketchloom
