/*
 * Tests of ExportFormat and the writers behind it. They check each format's names, extension,
 * content type and directory flag against a table, exact parsing of raw values, and hashing. Base
 * names are sanitized and turned into type and file names, with reserved names getting a suffix.
 * The data and file wrappers are checked to dispatch to the matching writer, to depend on the base
 * name only for source-code formats, and to stay valid for artwork without layers.
 */
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/ImageSetWriter.h"
#include "sketchloom/PDFWriter.h"
#include "sketchloom/ReactWriter.h"
#include "sketchloom/SVGWriter.h"
#include "sketchloom/SwiftUIWriter.h"
#include "sketchloom/VectorDrawableWriter.h"

using namespace sketchloom;

namespace {

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One closed contour (a curve and then a line back to the start) at full opacity, and one open
// contour of two lines at opacity 0.4 carrying the string "Dot".
Artwork twoLayers() {
  const RGB blue{20, 40, 200};
  const RGB red{255, 0, 0};
  return Artwork{
      24,
      16,
      {TracedLayer{
           blue.hexString(),
           blue,
           {Contour{{1, 1}, {Segment::curve({5, 0}, {9, 4}, {10, 10}), Segment::line({1, 1})}}},
           1,
           std::nullopt},
       TracedLayer{red.hexString(),
                   red,
                   {Contour{{12, 2}, {Segment::line({20, 2}), Segment::line({20, 12})}}},
                   0.4,
                   "Dot"}}};
}

}  // namespace

TEST(ExportFormatTest, NamesExtensionsAndContentTypes) {
  struct Row {
    ExportFormat format;
    const char *raw, *display, *shortName, *clipboard, *extension, *contentType;
    bool directory;
  } rows[] = {
      {ExportFormat::svg, "svg", "SVG", "SVG", "SVG", "svg", "image/svg+xml", false},
      {ExportFormat::pdf, "pdf", "PDF", "PDF", "PDF", "pdf", "application/pdf", false},
      {ExportFormat::swiftUI, "swiftUI", "SwiftUI Shape", "SwiftUI", "SwiftUI", "swift",
       "text/x-swift", false},
      {ExportFormat::vectorDrawable, "vectorDrawable", "Android VectorDrawable", "VectorDrawable",
       "VectorDrawable", "xml", "application/xml", false},
      {ExportFormat::react, "react", "React Component", "React", "React", "jsx", "text/jsx", false},
      {ExportFormat::imageSet, "imageSet", "Xcode Image Set", "Image Set", "PDF", "imageset",
       "inode/directory", true},
  };
  // The rows are in the order of allCases, and each round-trips through fromRawValue.
  ASSERT_EQ(ExportFormat::allCases.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(ExportFormat::allCases[i], row.format);
    EXPECT_EQ(row.format.rawValue(), row.raw);
    EXPECT_EQ(row.format.displayName(), row.display);
    EXPECT_EQ(row.format.shortName(), row.shortName);
    EXPECT_EQ(row.format.clipboardName(), row.clipboard);
    EXPECT_EQ(row.format.fileExtension(), row.extension);
    EXPECT_EQ(row.format.contentType(), row.contentType);
    EXPECT_EQ(row.format.isDirectory(), row.directory);
    EXPECT_EQ(ExportFormat::fromRawValue(row.raw), row.format);
  }
}

TEST(ExportFormatTest, RawValuesAreExactAndCaseSensitive) {
  // Matching is exact: differing case, surrounding spaces, the empty string and near spellings are
  // all rejected.
  for (const char* text : {"SVG", "Pdf", "imageset", "SwiftUI", "swiftui", "svg ", " svg", "",
                           "vector-drawable", "React"})
    EXPECT_FALSE(ExportFormat::fromRawValue(text).has_value()) << text;
}

