/*
 * Checks the SwiftUI source that SVGWriter::swiftUI writes for an Artwork, and the Shape type
 * names that SVGWriter::shapeNames picks for its layers. The helpers build layers whose id is the
 * colour's hex text, plus a small two-layer artwork. lines() splits the output so that most tests
 * can compare single lines by index instead of the whole text. The golden tests pin the full
 * output. The rest cover naming, line breaks in the base name, decimals, empty input and the three
 * fill options.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/SwiftUIWriter.h"

using namespace sketchloom;

namespace {

// Builds a TracedLayer whose id is the colour's hex text. Opacity defaults to 1 and the name to
// none, so a test gives only what it checks.
TracedLayer layer(RGB color, std::vector<Contour> contours, double opacity = 1,
                  std::optional<std::string> name = std::nullopt) {
  return TracedLayer{color.hexString(), color, std::move(contours), opacity, std::move(name)};
}

TracedLayer named(const char* name) { return layer({0, 0, 0}, {}, 1, name); }
TracedLayer unnamed() { return layer({0, 0, 0}, {}); }

Artwork smallArtwork() {
  // A closed square of four lines, 16 units wide, drawn in the 32 by 24 viewbox.
  const Contour square{{4, 4},
                       {Segment::line({20, 4}), Segment::line({20, 20}), Segment::line({4, 20}),
                        Segment::line({4, 4})}};
  // The arc starts at negative y and ends at 12.345, 16.004. The golden text shows the default two
  // decimals as 12.35 and 16, with trailing zeros dropped.
  const Contour arc{
      {0.5, -0.25},
      {Segment::curve({8, 9.79}, {9.79, 8}, {12, 8}), Segment::line({12.345, 16.004})}};
  return Artwork{
      32, 24, {layer({26, 43, 60}, {square}), layer({255, 0, 0}, {arc}, 0.5, "Inner Ring")}};
}

// Splits the text at each line feed and keeps no final empty piece. For "a\nb\n" it gives "a" and
// "b", and start ends at 4, the text's size. Text after the last line feed would be lost, so the
// check below reports it.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends with a line feed";
  return out;
}

}  // namespace

// Colours print as components over 255 with three decimals: 26, 43 and 60 give 0.102, 0.169 and
// 0.235. Opacity 1 adds no modifier and 0.5 adds .opacity(0.5). Each Shape maps the 32 by 24
// viewbox onto the rect it is given.
TEST(SwiftUIWriterTest, GoldenText) {
  EXPECT_EQ(
      SVGWriter::swiftUI(smallArtwork(), OutputOptions{}, "logo"),
      "import SwiftUI\n"
      "\n"
      "/// logo, traced by Sketchloom. Scales to fit any frame; the view keeps its aspect ratio.\n"
      "struct Logo: View {\n"
      "    var body: some View {\n"
      "        ZStack {\n"
      "            LogoLayer1().fill(Color(.sRGB, red: 0.102, green: 0.169, blue: 0.235), "
      "style: FillStyle(eoFill: true))\n"
      "            LogoInnerRing().fill(Color(.sRGB, red: 1, green: 0, blue: 0), "
      "style: FillStyle(eoFill: true)).opacity(0.5)\n"
      "        }\n"
      "        .aspectRatio(32 / 24, contentMode: .fit)\n"
      "    }\n"
      "}\n"
      "\n"
      "struct LogoLayer1: Shape {\n"
      "    func path(in rect: CGRect) -> Path {\n"
      "        var path = Path()\n"
      "        path.move(to: CGPoint(x: 4, y: 4))\n"
      "        path.addLine(to: CGPoint(x: 20, y: 4))\n"
      "        path.addLine(to: CGPoint(x: 20, y: 20))\n"
      "        path.addLine(to: CGPoint(x: 4, y: 20))\n"
      "        path.addLine(to: CGPoint(x: 4, y: 4))\n"
      "        path.closeSubpath()\n"
      "        return path.applying(CGAffineTransform(translationX: rect.minX, y: rect.minY)\n"
      "            .scaledBy(x: rect.width / 32, y: rect.height / 24))\n"
      "    }\n"
      "}\n"
      "\n"
      "struct LogoInnerRing: Shape {\n"
      "    func path(in rect: CGRect) -> Path {\n"
      "        var path = Path()\n"
      "        path.move(to: CGPoint(x: 0.5, y: -0.25))\n"
      "        path.addCurve(to: CGPoint(x: 12, y: 8), control1: CGPoint(x: 8, y: 9.79), "
      "control2: CGPoint(x: 9.79, y: 8))\n"
      "        path.addLine(to: CGPoint(x: 12.35, y: 16))\n"
      "        path.closeSubpath()\n"
      "        return path.applying(CGAffineTransform(translationX: rect.minX, y: rect.minY)\n"
      "            .scaledBy(x: rect.width / 32, y: rect.height / 24))\n"
      "    }\n"
      "}\n");
}

// Unnamed layers take "Layer" and their 1-based position. A named layer takes its name in upper
// camel case. A lone layer is always "Shape", whatever its name. A repeated name gets "2", and
// when that is taken too (by "layer 2" becoming LogoLayer2) another "2" is appended, giving
// LogoLayer22. Names with no letters become "Icon". No layers gives no names.
TEST(SwiftUIWriterTest, ShapeNames) {
  struct Case {
    const char* typeName;
    std::vector<TracedLayer> layers;
    std::vector<std::string> names;
  } cases[] = {
      {"Logo",
       {unnamed(), named("Inner Ring"), unnamed()},
       {"LogoLayer1", "LogoInnerRing", "LogoLayer3"}},
      {"Logo", {named("Inner Ring")}, {"LogoShape"}},
      {"ViewIcon", {unnamed(), unnamed()}, {"ViewIconLayer1", "ViewIconLayer2"}},
      {"Logo", {named("dot"), named("dot")}, {"LogoDot", "LogoDot2"}},
      {"Logo",
       {named("layer 2"), unnamed(), unnamed()},
       {"LogoLayer2", "LogoLayer22", "LogoLayer3"}},
      {"Logo", {named("dot"), named("dot"), named("dot 2")}, {"LogoDot", "LogoDot2", "LogoDot22"}},
      {"Logo", {named("★"), named("")}, {"LogoIcon", "LogoIcon2"}},
      {"Logo", {}, {}},
  };
  // The streamed layer count tells which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(SVGWriter::shapeNames(c.layers, c.typeName), c.names) << c.layers.size();

  // The view's own name and the framework's names are never taken.
  const std::vector<TracedLayer> one{unnamed()};
  // With the view named "Path", the lone layer is still named PathShape, the view's name with
  // "Shape" appended.
  EXPECT_EQ(SVGWriter::shapeNames(one, "Path"), std::vector<std::string>{"PathShape"});
  EXPECT_EQ(SVGWriter::shapeNames({named("x"), named("x")}, "Icon"),
            (std::vector<std::string>{"IconX", "IconX2"}));
}

// The base "view" becomes ViewIcon, and the base "2024" becomes Icon2024, since a Swift type name
// can't begin with a digit. The doc comment still shows the base as given.
TEST(SwiftUIWriterTest, ViewTypeComesFromTheBaseName) {
  const Artwork artwork{24, 24, {unnamed(), unnamed()}};
  const auto view = lines(SVGWriter::swiftUI(artwork, OutputOptions{}, "view"));
  EXPECT_EQ(view[3], "struct ViewIcon: View {");
  EXPECT_EQ(view[6].substr(0, 28), "            ViewIconLayer1()");

  const auto digits = lines(SVGWriter::swiftUI(artwork, OutputOptions{}, "2024"));
  EXPECT_EQ(digits[2].substr(0, 30), "/// 2024, traced by Sketchloom");
  EXPECT_EQ(digits[3], "struct Icon2024: View {");
}

TEST(SwiftUIWriterTest, LineBreaksInTheBaseNameStayInsideTheComment) {
  const Artwork artwork{24, 24, {}};
  // Every kind of line break here (LF, CR, U+2028, U+2029, NEL, VT and FF) becomes a space in the
  // doc comment, so the comment stays one line. The type name keeps only the letters, giving AB.
  // Ten lines is the length of an empty artwork's output.
  for (const char* base : {"a\nb", "a\rb", "a\u2028b", "a\u2029b", "a\u0085b", "a\vb", "a\fb"}) {
    const auto text = lines(SVGWriter::swiftUI(artwork, OutputOptions{}, base));
    ASSERT_EQ(text.size(), 10u) << base;
    EXPECT_EQ(text[2],
              "/// a b, traced by Sketchloom. Scales to fit any frame; the view keeps its aspect "
              "ratio.");
    EXPECT_EQ(text[3], "struct AB: View {");
    EXPECT_EQ(text[2].find('\r'), std::string::npos);
  }
  // CR and LF are replaced one by one, so a CRLF pair leaves two spaces.
  const auto crlf = lines(SVGWriter::swiftUI(artwork, OutputOptions{}, "a\r\nb"));
  EXPECT_EQ(crlf[2].substr(0, 9), "/// a  b,");
  // Other text, tabs included, is kept as it is.
  const auto tab = lines(SVGWriter::swiftUI(artwork, OutputOptions{}, "my\ticon é"));
  // rfind with position 0 returning 0 is a starts-with test: the tab and the é pass through
  // unchanged.
  EXPECT_EQ(tab[2].rfind("/// my\ticon é, traced", 0), 0u);
}

TEST(SwiftUIWriterTest, EmptyArtworkGivesAnEmptyStack) {
  // A width of 0 and a height of 0.001 both print as 0.01. A size is never shown below one step of
  // the chosen precision, so the ratio never divides by zero.
  EXPECT_EQ(SVGWriter::swiftUI(Artwork{0, 0.001, {}}, OutputOptions{}, "Empty"),
            "import SwiftUI\n"
            "\n"
            "/// Empty, traced by Sketchloom. Scales to fit any frame; the view keeps its aspect "
            "ratio.\n"
            "struct Empty: View {\n"
            "    var body: some View {\n"
            "        ZStack {\n"
            "        }\n"
            "        .aspectRatio(0.01 / 0.01, contentMode: .fit)\n"
            "    }\n"
            "}\n");
}

// 19 lines: the 11-line view, a blank line and a 7-line Shape. With no contours there is no move
// or closeSubpath line between "var path" and "return".
TEST(SwiftUIWriterTest, LayerWithoutContoursHasAnEmptyPath) {
  const auto text = lines(SVGWriter::swiftUI(Artwork{24, 24, {unnamed()}}, OutputOptions{}, "x"));
  ASSERT_EQ(text.size(), 19u);
  EXPECT_EQ(text[12], "struct XShape: Shape {");
  EXPECT_EQ(text[14], "        var path = Path()");
  EXPECT_EQ(text[15],
            "        return path.applying(CGAffineTransform(translationX: rect.minX, "
            "y: rect.minY)");
}

// At 0 decimals a width of 0.2 prints as 1, one whole step. The values 10.5, 1.23456, 2.5 and
// 4.0004 print as 10, 1, 2 and 4.
TEST(SwiftUIWriterTest, DecimalsShapeEveryNumber) {
  const Artwork artwork{
      0.2,
      10.5,
      {layer({0, 0, 0}, {Contour{{1.23456, 2.5}, {Segment::line({3, 4.0004})}}}, 1.0 / 3)}};
  OutputOptions zero;
  zero.decimals = 0;
  const auto whole = lines(SVGWriter::swiftUI(artwork, zero, "x"));
  EXPECT_EQ(whole[8], "        .aspectRatio(1 / 10, contentMode: .fit)");
  EXPECT_EQ(whole[15], "        path.move(to: CGPoint(x: 1, y: 2))");
  EXPECT_EQ(whole[16], "        path.addLine(to: CGPoint(x: 3, y: 4))");
  // Opacities and colours always take 3 decimals.
  EXPECT_EQ(whole[6],
            "            XShape().fill(Color(.sRGB, red: 0, green: 0, blue: 0), "
            "style: FillStyle(eoFill: true)).opacity(0.333)");

  OutputOptions three;
  three.decimals = 3;
  // At three decimals, 1.23456 becomes 1.235 and 4.0004 becomes 4 once trailing zeros are dropped.
  const auto fine = lines(SVGWriter::swiftUI(artwork, three, "x"));
  EXPECT_EQ(fine[8], "        .aspectRatio(0.2 / 10.5, contentMode: .fit)");
  EXPECT_EQ(fine[15], "        path.move(to: CGPoint(x: 1.235, y: 2.5))");
  EXPECT_EQ(fine[16], "        path.addLine(to: CGPoint(x: 3, y: 4))");
}

// currentColor fills every layer with .foreground and keeps each opacity modifier. custom fills
// every layer with the one given colour.
TEST(SwiftUIWriterTest, FillExpressions) {
  const Artwork artwork{24, 24, {layer({26, 43, 60}, {}), layer({1, 2, 3}, {}, 0.25)}};
  OutputOptions current;
  current.fill = FillOption::currentColor;
  const auto foreground = lines(SVGWriter::swiftUI(artwork, current, "x"));
  EXPECT_EQ(foreground[6],
            "            XLayer1().fill(.foreground, style: FillStyle(eoFill: true))");
  EXPECT_EQ(
      foreground[7],
      "            XLayer2().fill(.foreground, style: FillStyle(eoFill: true)).opacity(0.25)");

  OutputOptions custom;
  custom.fill = FillOption::custom;
  custom.customColor = {255, 0, 0};
  const auto red = lines(SVGWriter::swiftUI(artwork, custom, "x"));
  EXPECT_EQ(red[6],
            "            XLayer1().fill(Color(.sRGB, red: 1, green: 0, blue: 0), "
            "style: FillStyle(eoFill: true))");
  // Components are not limited to 0...1.
  custom.customColor = {300, -5, 127.5};
  const auto wide = lines(SVGWriter::swiftUI(artwork, custom, "x"));
  EXPECT_EQ(wide[6],
            "            XLayer1().fill(Color(.sRGB, red: 1.176, green: -0.02, "
            "blue: 0.5), style: FillStyle(eoFill: true))");
}
