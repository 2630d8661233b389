#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "export/UniqueFileWriter.h"

using namespace sketchloom;
namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

FileWrapper file(const std::string& text) {
  return FileWrapper::regularFile(Bytes(text.begin(), text.end()));
}

std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(folder))
    result.push_back(entry.path().filename().string());
  std::sort(result.begin(), result.end());
  return result;
}

// Whether the file system that holds `folder` makes files without a name
// (O_TMPFILE); network and FUSE mounts, among others, do not.
bool makesUnnamedFiles(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

TEST(UniqueFileWriterTest, NumbersAroundTakenNames) {
  struct Case {
    const char* fileName;
    std::vector<std::string> taken;
    const char* destination;
  } cases[] = {
      {"logo.svg", {}, "logo.svg"},
      {"logo.svg", {"logo.svg"}, "logo 2.svg"},
      {"logo.svg", {"logo.svg", "logo 2.svg"}, "logo 3.svg"},
      {"Logo.imageset", {"Logo.imageset/"}, "Logo 2.imageset"},
      {"a.b.xml", {"a.b.xml"}, "a.b 2.xml"},
      {"README", {"README"}, "README 2"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    for (const std::string& name : c.taken) {
      if (name.back() == '/')
        fs::create_directory(folder / name.substr(0, name.size() - 1));
      else
        put(folder / name, "old");
    }
    EXPECT_EQ(UniqueFileWriter::uniquePath(folder, c.fileName), folder / c.destination);
    const auto outcome = UniqueFileWriter::write(folder, c.fileName, file("new"));
    ASSERT_TRUE(outcome.written) << outcome.error;
    EXPECT_EQ(*outcome.written, folder / c.destination);
    EXPECT_EQ(contents(folder / c.destination), "new");
    for (const std::string& name : c.taken)
      if (name.back() != '/') {
        EXPECT_EQ(contents(folder / name), "old");
      }
  }
}

TEST(UniqueFileWriterTest, WritesFolderTreesAndLeavesNoTemporaryFiles) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const FileWrapper set = FileWrapper::directory(
      "Logo.imageset", {FileWrapper::regularFile({'%', 'P'}, "Logo.pdf"),
                        FileWrapper::regularFile({'{', '}'}, "Contents.json")});
  ASSERT_TRUE(UniqueFileWriter::write(folder, "Logo.imageset", set).written);
  ASSERT_TRUE(UniqueFileWriter::write(folder, "Logo.imageset", set).written);
  EXPECT_EQ(names(folder), (std::vector<std::string>{"Logo 2.imageset", "Logo.imageset"}));
  EXPECT_EQ(contents(folder / "Logo 2.imageset" / "Contents.json"), "{}");
}

TEST(UniqueFileWriterTest, AFailedWriteReportsWhyAndLeavesNothing) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const auto outcome = UniqueFileWriter::write(folder, std::string(300, 'x') + ".svg", file("a"));
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.error, "File name too long");
  EXPECT_TRUE(names(folder).empty());

  put(folder / "plain", "not a folder");
  const auto intoFile = UniqueFileWriter::write(folder / "plain", "a.svg", file("a"));
  EXPECT_FALSE(intoFile.written);
  EXPECT_EQ(intoFile.error, "Not a directory");
}

namespace {

int refusedRename = 0;
int refusedLink = 0;
int refusedUnnamed = 0;
int refusedUnnamedLink = 0;

// Plays, while it lives, a file system that refuses some of the calls that
// name a file without replacing anything, each with the given errno (0: the
// call works).
class RefusedMoves {
 public:
  struct Refusals {
    int rename = 0, link = 0, unnamed = 0, unnamedLink = 0;
  };
  explicit RefusedMoves(Refusals refusals) : saved_(UniqueFileWriter::moveCalls()) {
    refusedRename = refusals.rename;
    refusedLink = refusals.link;
    refusedUnnamed = refusals.unnamed;
    refusedUnnamedLink = refusals.unnamedLink;
    UniqueFileWriter::MoveCalls& calls = UniqueFileWriter::moveCalls();
    if (refusedRename)
      calls.renameNoReplace = [](const char*, const char*) {
        errno = refusedRename;
        return -1;
      };
    if (refusedLink)
      calls.link = [](const char*, const char*) {
        errno = refusedLink;
        return -1;
      };
    if (refusedUnnamed)
      calls.openUnnamed = [](const char*) {
        errno = refusedUnnamed;
        return -1;
      };
    if (refusedUnnamedLink)
      calls.linkUnnamed = [](int, const char*) {
        errno = refusedUnnamedLink;
        return -1;
      };
  }
  // Neither moves that refuse to replace nor files without a name.
  RefusedMoves(int renameError, int linkError)
      : RefusedMoves(Refusals{renameError, linkError, EOPNOTSUPP, 0}) {}
  ~RefusedMoves() { UniqueFileWriter::moveCalls() = saved_; }

