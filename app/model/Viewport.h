#pragma once

#include <algorithm>

// The zoom and pan shared by every preview pane. The model only stores it;
// the panes and zoom controls compute with it.

namespace sketchloom {

struct Viewport {
  // Displacement of the image's centre from the pane's centre, in points,
  // x to the right, y downwards.
  struct Offset {
    double width = 0;
    double height = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
  };

  double zoom = 1;  // 1 shows the whole image fitted into the pane
  Offset offset;

  // The whole image fitted: zoom 1, no offset.
  static constexpr Viewport fit() { return Viewport{}; }

  static constexpr double minZoom = 1;
  static constexpr double maxZoom = 64;

  // Zoomed about the pane's centre by `factor`, within 1...64; the offset
  // scales with the zoom so the same image point stays centred, and vanishes
  // at zoom 1.
  constexpr Viewport zoomedBy(double factor) const {
    Viewport next;
    next.zoom = std::min(std::max(zoom * factor, minZoom), maxZoom);
    if (next.zoom != 1) {
      next.offset = {offset.width * next.zoom / zoom, offset.height * next.zoom / zoom};
    }
    return next;
  }

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace sketchloom
