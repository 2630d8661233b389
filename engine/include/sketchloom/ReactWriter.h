#pragma once

// A framed artwork as a JSX file that default-exports one function component
// returning an inline `svg` with one `path` per layer; the component's props
// are spread onto the `svg`, so users can size and style it.

#include <string>
#include <string_view>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom::SVGWriter {

// The component for the safe base name `name`, whose type name (reserved
// names kept) names the function. Reads `decimals`, `responsive`,
// `optimizePaths`, `fill` and `customColor`.
std::string react(const Artwork& artwork, const OutputOptions& options, std::string_view name);

}  // namespace sketchloom::SVGWriter