 private:
  UniqueFileWriter::MoveCalls saved_;
};

}  // namespace

TEST(UniqueFileWriterTest, WithoutSafeMovesFilesAreCreatedInPlaceWithoutReplacing) {
  const RefusedMoves::Refusals cases[] = {
      {EINVAL, EPERM, EOPNOTSUPP, 0},
      {ENOSYS, EOPNOTSUPP, EISDIR, 0},
      {EINVAL, ENOSYS, EINVAL, 0},
      // Files without a name that cannot be named: no /proc, no privilege.
      {EINVAL, EPERM, 0, ENOENT},
  };
  for (const RefusedMoves::Refusals& c : cases) {
    SCOPED_TRACE(std::to_string(c.rename) + " " + std::to_string(c.link) + " " +
                 std::to_string(c.unnamed) + " " + std::to_string(c.unnamedLink));
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    put(folder / "logo.svg", "old");
    put(folder / "logo 2.svg", "older");
    const RefusedMoves refused(c);

    const auto outcome = UniqueFileWriter::write(folder, "logo.svg", file("new"));
    ASSERT_TRUE(outcome.written) << outcome.error;
    EXPECT_EQ(*outcome.written, folder / "logo 3.svg");
    EXPECT_EQ(contents(folder / "logo 3.svg"), "new");
    EXPECT_EQ(contents(folder / "logo.svg"), "old");
    EXPECT_EQ(contents(folder / "logo 2.svg"), "older");
    // Folders, which never could be linked, keep their own way.
    ASSERT_TRUE(UniqueFileWriter::write(folder, "Logo.imageset",
                                        FileWrapper::directory("Logo.imageset", {}))
                    .written);
    EXPECT_EQ(names(folder),
              (std::vector<std::string>{"Logo.imageset", "logo 2.svg", "logo 3.svg", "logo.svg"}));
  }
}

TEST(UniqueFileWriterTest, WithoutSafeMovesAFailedWriteLeavesNothing) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const RefusedMoves refused(EINVAL, EPERM);
  const auto outcome = UniqueFileWriter::write(folder, std::string(300, 'x') + ".svg", file("a"));
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.error, "File name too long");
  EXPECT_TRUE(names(folder).empty());
}

