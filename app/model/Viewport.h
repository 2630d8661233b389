#pragma once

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

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace sketchloom
