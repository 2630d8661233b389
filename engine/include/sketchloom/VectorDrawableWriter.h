#pragma once

// A framed artwork as an Android VectorDrawable resource: a `vector` root
// whose size and viewport are the canvas, one `path` per layer with its
// ARGB colour, opacity, the even-odd fill type and SVG path data.

#include <string>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom::SVGWriter {

// Reads `decimals`, `optimizePaths`, `fill` and `customColor`. With fill
// currentColor the paths are white and the root tints them with the theme's
// control colour.
std::string vectorDrawable(const Artwork& artwork, const OutputOptions& options);

}  // namespace sketchloom::SVGWriter