TEST(ExportFormatTest, FormatsAreHashableByValue) {
  std::unordered_set<ExportFormat> set(ExportFormat::allCases.begin(),
                                       ExportFormat::allCases.end());
  // Inserting a format already in the set leaves its size unchanged.
  set.insert(ExportFormat::svg);
  EXPECT_EQ(set.size(), 6u);
  // A default-constructed format is SVG.
  EXPECT_EQ(ExportFormat(), ExportFormat::svg);
}

TEST(ExportFormatTest, SanitizedBaseNames) {
  struct Case {
    std::string input, expected;
  } cases[] = {
      {"  my/logo:dark..final  ", "my-logo-dark-final"},
      {".hidden", "hidden"},
      {"...x", "-.x"},
      {"..", "-"},
      {".", "Image"},
      {"", "Image"},
      {"   ", "Image"},
      {". .x", " .x"},
      {std::string("a\0b", 3), "ab"},
      {"\t\n\r\v\f\u0085\u00a0\u2028\u2029\u3000Logo\u2003\n", "Logo"},
      {"line\nbreak", "line\nbreak"},
      {"été", "été"},
      {"a/../b", "a---b"},
      // Bytes that are not UTF-8 become replacement characters, so every
      // written file name and text stays valid UTF-8.
      {"bad\xff\xfe name", "bad\uFFFD\uFFFD name"},
      {"\xc3", "\uFFFD"},
  };
  // The table shows outer whitespace trimmed before a single leading dot is removed, slashes,
  // colons and double dots each becoming a hyphen, NUL bytes dropped, inner line breaks kept, and
  // an empty result replaced by "Image".
  for (const Case& c : cases)
    EXPECT_EQ(ExportFormat::sanitizedBaseName(c.input), c.expected) << "input: " << c.input;
}

TEST(ExportFormatTest, TypeNamesAndFileNames) {
  struct Case {
    const char *base, *type, *swiftFile, *reactFile;
  } cases[] = {
      {"my-icon_2x", "MyIcon2x", "MyIcon2x.swift", "MyIcon2x.jsx"},
      {"3d cube", "Icon3dCube", "Icon3dCube.swift", "Icon3dCube.jsx"},
      {"color", "Color", "ColorIcon.swift", "Color.jsx"},
      {"été", "t", "t.swift", "t.jsx"},
      {"Image", "Image", "Image.swift", "Image.jsx"},
      {"view", "View", "ViewIcon.swift", "View.jsx"},
      {"my-icon", "MyIcon", "MyIcon.swift", "MyIcon.jsx"},
      {"3d", "Icon3d", "Icon3d.swift", "Icon3d.jsx"},
      {"2024", "Icon2024", "Icon2024.swift", "Icon2024.jsx"},
      {"徽标", "Icon", "Icon.swift", "Icon.jsx"},
      {"!!--??", "Icon", "Icon.swift", "Icon.jsx"},
      {"", "Icon", "Icon.swift", "Icon.jsx"},
      {"cgAffineTransform", "CgAffineTransform", "CgAffineTransform.swift",
       "CgAffineTransform.jsx"},
      {"CGAffineTransform", "CGAffineTransform", "CGAffineTransformIcon.swift",
       "CGAffineTransform.jsx"},
      {"protocol", "Protocol", "ProtocolIcon.swift", "Protocol.jsx"},
      {"any thing", "AnyThing", "AnyThing.swift", "AnyThing.jsx"},
      {"hello wORLD", "HelloWORLD", "HelloWORLD.swift", "HelloWORLD.jsx"},
      // The first character of a word is upper-cased as a whole: ß becomes SS.
      {"ßtraße", "SStrae", "SStrae.swift", "SStrae.jsx"},
      // A combining mark belongs to the character before it, and a fraction
      // digit counts as a number, so both keep words together.
      {"e\u0301clair", "Eclair", "Eclair.swift", "Eclair.jsx"},
      {"a\u00bdb", "Ab", "Ab.swift", "Ab.jsx"},
      // Words split at characters that are no letter or number; digits stay.
      {"x.y_z 9", "XYZ9", "XYZ9.swift", "XYZ9.jsx"},
      // A digit first after filtering gets "Icon" too.
      {"é9", "Icon9", "Icon9.swift", "Icon9.jsx"},
  };
  // Only the Swift file name takes the reserved-name suffix ("color" gives ColorIcon.swift but
  // Color.jsx).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(typeName(c.base), c.type);
    EXPECT_EQ(ExportFormat(ExportFormat::swiftUI).fileName(c.base), c.swiftFile);
    EXPECT_EQ(ExportFormat(ExportFormat::react).fileName(c.base), c.reactFile);
  }
}

