/*
 * Checks writeFile and writeWrapper, which write bytes or a FileWrapper tree to disk and return an
 * empty string on success or an error text. The temporary folder is removed on both construction
 * and destruction, so each test starts empty and leaves nothing behind.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <unistd.h>

#include "OutputFiles.h"

using namespace sketchloom;
using namespace sketchloom::bench;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct TempDir {
  fs::path path =
      fs::temp_directory_path() / ("sketchloom-bench-out-" + std::to_string(::getpid()));
  TempDir() { fs::remove_all(path); }
  ~TempDir() { fs::remove_all(path); }
};

}  // namespace

// Writing shorter bytes over a longer file must leave only the new bytes, and the missing icons
// folder is created. A directory wrapper becomes a folder holding each child under its own name.
TEST(OutputFilesTest, FilesAndFoldersLandUnderTheirNamesReplacingEarlierRuns) {
  TempDir dir;
  const fs::path svg = dir.path / "icons" / "a.svg";
  ASSERT_EQ(writeFile(svg, bytesOf("old, longer text")), "");
  ASSERT_EQ(writeWrapper(svg, FileWrapper::regularFile(bytesOf("<svg/>"))), "");
  EXPECT_EQ(readText(svg), "<svg/>");

  const FileWrapper set = FileWrapper::directory(
      "Logo.imageset", {FileWrapper::regularFile(bytesOf("%PDF"), "Logo.pdf"),
                        FileWrapper::regularFile(bytesOf("{}\n"), "Contents.json")});
  ASSERT_EQ(writeWrapper(dir.path / "Logo.imageset", set), "");
  EXPECT_EQ(readText(dir.path / "Logo.imageset" / "Logo.pdf"), "%PDF");
  EXPECT_EQ(readText(dir.path / "Logo.imageset" / "Contents.json"), "{}\n");
}

TEST(OutputFilesTest, FailuresAreReportedNotIgnored) {
  TempDir dir;
  ASSERT_EQ(writeFile(dir.path / "file", bytesOf("x")), "");
  // A file where a folder is expected fails even for root.
  EXPECT_NE(writeFile(dir.path / "file" / "a.svg", bytesOf("x")), "");
  // A child named ".." would land outside its folder, so writeWrapper must refuse it and say so.
  const FileWrapper escaping =
      FileWrapper::directory("x.imageset", {FileWrapper::regularFile(bytesOf("x"), "..")});
  EXPECT_NE(writeWrapper(dir.path / "x.imageset", escaping).find("refusing"), std::string::npos);
}