// Staged in any order (on several threads, say), files take their numbers in
// the order they are placed; a staged file never placed leaves nothing behind,
// and a staging that failed is reported when its turn to be placed comes.
// Staged files have no name where the file system allows it, so a program
// killed meanwhile leaves none; elsewhere they have hidden ones.
TEST(UniqueFileWriterTest, StagedFilesAreNumberedInTheOrderTheyArePlaced) {
  const struct Case {
    const char* fileSystem;
    RefusedMoves::Refusals refusals;
  } cases[] = {
      {"as it is", {}},
      {"without files without a name", {0, 0, EOPNOTSUPP, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSystem);
    const RefusedMoves fileSystem(c.refusals);
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    put(folder / "logo.svg", "old");
    const bool unnamed = c.refusals.unnamed == 0 && makesUnnamedFiles(folder);
    const FileWrapper first = file("first"), second = file("second"), dropped = file("dropped");
    {
      UniqueFileWriter::Staged droppedStage = UniqueFileWriter::stage(folder, dropped);
      UniqueFileWriter::Staged secondStage = UniqueFileWriter::stage(folder, second);
      UniqueFileWriter::Staged firstStage = UniqueFileWriter::stage(folder, first);
      EXPECT_EQ(names(folder).size(), unnamed ? 1u : 4u);

      const auto placedFirst = UniqueFileWriter::place(firstStage, folder, "logo.svg", first);
      const auto placedSecond = UniqueFileWriter::place(secondStage, folder, "logo.svg", second);
      ASSERT_TRUE(placedFirst.written) << placedFirst.error;
      ASSERT_TRUE(placedSecond.written) << placedSecond.error;
      EXPECT_EQ(*placedFirst.written, folder / "logo 2.svg");
      EXPECT_EQ(*placedSecond.written, folder / "logo 3.svg");
    }
    EXPECT_EQ(names(folder), (std::vector<std::string>{"logo 2.svg", "logo 3.svg", "logo.svg"}));
    EXPECT_EQ(contents(folder / "logo.svg"), "old");
    EXPECT_EQ(contents(folder / "logo 2.svg"), "first");
    EXPECT_EQ(contents(folder / "logo 3.svg"), "second");

    UniqueFileWriter::Staged missing = UniqueFileWriter::stage(folder / "gone", first);
    const auto failed = UniqueFileWriter::place(missing, folder / "gone", "logo.svg", first);
    EXPECT_FALSE(failed.written);
    EXPECT_FALSE(failed.error.empty());
  }
}

namespace {

// In a forked child: a run places two files and an image set, stages two
// more (one without a name, one under a hidden name) and is interrupted.
// Exits 0 when the interruption took it back.
[[noreturn]] void interruptedRun(const fs::path& folder) {
  UniqueFileWriter::Run::begin();
  if (!UniqueFileWriter::write(folder, "logo.svg", file("new")).written) ::_exit(2);
  if (!UniqueFileWriter::write(folder, "b.svg", file("b")).written) ::_exit(2);
  if (!UniqueFileWriter::write(folder, "Logo.imageset",
                               FileWrapper::directory("Logo.imageset", {file("x")}))
           .written)
    ::_exit(2);
  UniqueFileWriter::Staged unnamed = UniqueFileWriter::stage(folder, file("staged"));
  UniqueFileWriter::Staged hidden;
  {
    const RefusedMoves noUnnamedFiles(RefusedMoves::Refusals{0, 0, EOPNOTSUPP, 0});
    hidden = UniqueFileWriter::stage(folder, file("staged"));
  }
  ::_exit(UniqueFileWriter::Run::interrupt() ? 0 : 3);
}

// In a forked child: a run that could not finish is taken back; a name made
// afterwards, here by someone else, is not the run's, and an interruption
// later leaves it. Exits 0 when it did.
[[noreturn]] void takenBackRun(const fs::path& folder) {
  UniqueFileWriter::Run::begin();
  const auto written = UniqueFileWriter::write(folder, "logo.svg", file("new"));
  if (!written.written || *written.written != folder / "logo 2.svg") ::_exit(2);
  UniqueFileWriter::Run::takeBack();
  if (fs::exists(folder / "logo 2.svg")) ::_exit(3);
  put(folder / "logo 2.svg", "someone else's");
  if (!UniqueFileWriter::Run::interrupt()) ::_exit(4);
  ::_exit(fs::exists(folder / "logo 2.svg") ? 0 : 5);
}

// In a forked child: an image set of many files is being staged on a thread
// of its own when the run is interrupted. The interruption removes the
// folder with all that is in it, and no file is made in it meanwhile. Exits
// 0 when it did.
[[noreturn]] void interruptedWhileStagingAFolder(const fs::path& folder) {
  std::vector<FileWrapper> children;
  for (int i = 0; i < 2000; ++i)
    children.push_back(FileWrapper::regularFile({'x'}, std::to_string(i) + ".pdf"));
  static const FileWrapper set = FileWrapper::directory("Many.imageset", children);
  UniqueFileWriter::Run::begin();
  // Kept staged, so the folder stays until the interruption.
  static UniqueFileWriter::Staged staged;
  std::thread([&folder] { staged = UniqueFileWriter::stage(folder, set); }).detach();
  const auto staging = [&] {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_directory()) return entry.path();
    return fs::path();
  };
  fs::path inside;
  while ((inside = staging()).empty()) std::this_thread::yield();
  while (std::distance(fs::directory_iterator(inside), fs::directory_iterator()) < 20)
    std::this_thread::yield();
  if (!UniqueFileWriter::Run::interrupt()) ::_exit(2);
  ::_exit(fs::exists(inside) ? 3 : 0);
}

// In a forked child: a run that completed is not taken back.
[[noreturn]] void completedRun(const fs::path& folder) {
  UniqueFileWriter::Run::begin();
  if (!UniqueFileWriter::write(folder, "kept.svg", file("kept")).written) ::_exit(2);
  UniqueFileWriter::Run::complete();
  ::_exit(UniqueFileWriter::Run::interrupt() ? 3 : 0);
}

}  // namespace

// An interrupted run is taken back whole: what it placed and what it staged
// goes, what was there before stays. Names made before the run began and
// after it completed are never its own.
TEST(UniqueFileWriterTest, AnInterruptedRunIsTakenBackWhole) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  put(folder / "logo.svg", "old");
  ASSERT_TRUE(UniqueFileWriter::write(folder, "before.svg", file("before")).written);

  EXPECT_EXIT(interruptedRun(folder), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(names(folder), (std::vector<std::string>{"before.svg", "logo.svg"}));
  EXPECT_EQ(contents(folder / "logo.svg"), "old");

  EXPECT_EXIT(completedRun(folder), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(names(folder), (std::vector<std::string>{"before.svg", "kept.svg", "logo.svg"}));
}

TEST(UniqueFileWriterTest, ARunTakenBackOwnsNoNameAfterwards) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  put(folder / "logo.svg", "old");
  EXPECT_EXIT(takenBackRun(folder), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(names(folder), (std::vector<std::string>{"logo 2.svg", "logo.svg"}));
  EXPECT_EQ(contents(folder / "logo 2.svg"), "someone else's");
}

// Repeated, since what it rules out is a race.
TEST(UniqueFileWriterTest, AFolderBeingStagedIsTakenBackWhole) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    EXPECT_EXIT(interruptedWhileStagingAFolder(folder), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(names(folder).empty());
  }
}
