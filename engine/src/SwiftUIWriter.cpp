/*
 * Generates Swift source for a SwiftUI view that redraws the traced artwork. The view is a ZStack
 * that fills one generated Shape struct per layer, and each struct's path is scaled from artwork
 * units to whatever frame it is given. shapeNames is called first so that the body's references
 * and the structs appended after the view use the same unique names. commentText keeps the image
 * name from breaking out of the `///` doc comment above the view.
 */
#include "sketchloom/SwiftUIWriter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/PathData.h"

namespace sketchloom::SVGWriter {

namespace {

// Uses ICU's line-break property, so VT, FF, U+2028, U+2029, CR, LF and NEL all count, not just
// '\n'.
bool isLineOrParagraphSeparator(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_MANDATORY_BREAK:  // VT, FF, U+2028, U+2029
    case U_LB_CARRIAGE_RETURN:
    case U_LB_LINE_FEED:
    case U_LB_NEXT_LINE:  // NEL
      return true;
    default:
      return false;
  }
}

// The base name as it may stand in a `///` comment: a line or paragraph
// separator would end the comment and leave the rest of the name as code, so
// each becomes a space. Ill-formed UTF-8 becomes U+FFFD.
std::string commentText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // U8_NEXT moves i past one code point and sets c negative for an ill-formed sequence; `start`
  // keeps the first byte so a well-formed character is copied as its original bytes. Example:
  // "A\nB" becomes "A B".
  const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
  const int32_t length = int32_t(name.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0)
      out += "\uFFFD";
    else if (isLineOrParagraphSeparator(c))
      out += ' ';
    else
      out.append(name.substr(std::size_t(start), std::size_t(i - start)));
  }
  return out;
}

std::string point(Vec p, int decimals) {
  return "CGPoint(x: " + format(p.x, decimals) + ", y: " + format(p.y, decimals) + ")";
}

// With currentColor the shape takes the view's foreground style; otherwise each component is
// divided by 255 for the sRGB initializer and written with 3 decimals.
std::string colorLiteral(const TracedLayer& layer, const OutputOptions& options) {
  if (options.fill == FillOption::currentColor) return ".foreground";
  const RGB c = options.effectiveColor(layer);
  return "Color(.sRGB, red: " + format(c.r / 255, 3) + ", green: " + format(c.g / 255, 3) +
         ", blue: " + format(c.b / 255, 3) + ")";
}

// Each contour starts with a move, adds a line or cubic curve per segment, and is closed. The
// points stay in artwork units, and the returned path is scaled by rect size over artwork size,
// then moved to the rect's origin. Example: width "100", rect 200 wide at minX 10 puts x 50 at
// 110.
void appendShape(std::string& out, const std::string& shapeName, const TracedLayer& layer,
                 int decimals, const std::string& width, const std::string& height) {
  out += "\nstruct " + shapeName + ": Shape {\n";
  out += "    func path(in rect: CGRect) -> Path {\n";
  out += "        var path = Path()\n";
  for (const Contour& contour : layer.contours) {
    out += "        path.move(to: " + point(contour.start, decimals) + ")\n";
    for (const Segment& s : contour.segments) {
      if (s.isCurve())
        out += "        path.addCurve(to: " + point(s.to, decimals) +
               ", control1: " + point(s.c1, decimals) + ", control2: " + point(s.c2, decimals) +
               ")\n";
      else
        out += "        path.addLine(to: " + point(s.to, decimals) + ")\n";
    }
    // Closing every contour lets the even-odd fill in the view cut nested contours out as holes.
    out += "        path.closeSubpath()\n";
  }
  out += "        return path.applying(CGAffineTransform(translationX: rect.minX, y: rect.minY)\n";
  out += "            .scaledBy(x: rect.width / " + width + ", y: rect.height / " + height + "))\n";
  out += "    }\n";
  out += "}\n";
}

}  // namespace

// Seeded with the reserved names and the view's own name, so no shape can shadow either. A lone
// layer gets "<type>Shape", a named layer gets its converted name, and others get "Layer" plus a
// 1-based index. A clash gets a counter starting at 2: a third layer converting to the same text
// as two earlier ones ends in "3".
std::vector<std::string> shapeNames(const std::vector<TracedLayer>& layers,
                                    std::string_view typeName) {
  std::set<std::string, std::less<>> used(reservedTypeNames.begin(), reservedTypeNames.end());
  used.emplace(typeName);
  std::vector<std::string> names;
  names.reserve(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    std::string candidate(typeName);
    if (layers.size() == 1)
      candidate += "Shape";
    else if (layers[i].name)
      candidate += sketchloom::typeName(*layers[i].name);
    else
      candidate += "Layer" + std::to_string(i + 1);
    std::string name = candidate;
    for (int k = 2; used.contains(name); ++k) name = candidate + std::to_string(k);
    used.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// Decimals are clamped once, and the same width and height text is used in both the aspect ratio
// and every shape's scaling.
std::string swiftUI(const Artwork& artwork, const OutputOptions& options, std::string_view name) {
  const int decimals = OutputOptions::decimalsRange.clamp(options.decimals);
  const std::string type = swiftUITypeName(name);
  const std::string width = sideText(artwork.width, decimals);
  const std::string height = sideText(artwork.height, decimals);
  const std::vector<std::string> shapes = shapeNames(artwork.layers, type);

  std::string out;
  out += "import SwiftUI\n";
  out += "\n";
  out += "/// " + commentText(name) +
         ", traced by Sketchloom. Scales to fit any frame; the view keeps its aspect ratio.\n";
  out += "struct " + type + ": View {\n";
  out += "    var body: some View {\n";
  out += "        ZStack {\n";
  for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
    const TracedLayer& layer = artwork.layers[i];
    out += "            " + shapes[i] + "().fill(" + colorLiteral(layer, options) +
           ", style: FillStyle(eoFill: true))";
    // The opacity modifier is written only when the layer is not fully opaque.
    if (layer.opacity < 1) out += ".opacity(" + format(layer.opacity, 3) + ")";
    out += "\n";
  }
  out += "        }\n";
  out += "        .aspectRatio(" + width + " / " + height + ", contentMode: .fit)\n";
  out += "    }\n";
  out += "}\n";
  // The shape structs come after the view, in layer order, matching the names in shapes.
  for (std::size_t i = 0; i < artwork.layers.size(); ++i)
    appendShape(out, shapes[i], artwork.layers[i], decimals, width, height);
  return out;
}

}  // namespace sketchloom::SVGWriter
