#pragma once

// A framed artwork as one SwiftUI source file: a view that stacks one shape
// per layer, each filled even-odd in its colour, and one Shape type per layer
// that scales the outlines to the rectangle it is given, keeping the aspect
// ratio of the canvas.

#include <string>
#include <string_view>
#include <vector>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom::SVGWriter {

// The source for the safe base name `name`, which names the view's type (see
// swiftUITypeName) and stands in its doc comment. Reads `decimals`, `fill`
// and `customColor`; the view always scales to fit.
std::string swiftUI(const Artwork& artwork, const OutputOptions& options, std::string_view name);

// One shape type name per layer, never one of the reserved names, the view's
// own `typeName` or a name given before: "<T>Shape" for a single layer, else
// "<T>Layer<n>" or "<T><type name of the layer's name>", with 2, 3, ...
// appended to a name already taken.
std::vector<std::string> shapeNames(const std::vector<TracedLayer>& layers,
                                    std::string_view typeName);

}  // namespace sketchloom::SVGWriter
