/*
 * Checks the image set that is written for an asset catalog. imageSetContents builds the
 * Contents.json text, and imageSetWrapper puts it in a folder beside the PDF from SVGWriter::pdf.
 * Exact text is compared where the layout matters, and nlohmann::json parsing is used where only
 * the values matter, such as escaped file names and the rendering intent that the fill option
 * picks.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sketchloom/ImageSetWriter.h"
#include "sketchloom/PDFWriter.h"

using namespace sketchloom;

namespace {

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One layer whose id is its colour's hex text, holding a closed 16-by-16 square drawn in four
// lines inside a 24-by-24 canvas.
Artwork smallArtwork() {
  const RGB color{26, 43, 60};
  return Artwork{24,
                 24,
                 {TracedLayer{color.hexString(),
                              color,
                              {Contour{{4, 4},
                                       {Segment::line({20, 4}), Segment::line({20, 20}),
                                        Segment::line({4, 20}), Segment::line({4, 4})}}},
                              1,
                              std::nullopt}}};
}

}  // namespace

// Two-space indents and " : " separators, with a closing newline. The boolean only switches the
// rendering intent, from "original" to "template".
TEST(ImageSetWriterTest, ContentsJsonLineByLine) {
  EXPECT_EQ(text(imageSetContents("Logo.pdf", false)),
            "{\n"
            "  \"images\" : [\n"
            "    {\n"
            "      \"filename\" : \"Logo.pdf\",\n"
            "      \"idiom\" : \"universal\"\n"
            "    }\n"
            "  ],\n"
            "  \"info\" : {\n"
            "    \"author\" : \"xcode\",\n"
            "    \"version\" : 1\n"
            "  },\n"
            "  \"properties\" : {\n"
            "    \"preserves-vector-representation\" : true,\n"
            "    \"template-rendering-intent\" : \"original\"\n"
            "  }\n"
            "}\n");
  const std::string templated = text(imageSetContents("Logo.pdf", true));
  EXPECT_NE(templated.find("    \"template-rendering-intent\" : \"template\"\n  }\n}\n"),
            std::string::npos);
}

TEST(ImageSetWriterTest, FileNamesAreEscapedAsJSONStrings) {
  struct Case {
    std::string name, line;
  } cases[] = {
      {"say \"hi\".pdf", R"("filename" : "say \"hi\".pdf",)"},
      {"back\\slash.pdf", R"("filename" : "back\\slash.pdf",)"},
      {"a/b.pdf", R"("filename" : "a\/b.pdf",)"},
      {"tab\tnl\n\x01.pdf", R"("filename" : "tab\tnl\n\u0001.pdf",)"},
      {"été 徽标.pdf", "\"filename\" : \"été 徽标.pdf\","},
      // Text that is not UTF-8 cannot be encoded: the fallback name stands in.
      {"bad\xff.pdf", R"("filename" : "image.pdf",)"},
  };
  for (const Case& c : cases) {
    const std::string json = text(imageSetContents(c.name, false));
    // The filename line sits at a six-space indent inside the first images entry, and the streamed
    // json shows on failure.
    EXPECT_NE(json.find("      " + c.line + "\n"), std::string::npos) << json;
    const auto parsed = nlohmann::json::parse(json);
    // The parsed name is compared only where the name was kept, since the fallback cases would not
    // round-trip.
    if (c.line.find("image.pdf") == std::string::npos) {
      EXPECT_EQ(parsed["images"][0]["filename"], c.name);
    }
  }
}

// For every fill option, the folder is the base name plus .imageset with exactly two children. The
// PDF bytes equal SVGWriter::pdf for the same options, and only currentColor fill asks for
// template rendering.
TEST(ImageSetWriterTest, FolderHoldsThePDFAndItsContents) {
  const Artwork artwork = smallArtwork();
  for (FillOption fill : allFillOptions) {
    OutputOptions options;
    options.fill = fill;
    const FileWrapper folder = imageSetWrapper(artwork, options, "Logo");
    ASSERT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.preferredFilename, "Logo.imageset");
    ASSERT_EQ(folder.children.size(), 2u);

    const FileWrapper* pdf = folder.child("Logo.pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(pdf->isRegularFile());
    EXPECT_EQ(pdf->contents, SVGWriter::pdf(artwork, options));

    const FileWrapper* contents = folder.child("Contents.json");
    ASSERT_NE(contents, nullptr);
    const auto json = nlohmann::json::parse(text(contents->contents));
    EXPECT_EQ(json["images"][0]["filename"], "Logo.pdf");
    EXPECT_EQ(json["properties"]["template-rendering-intent"],
              fill == FillOption::currentColor ? "template" : "original");
  }
}

// Quotes in the base name stay literal in the folder and file names; only the JSON text escapes
// them, so the parsed filename reads back as given.
TEST(ImageSetWriterTest, QuotedBaseNameKeepsContentsValid) {
  const FileWrapper folder =
      imageSetWrapper(Artwork{24, 24, {}}, OutputOptions{}, "my \"best\" logo");
  EXPECT_EQ(folder.preferredFilename, "my \"best\" logo.imageset");
  const FileWrapper* contents = folder.child("Contents.json");
  ASSERT_NE(contents, nullptr);
  const auto json = nlohmann::json::parse(text(contents->contents));
  EXPECT_EQ(json["images"][0]["filename"], "my \"best\" logo.pdf");
  EXPECT_NE(folder.child("my \"best\" logo.pdf"), nullptr);
}