TEST(ExportFormatTest, PlainFileNamesKeepTheBaseName) {
  EXPECT_EQ(ExportFormat(ExportFormat::svg).fileName("Logo"), "Logo.svg");
  EXPECT_EQ(ExportFormat(ExportFormat::pdf).fileName("Logo"), "Logo.pdf");
  EXPECT_EQ(ExportFormat(ExportFormat::vectorDrawable).fileName("Logo"), "Logo.xml");
  EXPECT_EQ(ExportFormat(ExportFormat::imageSet).fileName("Logo"), "Logo.imageset");
  // Plain formats keep spaces and non-ASCII letters in the base name unchanged.
  EXPECT_EQ(ExportFormat(ExportFormat::svg).fileName("my logo é"), "my logo é.svg");
}

TEST(ExportFormatTest, ReservedNamesAreCaseSensitive) {
  EXPECT_EQ(reservedTypeNames.size(), 14u);
  // Each reserved name, checked with its exact case, gets "Icon" appended.
  for (std::string_view name : reservedTypeNames) {
    EXPECT_TRUE(isReservedTypeName(name));
    EXPECT_EQ(swiftUITypeName(name), std::string(name) + "Icon");
  }
  // Lower-case "view" is not reserved itself, but its type name View is, which is why the earlier
  // table expects ViewIcon.swift.
  EXPECT_FALSE(isReservedTypeName("view"));
  EXPECT_FALSE(isReservedTypeName("Zstack"));
  EXPECT_EQ(swiftUITypeName("zstack"), "Zstack");
  // "zstack" builds the type name Zstack, which is not reserved; "z stack" builds ZStack, which
  // is, and so gains the suffix.
  EXPECT_EQ(swiftUITypeName("z stack"), "ZStackIcon");
}

TEST(ExportFormatTest, DataDispatchesToEachWriter) {
  const Artwork artwork = twoLayers();
  OutputOptions options;
  options.decimals = 1;
  const std::string base = "my logo";
  using F = ExportFormat;
  // The base name reaches only the writers that produce source code.
  EXPECT_EQ(F(F::svg).data(artwork, options, base), bytes(SVGWriter::svg(artwork, options)));
  EXPECT_EQ(F(F::pdf).data(artwork, options, base), SVGWriter::pdf(artwork, options));
  EXPECT_EQ(F(F::swiftUI).data(artwork, options, base),
            bytes(SVGWriter::swiftUI(artwork, options, base)));
  EXPECT_EQ(F(F::vectorDrawable).data(artwork, options, base),
            bytes(SVGWriter::vectorDrawable(artwork, options)));
  EXPECT_EQ(F(F::react).data(artwork, options, base),
            bytes(SVGWriter::react(artwork, options, base)));
  // Copying an image set puts its PDF on the clipboard.
  EXPECT_EQ(F(F::imageSet).data(artwork, options, base), F(F::pdf).data(artwork, options, base));
}

