/*
 * Writes an Android VectorDrawable XML document for the artwork. The root vector gets the
 * artwork's size both as its dp size and as its viewport, so one path unit is one dp. Each layer
 * becomes one path element with an optional name from elementIDs, an opaque fill colour, an alpha
 * only when needed, even-odd filling and path data. With currentColor every fill is white and the
 * root carries a tint attribute instead.
 */
#include "sketchloom/VectorDrawableWriter.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "sketchloom/PathData.h"
#include "sketchloom/SVGWriter.h"

namespace sketchloom::SVGWriter {

namespace {

constexpr std::string_view androidNamespace = "http://schemas.android.com/apk/res/android";

// Every attribute stands on a line of its own; the caller ends the line.
void attributeLine(std::string& out, std::string_view indent, std::string_view name,
                   std::string_view value) {
  // The newline comes before the attribute, so the caller writes the closing ">" or "/>" directly
  // after the last one.
  out += '\n';
  out += indent;
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

// "#AARRGGBB": opaque, the tint recolours white for currentColor.
std::string fillColor(const TracedLayer& layer, const OutputOptions& options) {
  // An opaque white fill that the root's tint multiplies into the theme colour.
  if (options.fill == FillOption::currentColor) return "#FFFFFFFF";
  // Drops the first character of hexString and uppercases the rest; if it gives "#a1b2c3", the
  // result is "#FFA1B2C3".
  std::string hex = options.effectiveColor(layer).hexString().substr(1);
  std::transform(hex.begin(), hex.end(), hex.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return "#FF" + hex;
}

}  // namespace

std::string vectorDrawable(const Artwork& artwork, const OutputOptions& options) {
  const int decimals = OutputOptions::decimalsRange.clamp(options.decimals);
  const std::string width = sideText(artwork.width, decimals);
  const std::string height = sideText(artwork.height, decimals);
  const std::vector<std::optional<std::string>> ids = elementIDs(artwork.layers);

  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<vector xmlns:android=\"";
  out += androidNamespace;
  out += '"';
  attributeLine(out, "    ", "android:width", width + "dp");
  attributeLine(out, "    ", "android:height", height + "dp");
  attributeLine(out, "    ", "android:viewportWidth", width);
  attributeLine(out, "    ", "android:viewportHeight", height);
  if (options.fill == FillOption::currentColor)
    attributeLine(out, "    ", "android:tint", "?attr/colorControlNormal");
  out += ">\n";

  for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
    const TracedLayer& layer = artwork.layers[i];
    out += "    <path";
    // Layers that elementIDs gives no id to get no name attribute.
    if (ids[i]) attributeLine(out, "        ", "android:name", *ids[i]);
    attributeLine(out, "        ", "android:fillColor", fillColor(layer, options));
    // fillAlpha is written only below full opacity.
    if (layer.opacity < 1)
      attributeLine(out, "        ", "android:fillAlpha", format(layer.opacity, 3));
    attributeLine(out, "        ", "android:fillType", "evenOdd");
    // optimizePaths chooses the relative path data; otherwise every coordinate is absolute.
    attributeLine(out, "        ", "android:pathData",
                  options.optimizePaths ? relativePathData(layer.contours, decimals)
                                        : absolutePathData(layer.contours, decimals));
    out += "/>\n";
  }
  out += "</vector>\n";
  return out;
}

}  // namespace sketchloom::SVGWriter
