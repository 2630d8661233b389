/*
 * Renders the artwork as the source of a React component whose function returns one svg element
 * with a path per layer. It uses the same id, fill and path-data helpers as the plain SVG writer,
 * but with camel-case attribute names and numbers written as JSX expressions.
 */
#include "sketchloom/ReactWriter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/PathData.h"
#include "sketchloom/SVGWriter.h"

namespace sketchloom::SVGWriter {

namespace {

constexpr std::string_view svgNamespace = "http://www.w3.org/2000/svg";

}  // namespace

std::string react(const Artwork& artwork, const OutputOptions& options, std::string_view name) {
  // Decimals are clamped to OutputOptions::decimalsRange before any number is written, so the
  // sizes, viewBox and path data share one precision.
  const int decimals = OutputOptions::decimalsRange.clamp(options.decimals);
  const std::string width = sideText(artwork.width, decimals);
  const std::string height = sideText(artwork.height, decimals);
  const std::vector<std::optional<std::string>> ids = elementIDs(artwork.layers);

  std::string out = "export default function " + typeName(name) + "(props) {\n";
  out += "  return (\n";
  out += "    <svg";
  appendAttribute(out, "xmlns", svgNamespace);
  appendAttribute(out, "viewBox", "0 0 " + width + " " + height);
  // JSX takes the numeric sizes as expressions, not as quoted text.
  if (!options.responsive) out += " width={" + width + "} height={" + height + "}";
  // The props spread comes after every fixed attribute, so a prop of the same name given by the
  // caller overrides it.
  out += " {...props}>\n";

  for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
    const TracedLayer& layer = artwork.layers[i];
    out += "      <path";
    if (ids[i]) appendAttribute(out, "id", *ids[i]);
    appendAttribute(out, "fill", options.fillValue(layer));
    if (layer.opacity < 1) out += " fillOpacity={" + format(layer.opacity, 3) + "}";
    appendAttribute(out, "fillRule", "evenodd");
    appendAttribute(out, "d",
                    options.optimizePaths ? relativePathData(layer.contours, decimals)
                                          : absolutePathData(layer.contours, decimals));
    out += " />\n";
  }
  out += "    </svg>\n";
  out += "  );\n";
  out += "}\n";
  return out;
}

}  // namespace sketchloom::SVGWriter
