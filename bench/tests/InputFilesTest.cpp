/*
 * Checks collectInputs, which turns command-line paths into a list of images with output-relative
 * names plus a list of problems. It also checks groupName, which gives an image's folder within
 * its input. Each test builds its files in a fresh folder named after the process and the test,
 * and removes that folder again afterwards.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "InputFiles.h"

using namespace sketchloom::bench;
namespace fs = std::filesystem;

namespace {

class InputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("sketchloom-bench-inputs-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing the folder first removes whatever an aborted earlier run left there.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Creates any missing parent folders, then writes one byte so the file exists.
  void touch(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }

  fs::path root_;
};

std::vector<std::string> relatives(const InputList& list) {
  std::vector<std::string> names;
  for (const auto& image : list.images) names.push_back(image.relative.generic_string());
  return names;
}

}  // namespace

TEST_F(InputFilesTest, AFolderGivesPNGsOfAllSubfoldersSorted) {
  touch("set/b.png");
  touch("set/A.PNG");
  touch("set/sub/c.png");
  touch("set/notes.txt");
  touch("set/.hidden.png");
  touch("set/.cache/d.png");
  const InputList list = collectInputs({root_ / "set"});
  EXPECT_TRUE(list.problems.empty());
  EXPECT_EQ(relatives(list), (std::vector<std::string>{"A.PNG", "b.png", "sub/c.png"}));
  EXPECT_EQ(groupName(list.images[0]), "");
  EXPECT_EQ(groupName(list.images[2]), "sub");
}

// With several inputs, each folder's images keep that folder's name as a prefix, and a trailing
// slash changes nothing. A file given directly is named by itself, and the second a.png becomes
// a-2.png so that no output overwrites another.
TEST_F(InputFilesTest, SeveralFoldersKeepTheirNamesAndNoOutputsCollide) {
  touch("one/a.png");
  touch("two/a.png");
  touch("three/one/a.png");
  const InputList list = collectInputs({root_ / "one", root_ / "two/", root_ / "three",
                                        root_ / "one" / "a.png", root_ / "two/a.png"});
  EXPECT_EQ(relatives(list), (std::vector<std::string>{"one/a.png", "two/a.png", "three/one/a.png",
                                                       "a.png", "a-2.png"}));
  EXPECT_EQ(groupName(list.images[2]), "three/one");
}

// A file given directly is taken whatever its extension. A missing path becomes a single problem
// naming it and the rest are still collected. With only one folder among the inputs, that folder's
// images get no prefix.
TEST_F(InputFilesTest, FilesAreTakenAsGivenAndMissingOnesReported) {
  touch("photo.jpg");
  touch("other/x.png");
  const InputList list =
      collectInputs({root_ / "photo.jpg", root_ / "missing.png", root_ / "other/"});
  EXPECT_EQ(relatives(list), (std::vector<std::string>{"photo.jpg", "x.png"}));
  EXPECT_EQ(groupName(list.images[0]), "");
  ASSERT_EQ(list.problems.size(), 1u);
  EXPECT_NE(list.problems[0].find("missing.png"), std::string::npos);
}
