#pragma once

// A small hand-built artwork the text writers' golden texts are pinned on: an
// opaque square and a half-transparent named triangle.

#include <optional>
#include <string>
#include <vector>

#include "sketchloom/Geometry.h"

namespace sketchloom::testing {

inline TracedLayer layer(RGB color, std::vector<Contour> contours, double opacity = 1,
                         std::optional<std::string> name = std::nullopt) {
  return TracedLayer{color.hexString(), color, std::move(contours), opacity, std::move(name)};
}

inline Artwork smallArtwork() {
  const Contour square{{4, 4},
                       {Segment::line({20, 4}), Segment::line({20, 20}), Segment::line({4, 20}),
                        Segment::line({4, 4})}};
  const Contour corner{{2, 2},
                       {Segment::line({6, 2}), Segment::line({6, 5}), Segment::line({2, 2})}};
  return Artwork{
      24, 24, {layer({26, 43, 60}, {square}), layer({255, 0, 0}, {corner}, 0.5, "Inner Ring")}};
}

}  // namespace sketchloom::testing
