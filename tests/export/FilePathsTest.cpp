/*
 * Checks the path helpers on plain strings: standardizedPath resolves "." and ".." against a root
 * that cannot be climbed past, the component helpers split off or remove the last name, and
 * pathIsCoveredBy compares whole components, case-sensitively.
 */
#include "export/FilePaths.h"

#include <gtest/gtest.h>

#include <QDir>

namespace sketchloom {
namespace {

TEST(FilePathsTest, StandardizedPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b/../c/", "/a/c"}, {"//a//b", "/a/b"},        {"/", "/"},           {"/..", "/"},
      {"/../a", "/a"},          {"/a/b/../../../c", "/c"}, {"/a/...", "/a/..."},
  };
  // ".." at the root stays at the root, while "..." is an ordinary name.
  for (auto [input, expected] : cases)
    EXPECT_EQ(standardizedPath(QLatin1String(input)), QLatin1String(expected)) << input;
  // A relative path is first resolved against the current directory.
  EXPECT_EQ(standardizedPath(QStringLiteral("x/../y")), QDir::currentPath() + "/y");
}

TEST(FilePathsTest, Components) {
  EXPECT_EQ(lastPathComponent(QStringLiteral("/a/x/logo.png")), "logo.png");
  EXPECT_EQ(lastPathComponent(QStringLiteral("/")), "/");
  EXPECT_EQ(deletingLastPathComponent(QStringLiteral("/a/x/logo.png")), "/a/x");
  EXPECT_EQ(deletingLastPathComponent(QStringLiteral("/logo.png")), "/");
}

// "/p/abc" is not under "/p/ab" because covering needs a slash after the prefix, and "/P" does not
// cover "/p" because case counts.
TEST(FilePathsTest, CoveringIsTextual) {
  EXPECT_TRUE(pathIsCoveredBy(QStringLiteral("/p/q/r"), QStringLiteral("/p/q")));
  EXPECT_TRUE(pathIsCoveredBy(QStringLiteral("/p/q"), QStringLiteral("/p/q")));
  EXPECT_TRUE(pathIsCoveredBy(QStringLiteral("/p/q"), QStringLiteral("/")));
  EXPECT_FALSE(pathIsCoveredBy(QStringLiteral("/p/abc"), QStringLiteral("/p/ab")));
  EXPECT_FALSE(pathIsCoveredBy(QStringLiteral("/p/a"), QStringLiteral("/P")));
  EXPECT_FALSE(pathIsCoveredBy(QStringLiteral("/p"), QStringLiteral("/p/q")));
}

}  // namespace
}  // namespace sketchloom
