// Saving next to the originals: grants and prompts folder by folder, the one
// alert of a run, and the success status that clears itself.

#include <chrono>

#include <gtest/gtest.h>

#include <QFileInfo>

#include "ExportFixture.h"
#include "export/FilePaths.h"

namespace sketchloom {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::fileText;
using testing::folderNames;
using testing::putFile;
using Names = std::vector<std::string>;

// Written with the single ellipsis character; the tests take any other status, or none, as the end
// of a run.
const QString saving = QStringLiteral("Saving\u2026");

// Stands in for the folder-access prompt, recording each request and answering from a table.
class NextToOriginalsTest : public testing::ExportTest {
 protected:
  NextToOriginalsTest() {
    // Request and lookup both use only the last path component; a folder missing from `answers`
    // gets nullopt, which counts as a refusal.
    model.folderAccess().setRequestAccess([this](const QString& folder) {
      prompts.append(lastPathComponent(folder));
      auto answer = answers.find(lastPathComponent(folder));
      return answer == answers.end() ? std::nullopt : std::optional<QString>(answer->second);
    });
  }

  // An opened image whose original lies at `relative` under the test folder.
  AppModel::ItemPointer original(const QString& relative,
                                 std::optional<std::string> hex = "#ff0000") {
    // Creates the original's parent folders; the image is named by the base name, so "icons/a.png"
    // opens as "a".
    const QString path = QDir(dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    return open(QFileInfo(path).completeBaseName(), hex, path);
  }

  // Stores a bookmark for the folder ahead of the export, so it finds access without prompting.
  void grant(const QString& relative) { model.folderAccess().storeBookmark(folder(relative)); }

  // An ASSERT in a void helper returns only from it, so a wait that never ends fails the test
  // while the caller's checks still run.
  void saveAndWait(const AppModel::ItemList& items) {
    model.exportNextToOriginals(items, ExportFormat::svg);
    ASSERT_TRUE(settle([&] { return model.statusMessage() != saving; }));
  }

  QStringList prompts;                 // the folders asked for, in order
  std::map<QString, QString> answers;  // folder name -> chosen folder
};

// One granted folder: no prompt, plural status, kept through 2999 ms of fake time and gone at 3000
// ms.
TEST_F(NextToOriginalsTest, AGrantedFolderIsWrittenWithoutAPromptAndTheStatusClearsAfter3s) {
  grant("icons");
  auto a = original("icons/a.png");
  auto b = original("icons/b.png");

  model.exportNextToOriginals({a, b}, ExportFormat::svg);
  EXPECT_EQ(status(), saving);
  ASSERT_TRUE(settle([&] { return model.statusMessage() != saving; }));

  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_EQ(folderNames(root() / "icons"), (Names{"a.svg", "b.svg"}));
  EXPECT_EQ(status(), QStringLiteral("Saved 2 files next to their originals"));
  EXPECT_FALSE(model.alertMessage());
  scheduler.advance(2999ms);
  EXPECT_EQ(status(), QStringLiteral("Saved 2 files next to their originals"));
  scheduler.advance(1ms);
  EXPECT_FALSE(model.statusMessage());
  EXPECT_TRUE(revealer->revealed.empty());
}

// A bookmark for "work" also covers "work/brand": access is matched by ancestor, and one file gets
// the singular status.
TEST_F(NextToOriginalsTest, AGrantOfAnAncestorCoversASubfolder) {
  grant("work");
  auto logo = original("work/brand/logo.png");
  saveAndWait({logo});
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_EQ(folderNames(root() / "work/brand"), Names{"logo.svg"});
  EXPECT_EQ(status(), QStringLiteral("Saved next to the original"));
}

// Prompts follow folder paths in code-point order, uppercase before lowercase. Refused names take
// a serial comma; no status or bookmark remains.
TEST_F(NextToOriginalsTest, PromptsComeInFolderPathOrderAndARefusalIsNamed) {
  auto lower = original("a/x.png");
  auto upperB = original("B/y.png");
  auto upperA = original("A/z.png");

  saveAndWait({lower, upperB, upperA});

  EXPECT_EQ(prompts, (QStringList{"A", "B", "a"}));
  EXPECT_EQ(alert(),
            QStringLiteral("Sketchloom wasn't allowed to save in A, B, and a. Choose the folder "
                           "that contains the originals when asked, or turn off \u201CSave next to "
                           "originals\u201D in Settings."));
  EXPECT_FALSE(model.statusMessage());
  EXPECT_TRUE(model.folderAccess().folders().isEmpty());
}

// Logos is answered with its sibling Icons, which grants nothing, and Icons gets no answer. Two
// names join with "and" alone, and the status still counts Photos.
TEST_F(NextToOriginalsTest, TwoRefusedFoldersAndOneGranted) {
  auto icon = original("Icons/icon.png");
  auto logo = original("Logos/logo.png");
  auto photo = original("Photos/photo.png");
  answers[QStringLiteral("Photos")] = folder("Photos");
  // Choosing a sibling grants nothing.
  answers[QStringLiteral("Logos")] = folder("Icons");

  saveAndWait({icon, logo, photo});

  EXPECT_EQ(prompts, (QStringList{"Icons", "Logos", "Photos"}));
  EXPECT_EQ(folderNames(root() / "Photos"), Names{"photo.svg"});
  EXPECT_FALSE(fs::exists(root() / "Icons/icon.svg"));
  EXPECT_FALSE(fs::exists(root() / "Logos/logo.svg"));
  EXPECT_TRUE(alert().startsWith(
      QStringLiteral("Sketchloom wasn't allowed to save in Icons and Logos. Choose")));
  EXPECT_EQ(status(), QStringLiteral("Saved next to the original"));
  EXPECT_EQ(model.folderAccess().folders(), QStringList{folder("Photos")});

  // The grant is remembered: the next save asks nothing for that folder.
  prompts.clear();
  // photo.svg from the first save now takes the name, so this one is numbered "photo 2.svg".
  saveAndWait({photo});
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_TRUE(fs::exists(root() / "Photos/photo 2.svg"));
}

// A nullopt colour gives items the export reports as still tracing: nothing is written and no
// status remains.
TEST_F(NextToOriginalsTest, UntracedImagesOfAGrantedFolderAreCounted) {
  grant("icons");
  auto a = original("icons/a.png", std::nullopt);
  auto b = original("icons/b.png", std::nullopt);

  model.exportNextToOriginals({a, b}, ExportFormat::svg);
  EXPECT_EQ(status(), saving);
  ASSERT_TRUE(settle([&] { return model.statusMessage() != saving; }));

  EXPECT_TRUE(fs::is_empty(root() / "icons"));
  EXPECT_EQ(alert(), QStringLiteral("2 of the images are still tracing and weren't saved."));
  EXPECT_FALSE(model.statusMessage());
}

// An existing logo.svg keeps its content; the export takes the next free number instead.
TEST_F(NextToOriginalsTest, AFileBesideTheOriginalIsNeverReplaced) {
  grant("icons");
  putFile(root() / "icons/logo.svg", "mine");
  auto logo = original("icons/logo.png");
  saveAndWait({logo});
  EXPECT_EQ(fileText(root() / "icons/logo.svg"), "mine");
  EXPECT_NE(fileText(root() / "icons/logo 2.svg").find("<svg"), std::string::npos);
}

// In "first", b fails and c after it is skipped, yet "second" still runs; the status counts a and
// d.
TEST_F(NextToOriginalsTest, AFailureInOneFolderLeavesTheNextOneAndCountsEverythingWritten) {
  grant("first");
  grant("second");
  const QString tooLong(300, QLatin1Char('b'));
  auto a = original("first/a.png");
  // Opened directly so the item's name differs from its original's file name.
  auto b = open(tooLong, "#ff0000", folder("first") + "/" + tooLong.left(10) + ".png");
  auto c = original("first/c.png");
  auto d = original("second/d.png");

  saveAndWait({a, b, c, d});

  EXPECT_EQ(alert(), QStringLiteral("Couldn't save ") + tooLong +
                         QStringLiteral(".svg: File name too long"));
  EXPECT_TRUE(fs::exists(root() / "first/a.svg"));
  EXPECT_FALSE(fs::exists(root() / "first/c.svg"));
  EXPECT_TRUE(fs::exists(root() / "second/d.svg"));
  EXPECT_EQ(status(), QStringLiteral("Saved 2 files next to their originals"));
}

// Saved at t=0 and again at 2 s with the same text; the clear started at t=0 removes it at 3 s
// because the text still matches.
TEST_F(NextToOriginalsTest, AnEqualTextSetAgainIsClearedByTheFirstTimer) {
  grant("icons");
  auto a = original("icons/a.png");
  saveAndWait({a});
  ASSERT_EQ(status(), QStringLiteral("Saved next to the original"));
  scheduler.advance(2s);
  saveAndWait({a});
  ASSERT_EQ(status(), QStringLiteral("Saved next to the original"));
  scheduler.advance(1s);
  EXPECT_FALSE(model.statusMessage());
}

// A different text set after the save outlives that save's 3 s clear.
TEST_F(NextToOriginalsTest, ANewerTextIsNotClearedByAnOlderTimer) {
  grant("icons");
  auto a = original("icons/a.png");
  saveAndWait({a});
  model.setStatusMessage(QStringLiteral("Copied"));
  scheduler.advance(3s);
  EXPECT_EQ(status(), QStringLiteral("Copied"));
}

// An empty list sets no status, not even "Saving…", and prompts nothing.
TEST_F(NextToOriginalsTest, NothingToDoShowsNothing) {
  model.exportNextToOriginals({}, ExportFormat::svg);
  EXPECT_FALSE(model.statusMessage());
  EXPECT_TRUE(prompts.isEmpty());
}

// Groups follow folder path order, while items within a folder keep their given order, not name
// order.
TEST_F(NextToOriginalsTest, GroupsKeepTheGivenOrderWithinAFolder) {
  auto z = original("f/z.png");
  auto other = original("e/o.png");
  auto y = original("f/y.png");
  const auto groups = AppModel::groupedByFolder({z, other, y});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].folder, QDir(dir.path()).filePath("e"));
  EXPECT_EQ(groups[1].folder, QDir(dir.path()).filePath("f"));
  EXPECT_EQ(groups[1].items, (AppModel::ItemList{z, y}));
}

}  // namespace
}  // namespace sketchloom
