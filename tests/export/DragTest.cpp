/*
 * Tests how a traced item becomes a file dragged out of the app. AppModel derives a drag
 * preparation key from everything the file would show. prepareDragFile writes a file for that key
 * into a DragFolder and records it on the item as a PreparedDrag. dragMimeData offers that file,
 * or writes one when asked if none is ready. DragFolder guards its folder with a lock file beside
 * it and removes earlier runs' files at launch without following links. It falls back to a private
 * folder beside the expected path when something else occupies it, or to no folder at all.
 */
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "ExportFixture.h"
#include "ExportFixtures.h"

using namespace sketchloom;
using namespace sketchloom::testing;

namespace {

class DragTest : public ::testing::Test {
 protected:
  // folder_ is declared after fixture_, so it is built after it and can take its path from the
  // fixture.
  DragTest() : folder_(fixture_.path("cache/Drag")) { fixture_.model().setDragFolder(folder_); }

  AppModel& model() { return fixture_.model(); }

  // Prepares the item's drag file and waits until the preparation ends.
  void prepare(TraceItem& item) {
    // Set by the completion callback; the assertion fails the test when processEventsUntil returns
    // without it.
    bool done = false;
    model().prepareDragFile(item, model().dragPreparationKey(item), [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
  }

  // Empty when the item records no PreparedDrag, so "nothing prepared" reads as an empty path.
  QString preparedPath(const TraceItem& item) const {
    return item.preparedDrag().canConvert<PreparedDrag>()
               ? item.preparedDrag().value<PreparedDrag>().path
               : QString();
  }

  // Empty unless exactly one URL is offered.
  static QString offeredPath(QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return urls.size() == 1 ? urls.front().toLocalFile() : QString();
  }

  ExportTestModel fixture_;
  DragFolder folder_;
};

}  // namespace

TEST_F(DragTest, TheKeyMovesWithEverythingTheFileShows) {
  auto item = tracedItem("logo");
  auto untraced = tracedItem("new", std::nullopt);
  // An untraced item has no key, and its drag data carries no formats at all.
  EXPECT_FALSE(model().dragPreparationKey(*untraced));
  EXPECT_TRUE(model().dragMimeData(*untraced)->formats().isEmpty());

  const auto key = model().dragPreparationKey(*item);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->filename, "logo.svg");
  // Each change alters one input of the key (prefix, format, a hidden layer, decimals), and each
  // must give a key unlike the one before.
  const std::function<void()> changes[] = {
      [&] { model().setFilenamePrefix("icon-"); },
      [&] { model().setExportFormat(ExportFormat::react); },
      [&] {
        item->setLayerEdits({{"#ff0000", LayerEdit{std::nullopt, std::nullopt, true, false}}});
      },
      [&] {
        OutputOptions output;
        output.decimals = 0;
        model().setOutputOptions(output);
      },
  };
  auto previous = *key;
  for (const auto& change : changes) {
    change();
    const auto next = model().dragPreparationKey(*item);
    ASSERT_TRUE(next);
    EXPECT_NE(*next, previous);
    previous = *next;
  }
  // The prefix "icon-" and the name "logo" become the React component file IconLogo.jsx.
  EXPECT_EQ(previous.filename, "IconLogo.jsx");
}

TEST_F(DragTest, APreparedFileIsOfferedAndAStaleOneIsReplaced) {
  auto item = tracedItem("logo");
  prepare(*item);
  const QString first = preparedPath(*item);
  ASSERT_TRUE(QFileInfo(first).isFile());
  EXPECT_EQ(QFileInfo(first).fileName(), "logo.svg");
  EXPECT_TRUE(first.startsWith(folder_.path() + "/"));

  // Preparing the same key again writes nothing new.
  prepare(*item);
  EXPECT_EQ(preparedPath(*item), first);

  // A new prefix makes it stale; its replacement removes the file nobody got.
  model().setFilenamePrefix("x-");
  prepare(*item);
  const QString second = preparedPath(*item);
  // Each preparation gets its own subfolder, so the parent folder differs even if the file name
  // repeats; the old file, never handed out, is deleted.
  EXPECT_NE(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
  EXPECT_FALSE(QFileInfo::exists(first));

  // Handed to a drop target, it survives its replacement.
  auto offered = model().dragMimeData(*item);
  EXPECT_EQ(offeredPath(*offered), second);
  // Once dragMimeData has handed a file out, a later preparation leaves that file in place.
  model().setFilenamePrefix("y-");
  prepare(*item);
  EXPECT_TRUE(QFileInfo::exists(second));
  EXPECT_EQ(QFileInfo(preparedPath(*item)).fileName(), "y-logo.svg");
}

TEST_F(DragTest, WithoutAReadyFileTheDropTargetGetsOneOnRequest) {
  auto item = tracedItem("logo");
  prepare(*item);
  // Deleting the prepared file leaves nothing ready, so dragMimeData has to produce one itself.
  QFile::remove(preparedPath(*item));

  auto lazy = model().dragMimeData(*item);
  EXPECT_EQ(lazy->formats(), (QStringList{"text/uri-list", "image/svg+xml"}));
  EXPECT_TRUE(lazy->data("image/svg+xml").startsWith("<svg"));
  const QString path = offeredPath(*lazy);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(QFileInfo(path).isFile());
  // A second request for the URL returns the same path as the first.
  EXPECT_EQ(offeredPath(*lazy), path);  // asked twice, written once

  // An image set is a folder holding Contents.json, so only the URL list is offered.
  model().setExportFormat(ExportFormat::imageSet);
  auto set = model().dragMimeData(*item);
  EXPECT_EQ(set->formats(), QStringList{"text/uri-list"});
  const QFileInfo folder(offeredPath(*set));
  EXPECT_TRUE(folder.isDir());
  EXPECT_EQ(folder.fileName(), "logo.imageset");
  EXPECT_TRUE(QFileInfo(folder.filePath() + "/Contents.json").isFile());
}

TEST_F(DragTest, AStaleOrStoppedPreparationRecordsNothing) {
  auto item = tracedItem("logo");
  const auto key = model().dragPreparationKey(*item);
  bool done = false;
  model().prepareDragFile(*item, key, [&] { done = true; });
  // The finished file then belongs to a stale key, so nothing is recorded, though the callback
  // still runs.
  model().setExportFormat(ExportFormat::pdf);  // the key moves on while it writes
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_FALSE(item->preparedDrag().isValid());

  done = false;
  auto stop =
      model().prepareDragFile(*item, model().dragPreparationKey(*item), [&] { done = true; });
  // Stopping through the returned token likewise records nothing, and the callback still runs.
  stop.request_stop();
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_FALSE(item->preparedDrag().isValid());
}

TEST_F(DragTest, LaunchCleanUpLeavesAFolderAnotherInstanceUses) {
  QDir().mkpath(folder_.path() + "/OLD");
  QFile(folder_.path() + "/OLD/logo.svg").open(QIODevice::WriteOnly);
  // A file in cache beside the folder, which no clean-up may remove.
  QFile(fixture_.path("cache/other.txt")).open(QIODevice::WriteOnly);

  // Another instance holds the folder: nothing is removed.
  const int other =
      ::open(QFile::encodeName(folder_.path() + ".lock").constData(), O_RDWR | O_CREAT, 0600);
  // A shared flock on Drag.lock, as another running instance would hold, makes cleanUpAtLaunch
  // keep the old subfolder.
  ASSERT_EQ(::flock(other, LOCK_SH), 0);
  folder_.cleanUpAtLaunch();
  EXPECT_TRUE(QFileInfo::exists(folder_.path() + "/OLD/logo.svg"));
  ::close(other);

  // Alone, the files of earlier runs go and nothing beside the folder does.
  DragFolder fresh(fixture_.path("cache2/Drag"));
  QDir().mkpath(fresh.path() + "/OLD");
  // With no other holder of the lock, clean-up empties the folder, and the folder ends up
  // unreadable to group and others.
  fresh.cleanUpAtLaunch();
  EXPECT_TRUE(QDir(fresh.path()).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(fixture_.path("cache/other.txt")));
  EXPECT_EQ(QFileInfo(fresh.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFileDevice::Permissions());
}

// Links planted in the folder point at files that must outlive every launch:
// clean-up removes the links and never what they point to.
TEST_F(DragTest, LaunchCleanUpRemovesLinksNeverWhatTheyPointTo) {
  namespace fs = std::filesystem;
  // The planted links include a directory link at the top, one inside an old subfolder, a file
  // link and a dangling link; following any of them would delete files under outside.
  const fs::path root = fixture_.path("links").toStdString();
  const fs::path outside = root / "outside";
  fs::create_directories(outside / "deep");
  putFile(outside / "keep.txt", "mine");
  putFile(outside / "deep/keep.txt", "mine too");
  const fs::path drag = root / "cache/Drag";
  fs::create_directories(drag / "OLD");
  putFile(drag / "plain.svg", "<svg/>");
  putFile(drag / "OLD/logo.svg", "<svg/>");
  fs::create_directory_symlink(outside, drag / "L");
  fs::create_directory_symlink(outside, drag / "OLD/inner");
  fs::create_symlink(outside / "keep.txt", drag / "F");
  fs::create_symlink(root / "nowhere", drag / "dangling");
  // A stand-in folder an earlier launch made goes too; lookalikes stay.
  fs::create_directories(root / "cache/Drag-Ab12cD");
  putFile(root / "cache/Drag-Ab12cD/old.svg", "<svg/>");
  fs::create_directories(root / "cache/Drag-sibling");
  putFile(root / "cache/Drag-sibling/keep.txt", "mine");

  DragFolder folder(QString::fromStdString(drag.string()));
  folder.cleanUpAtLaunch();

  // The plain directory is kept as the folder in use, emptied, while Drag-Ab12cD goes and
  // Drag-sibling and the lock file stay.
  EXPECT_EQ(folder.path().toStdString(), drag.string());
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(drag)));
  EXPECT_TRUE(fs::is_empty(drag));
  EXPECT_EQ(fileText(outside / "keep.txt"), "mine");
  EXPECT_EQ(fileText(outside / "deep/keep.txt"), "mine too");
  EXPECT_EQ(folderNames(outside), (std::vector<std::string>{"deep", "keep.txt"}));
  EXPECT_EQ(folderNames(root / "cache"),
            (std::vector<std::string>{"Drag", "Drag-sibling", "Drag.lock"}));
}

// A replaced preparation's folder goes the same way: whatever link it holds
// is removed, never what the link points to.
TEST_F(DragTest, RemovingAPreparedFolderLeavesWhatItsLinksPointTo) {
  namespace fs = std::filesystem;
  const fs::path root = fixture_.path("prepared").toStdString();
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  putFile(outside / "keep.txt", "mine");
  const fs::path prepared = root / "Drag/ABC";
  fs::create_directories(prepared);
  putFile(prepared / "logo.svg", "<svg/>");
  fs::create_directory_symlink(outside, prepared / "L");

  // Removes the subfolder and the link inside it without following the link.
  DragFolder::removeFolder(QString::fromStdString(prepared.string()));

  EXPECT_FALSE(fs::exists(fs::symlink_status(prepared)));
  EXPECT_EQ(fileText(outside / "keep.txt"), "mine");
}

// Something else standing where the folder belongs is left as it is and not
// used: this run's files go into a fresh private folder beside it.
TEST_F(DragTest, ALinkOrAFileInPlaceOfTheFolderIsNeitherCleanedNorUsed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& drag, const fs::path& outside)> plant;
  };
  // The path can be occupied by a link to a directory, a dangling link or a plain file; each must
  // keep its type.
  const Case cases[] = {
      {"a link to a folder",
       [](const fs::path& drag, const fs::path& outside) {
         fs::create_directory_symlink(outside, drag);
       }},
      {"a link to nowhere",
       [](const fs::path& drag, const fs::path& outside) {
         fs::create_symlink(outside / "missing", drag);
       }},
      {"a file", [](const fs::path& drag, const fs::path&) { putFile(drag, "not a folder"); }},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "sub");
    putFile(outside / "sub/keep.txt", "mine");
    // outside is set to 0755 so that any permission change made through the link would show.
    fs::permissions(outside, fs::perms(0755));
    const fs::path drag = root / "cache/Drag";
    fs::create_directories(drag.parent_path());
    c.plant(drag, outside);
    const auto planted = fs::symlink_status(drag).type();

    DragFolder folder(QString::fromStdString(drag.string()));
    folder.cleanUpAtLaunch();

    EXPECT_EQ(fs::symlink_status(drag).type(), planted) << c.name;
    EXPECT_EQ(fileText(outside / "sub/keep.txt"), "mine") << c.name;
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0755)) << c.name;
    // The folder used lies beside the planted path under another name, is a real directory with
    // owner-only permissions, and holds new subfolders.
    const fs::path used = folder.path().toStdString();
    EXPECT_EQ(used.parent_path(), drag.parent_path()) << c.name;
    EXPECT_NE(used, drag) << c.name;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(used))) << c.name;
    EXPECT_EQ(fs::status(used).permissions() & fs::perms::all, fs::perms::owner_all) << c.name;
    EXPECT_TRUE(folder.newSubfolder().startsWith(folder.path() + "/")) << c.name;
  }
}