TEST(ExportFormatTest, OnlySourceCodeBytesDependOnTheBaseName) {
  const Artwork artwork = twoLayers();
  for (ExportFormat format : ExportFormat::allCases) {
    const bool dependent = format == ExportFormat::swiftUI || format == ExportFormat::react;
    // The data for "Logo" and "Badge" must differ exactly for the two source-code formats and
    // match for all others.
    EXPECT_EQ(format.data(artwork, OutputOptions{}, "Logo") ==
                  format.data(artwork, OutputOptions{}, "Badge"),
              !dependent)
        << format.rawValue();
  }
}

TEST(ExportFormatTest, FileWrappers) {
  const Artwork artwork = twoLayers();
  OutputOptions options;
  options.fill = FillOption::currentColor;
  for (ExportFormat format : ExportFormat::allCases) {
    SCOPED_TRACE(format.rawValue());
    const FileWrapper wrapper = format.fileWrapper(artwork, options, "Logo");
    // Only the image set is a directory, named by fileName, with a "Logo.pdf" child holding the
    // same bytes as its data.
    if (format == ExportFormat::imageSet) {
      EXPECT_EQ(wrapper, imageSetWrapper(artwork, options, "Logo"));
      EXPECT_TRUE(wrapper.isDirectory());
      EXPECT_EQ(wrapper.preferredFilename, format.fileName("Logo"));
      ASSERT_NE(wrapper.child("Logo.pdf"), nullptr);
      EXPECT_EQ(wrapper.child("Logo.pdf")->contents, format.data(artwork, options, "Logo"));
    } else {
      // A regular file has no preferred name and no children; the caller names it.
      EXPECT_TRUE(wrapper.isRegularFile());
      EXPECT_FALSE(wrapper.preferredFilename.has_value());
      EXPECT_TRUE(wrapper.children.empty());
      EXPECT_EQ(wrapper.contents, format.data(artwork, options, "Logo"));
    }
  }
}

TEST(ExportFormatTest, EveryFormatRendersAnArtworkWithoutLayers) {
  // Both a sized and a zero-sized artwork with no layers must still produce output.
  for (const Artwork& artwork : {Artwork{24, 24, {}}, Artwork{0, 0, {}}}) {
    for (ExportFormat format : ExportFormat::allCases) {
      SCOPED_TRACE(format.rawValue());
      const Bytes data = format.data(artwork, OutputOptions{}, "Empty");
      ASSERT_GT(data.size(), 8u);
      if (format == ExportFormat::pdf || format == ExportFormat::imageSet) {
        EXPECT_EQ(std::string(data.begin(), data.begin() + 5), "%PDF-");
      } else {
        // Text formats must begin without a UTF-8 byte-order mark, end with a newline and contain
        // no carriage return.
        EXPECT_NE(data[0], 0xEF) << "no byte-order mark";
        EXPECT_EQ(data.back(), '\n');
        EXPECT_EQ(std::string(data.begin(), data.end()).find('\r'), std::string::npos);
      }
      const FileWrapper wrapper = format.fileWrapper(artwork, OutputOptions{}, "Empty");
      if (wrapper.isDirectory()) {
        // An empty image set still holds two children.
        EXPECT_EQ(wrapper.children.size(), 2u);
      } else {
        EXPECT_EQ(wrapper.contents, data);
      }
    }
  }
}

TEST(ExportFormatTest, FolderWrappersKeyChildrenByName) {
  const FileWrapper folder = FileWrapper::directory(
      "x.imageset", {FileWrapper::regularFile({1}, "b"), FileWrapper::regularFile({2}),
                     FileWrapper::regularFile({3}, "a"), FileWrapper::regularFile({4}, "b")});
  // The unnamed child is dropped, the later "b" replaces the earlier one, and children are ordered
  // by name, so "a" comes first.
  ASSERT_EQ(folder.children.size(), 2u);
  EXPECT_EQ(folder.children[0].preferredFilename, "a");
  // The contents 4 show that the later child named "b" is the one kept.
  EXPECT_EQ(folder.child("b")->contents, Bytes{4});
  EXPECT_EQ(folder.child("c"), nullptr);
}
