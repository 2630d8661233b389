/*
 * Checks how exportBaseName joins a prefix, name and suffix into one file-safe base name, and how
 * exportFileName adds each format's extension. Source-code formats take a type name built from the
 * base instead.
 */
#include "export/ExportNames.h"

#include <gtest/gtest.h>

namespace sketchloom {
namespace {

TEST(ExportNamesTest, PrefixNameAndSuffixMakeOneSafeBaseName) {
  struct Case {
    const char* prefix;
    const char* name;
    const char* suffix;
    const char* baseName;
    const char* svgFile;
  };
  // Slashes and colons become hyphens, a leading dot is dropped, and a base that is empty or only
  // spaces becomes "Image".
  const Case cases[] = {
      {"", "logo", "", "logo", "logo.svg"},
      {"icon-", "logo", "-dark", "icon-logo-dark", "icon-logo-dark.svg"},
      {"a/", "logo", "", "a-logo", "a-logo.svg"},
      {"x:", "logo", "/..", "x-logo--", "x-logo--.svg"},
      {"", " ", "", "Image", "Image.svg"},
      {"  ", "   ", " ", "Image", "Image.svg"},
      {"", "", "", "Image", "Image.svg"},
      {".", "hidden", "", "hidden", "hidden.svg"},
  };
  for (const Case& c : cases) {
    const QString base = exportBaseName(QString::fromUtf8(c.prefix), QString::fromUtf8(c.name),
                                        QString::fromUtf8(c.suffix));
    EXPECT_EQ(base, QString::fromUtf8(c.baseName)) << c.prefix << c.name << c.suffix;
    EXPECT_EQ(exportFileName(base, ExportFormat::svg), QString::fromUtf8(c.svgFile));
  }
}

// SwiftUI and React files use a capitalised type name without hyphens, so "icon-logo-dark" becomes
// IconLogoDark; the other formats keep the base name as it is.
TEST(ExportNamesTest, SourceFormatsAreNamedAfterTheTypeName) {
  const QString base = exportBaseName("icon-", "logo", "-dark");
  EXPECT_EQ(exportFileName(base, ExportFormat::swiftUI), "IconLogoDark.swift");
  EXPECT_EQ(exportFileName(base, ExportFormat::react), "IconLogoDark.jsx");
  EXPECT_EQ(exportFileName(base, ExportFormat::pdf), "icon-logo-dark.pdf");
  EXPECT_EQ(exportFileName(base, ExportFormat::vectorDrawable), "icon-logo-dark.xml");
  EXPECT_EQ(exportFileName(base, ExportFormat::imageSet), "icon-logo-dark.imageset");

  // A reserved type name changes only the SwiftUI file.
  EXPECT_EQ(exportFileName(exportBaseName("", "color", ""), ExportFormat::swiftUI),
            "ColorIcon.swift");
  EXPECT_EQ(exportFileName(exportBaseName("", "color", ""), ExportFormat::react), "Color.jsx");
  // Nothing ASCII left: the type name is Icon.
  EXPECT_EQ(exportFileName(exportBaseName("", QString::fromUtf8("\u56fe\u6807"), ""),
                           ExportFormat::swiftUI),
            "Icon.swift");
}

// The emoji lies outside the basic plane and takes two UTF-16 units; the base name must still come
// back unchanged.
TEST(ExportNamesTest, NonAsciiNamesSurviveTheRoundTripThroughTheEngine) {
  const QString name = QString::fromUtf8("caf\u00e9 \U0001F600");
  EXPECT_EQ(exportBaseName("", name, ""), name);
}

}  // namespace
}  // namespace sketchloom
