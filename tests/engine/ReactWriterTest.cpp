/*
 * Checks SVGWriter::react against whole expected strings: a default-exported function wrapping an
 * svg element, with React attribute names such as fillRule and fillOpacity and numeric props in
 * braces. Each case compares the output exactly, so any change to spacing, attribute order or
 * number formatting must update these strings.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WriterFixtures.h"
#include "sketchloom/ReactWriter.h"

using namespace sketchloom;
using namespace sketchloom::testing;

TEST(ReactWriterTest, GoldenText) {
  EXPECT_EQ(SVGWriter::react(smallArtwork(), OutputOptions{}, "logo"),
            "export default function Logo(props) {\n"
            "  return (\n"
            "    <svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width={24} "
            "height={24} {...props}>\n"
            "      <path fill=\"#1a2b3c\" fillRule=\"evenodd\" d=\"m4 4h16v16h-16z\" />\n"
            "      <path id=\"Inner-Ring\" fill=\"#ff0000\" fillOpacity={0.5} fillRule=\"evenodd\" "
            "d=\"m2 2h4v3z\" />\n"
            "    </svg>\n"
            "  );\n"
            "}\n");
}

// Responsive output drops the width and height props. currentColor replaces every fill while
// fillOpacity stays. Without path optimisation the d data uses absolute M and L commands.
TEST(ReactWriterTest, ResponsiveCurrentColorAbsolutePaths) {
  OutputOptions options;
  options.responsive = true;
  options.fill = FillOption::currentColor;
  options.optimizePaths = false;
  EXPECT_EQ(
      SVGWriter::react(smallArtwork(), options, "logo"),
      "export default function Logo(props) {\n"
      "  return (\n"
      "    <svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" {...props}>\n"
      "      <path fill=\"currentColor\" fillRule=\"evenodd\" d=\"M4 4L20 4L20 20L4 20L4 4Z\" "
      "/>\n"
      "      <path id=\"Inner-Ring\" fill=\"currentColor\" fillOpacity={0.5} "
      "fillRule=\"evenodd\" d=\"M2 2L6 2L6 5L2 2Z\" />\n"
      "    </svg>\n"
      "  );\n"
      "}\n");
}

// Hyphenated parts are joined and capitalised, and a leading digit gets an Icon prefix. A name
// such as view is only capitalised. A name made only of non-ASCII letters becomes Icon.
TEST(ReactWriterTest, ComponentNamesKeepReservedNames) {
  struct Case {
    const char *base, *firstLine;
  } cases[] = {
      {"my-icon", "export default function MyIcon(props) {"},
      {"3d", "export default function Icon3d(props) {"},
      {"view", "export default function View(props) {"},
      {"徽标", "export default function Icon(props) {"},
  };
  for (const Case& c : cases) {
    const std::string text = SVGWriter::react(Artwork{24, 24, {}}, OutputOptions{}, c.base);
    // Only the first line, up to the first newline, is compared.
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
  }
}

// A zero-width artwork still yields an svg element with no paths: the width is written as 0.01 and
// a height of 12.345 as 12.35.
TEST(ReactWriterTest, EmptyArtworkReturnsAnEmptySvg) {
  EXPECT_EQ(SVGWriter::react(Artwork{0, 12.345, {}}, OutputOptions{}, "Image"),
            "export default function Image(props) {\n"
            "  return (\n"
            "    <svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0.01 12.35\" "
            "width={0.01} height={12.35} {...props}>\n"
            "    </svg>\n"
            "  );\n"
            "}\n");
}
