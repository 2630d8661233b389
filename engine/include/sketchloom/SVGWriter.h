#pragma once

// The SVG document of a framed artwork: one even-odd filled path per layer.
// The same text is the SVG export, the window's code view and, on one line and
// percent-encoded, the data URI. Number text and path data: PathData.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"
#include "sketchloom/PathData.h"

namespace sketchloom::SVGWriter {

// The document: UTF-8, single line feeds, two-space indentation, no XML
// declaration, ending with a line feed.
std::string svg(const Artwork& artwork, const OutputOptions& options);

// "data:image/svg+xml," and the document on one line, double quotes turned
// into single ones, percent-encoded.
std::string dataURI(const Artwork& artwork, const OutputOptions& options);

// The element id of each named layer, unique within the document ("Logo",
// "Logo-2", ...); absent for an unnamed layer. The VectorDrawable and React
// writers name their elements with the same ids.
std::vector<std::optional<std::string>> elementIDs(const std::vector<TracedLayer>& layers);

// One layer name made safe as an XML id: Unicode letters, marks and digits,
// "-", "_" and "." stay, runs of anything else become one "-"; "layer" when
// nothing is left; "_" in front unless it starts with a letter, mark or "_".
std::string elementID(std::string_view name);

// Appends ` name="value"`: the attribute form the SVG and React writers share.
void appendAttribute(std::string& out, std::string_view name, std::string_view value);

}  // namespace sketchloom::SVGWriter