// A stand-in in use is left alone by the next launch, as the folder is.
TEST_F(DragTest, AStandInInUseSurvivesAnotherLaunch) {
  namespace fs = std::filesystem;
  const fs::path root = fixture_.path("standin").toStdString();
  fs::create_directories(root / "outside");
  fs::create_directories(root / "cache");
  const fs::path drag = root / "cache/Drag";
  fs::create_directory_symlink(root / "outside", drag);

  // Since Drag is a link, running uses another folder; a second launch's clean-up must leave its
  // file and choose yet another.
  DragFolder running(QString::fromStdString(drag.string()));
  running.cleanUpAtLaunch();
  const fs::path standIn = running.path().toStdString();
  ASSERT_NE(standIn, drag);
  putFile(standIn / "logo.svg", "<svg/>");

  DragFolder next(QString::fromStdString(drag.string()));
  next.cleanUpAtLaunch();
  EXPECT_EQ(fileText(standIn / "logo.svg"), "<svg/>");
  EXPECT_NE(next.path(), running.path());
}

// When not even a stand-in can be made beside what stands in the folder's
// place (here the name leaves no room for the stand-in's suffix), no drag-out
// file is written anywhere: none through the link, and the drag offers none.
TEST_F(DragTest, WithoutAPrivateFolderNoDragOutFileIsWritten) {
  namespace fs = std::filesystem;
  const fs::path root = fixture_.path("nofolder").toStdString();
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  fs::create_directories(root / "cache");
  // 250 bytes leave no room for the suffix, so no other folder can be made and path() stays empty.
  const std::string name(250, 'D');  // a name has at most 255 bytes
  const fs::path drag = root / "cache" / name;
  fs::create_directory_symlink(outside, drag);

  DragFolder folder(QString::fromStdString(drag.string()));
  folder.cleanUpAtLaunch();
  EXPECT_TRUE(folder.path().isEmpty());
  EXPECT_TRUE(folder.newSubfolder().isEmpty());

  // With no folder, preparation records nothing and the drag offers no URL but still the SVG;
  // outside stays empty and cache holds only the link and its lock.
  model().setDragFolder(folder);
  auto item = tracedItem("logo");
  prepare(*item);
  EXPECT_FALSE(item->preparedDrag().isValid());
  auto lazy = model().dragMimeData(*item);
  EXPECT_TRUE(offeredPath(*lazy).isEmpty());
  EXPECT_TRUE(lazy->data("image/svg+xml").startsWith("<svg")) << "the artwork itself still goes";
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(folderNames(root / "cache"), (std::vector<std::string>{name, name + ".lock"}));
}

TEST_F(DragTest, StoringAnEqualPreparedDragIsNoChange) {
  auto item = tracedItem("logo");
  const auto key = model().dragPreparationKey(*item);
  ASSERT_TRUE(key);
  // Equality includes handedOut: flipping it alone makes the values differ.
  const PreparedDrag prepared{*key, QStringLiteral("/drag/logo.svg"), false};
  PreparedDrag handed = prepared;
  handed.handedOut = true;
  EXPECT_EQ(QVariant::fromValue(prepared), QVariant::fromValue(PreparedDrag(prepared)));
  EXPECT_NE(QVariant::fromValue(prepared), QVariant::fromValue(handed));

  int changes = 0;
  // setPreparedDrag emits preparedDragChanged only for a value unequal to the stored one: an equal
  // copy emits nothing, the handed-out one emits again.
  QObject::connect(item.get(), &TraceItem::preparedDragChanged, [&] { ++changes; });
  item->setPreparedDrag(QVariant::fromValue(prepared));
  item->setPreparedDrag(QVariant::fromValue(PreparedDrag(prepared)));
  EXPECT_EQ(changes, 1);
  item->setPreparedDrag(QVariant::fromValue(handed));
  EXPECT_EQ(changes, 2);
}
