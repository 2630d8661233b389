/*
 * Checks the Android vector drawable XML that SVGWriter::vectorDrawable writes from the shared
 * fixtures' artwork and layers. Two golden texts pin the default output and the currentColor
 * output. Shorter checks cover how a custom colour is converted, how names and sizes are written,
 * and an empty artwork. Each test builds its own OutputOptions, so no state carries over between
 * them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WriterFixtures.h"
#include "sketchloom/VectorDrawableWriter.h"

using namespace sketchloom;
using namespace sketchloom::testing;

// By default path data is optimised into relative, shortened commands such as "h16" and "z".
// Colours are written #AARRGGBB with full alpha. The space in "Inner Ring" becomes a hyphen, and
// fillAlpha appears only for an opacity below 1.
TEST(VectorDrawableWriterTest, GoldenText) {
  EXPECT_EQ(SVGWriter::vectorDrawable(smallArtwork(), OutputOptions{}),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
            "    android:width=\"24dp\"\n"
            "    android:height=\"24dp\"\n"
            "    android:viewportWidth=\"24\"\n"
            "    android:viewportHeight=\"24\">\n"
            "    <path\n"
            "        android:fillColor=\"#FF1A2B3C\"\n"
            "        android:fillType=\"evenOdd\"\n"
            "        android:pathData=\"m4 4h16v16h-16z\"/>\n"
            "    <path\n"
            "        android:name=\"Inner-Ring\"\n"
            "        android:fillColor=\"#FFFF0000\"\n"
            "        android:fillAlpha=\"0.5\"\n"
            "        android:fillType=\"evenOdd\"\n"
            "        android:pathData=\"m2 2h4v3z\"/>\n"
            "</vector>\n");
}

// currentColor paints every path white and adds a tint on the root element, so the theme colour
// takes the place of white. With optimizePaths off, paths keep absolute M and L commands and the
// explicit closing line.
TEST(VectorDrawableWriterTest, CurrentColorTintsWhitePaths) {
  OutputOptions options;
  options.fill = FillOption::currentColor;
  options.optimizePaths = false;
  EXPECT_EQ(SVGWriter::vectorDrawable(smallArtwork(), options),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
            "    android:width=\"24dp\"\n"
            "    android:height=\"24dp\"\n"
            "    android:viewportWidth=\"24\"\n"
            "    android:viewportHeight=\"24\"\n"
            "    android:tint=\"?attr/colorControlNormal\">\n"
            "    <path\n"
            "        android:fillColor=\"#FFFFFFFF\"\n"
            "        android:fillType=\"evenOdd\"\n"
            "        android:pathData=\"M4 4L20 4L20 20L4 20L4 4Z\"/>\n"
            "    <path\n"
            "        android:name=\"Inner-Ring\"\n"
            "        android:fillColor=\"#FFFFFFFF\"\n"
            "        android:fillAlpha=\"0.5\"\n"
            "        android:fillType=\"evenOdd\"\n"
            "        android:pathData=\"M2 2L6 2L6 5L2 2Z\"/>\n"
            "</vector>\n");
}

TEST(VectorDrawableWriterTest, CustomColourIsRoundedAndLimited) {
  OutputOptions options;
  options.fill = FillOption::custom;
  options.customColor = {300, -5, 127.5};
  const std::string text = SVGWriter::vectorDrawable(smallArtwork(), options);
  EXPECT_NE(text.find("        android:fillColor=\"#FFFF0080\"\n        android:fillType"),
            std::string::npos);
  EXPECT_EQ(text.find("#FF1A2B3C"), std::string::npos);
}

// At 0 decimals a width of 0 prints as 1 and 10.5 prints as 10. A repeated name gets "-2", and the
// unnamed third layer gets no name attribute, so no "Logo-3" appears. Layers without contours keep
// an element with empty pathData.
TEST(VectorDrawableWriterTest, NamesSizesAndEmptyArtwork) {
  const Artwork artwork{
      0,
      10.5,
      {layer({0, 0, 0}, {}, 1, "Logo"), layer({0, 0, 0}, {}, 1, "Logo"), layer({0, 0, 0}, {})}};
  OutputOptions options;
  options.decimals = 0;
  const std::string text = SVGWriter::vectorDrawable(artwork, options);
  EXPECT_NE(text.find("    android:width=\"1dp\"\n    android:height=\"10dp\"\n"
                      "    android:viewportWidth=\"1\"\n    android:viewportHeight=\"10\">\n"),
            std::string::npos);
  EXPECT_NE(text.find("android:name=\"Logo\"\n"), std::string::npos);
  EXPECT_NE(text.find("android:name=\"Logo-2\"\n"), std::string::npos);
  EXPECT_EQ(text.find("android:name=\"Logo-3\""), std::string::npos);
  EXPECT_NE(text.find("android:pathData=\"\"/>\n</vector>\n"), std::string::npos);

  // A zero-size artwork gets sizes of 0.01, and with no layers no path element is written.
  EXPECT_EQ(SVGWriter::vectorDrawable(Artwork{0, 0, {}}, OutputOptions{}),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
            "    android:width=\"0.01dp\"\n"
            "    android:height=\"0.01dp\"\n"
            "    android:viewportWidth=\"0.01\"\n"
            "    android:viewportHeight=\"0.01\">\n"
            "</vector>\n");
}
