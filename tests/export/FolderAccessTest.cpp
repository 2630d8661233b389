/*
 * Checks FolderAccess, which keeps granted folders in a settings store and picks the longest
 * granted folder that covers a path. Grants come from askForAccess, which runs the request
 * callback and accepts the asked folder or a parent. Folders that no longer exist are dropped when
 * paths are resolved, and a store that cannot be read is kept under another key before it is
 * replaced.
 */
#include "export/FolderAccess.h"

#include <gtest/gtest.h>

#include <QDir>

#include "../model/IniFile.h"
#include "../model/SignalCounter.h"
#include "model/StoredValues.h"

namespace sketchloom {
namespace {

using testing::IniFile;

class FolderAccessTest : public ::testing::Test {
 protected:
  // Builds a small folder tree on disk beside the settings file, so grants can point at real
  // folders.
  FolderAccessTest() : settings(ini.open()) {
    root = QDir(ini.folder()).filePath(QStringLiteral("disk"));
    for (const char* folder : {"p/q/r", "p/ab", "p/abc", "p/sibling"})
      QDir().mkpath(QDir(root).filePath(QLatin1String(folder)));
  }

  QString at(const char* relative) const { return QDir(root).filePath(QLatin1String(relative)); }

  // Grants a folder the way the prompt would, by choosing it.
  void grant(FolderAccess& access, const QString& folder) {
    access.setRequestAccess([&](const QString&) { return std::optional<QString>(folder); });
    ASSERT_EQ(access.askForAccess(folder), folder);
  }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
  QString root;
};

// "p/q/r" resolves to the longer grant "p/q", and the ".." form standardises to "p". The second
// object shares the settings, so it starts with the stored grants; once "p" is removed, "p/abc" is
// left uncovered because "p/ab" is not a prefix ending at a slash.
TEST_F(FolderAccessTest, LongestCoveringGrantWinsAndPrefixesNeedASlash) {
  FolderAccess access(*settings);
  grant(access, at("p"));
  grant(access, at("p/q"));

  EXPECT_EQ(access.resolvedFolder(at("p/q/r")), at("p/q"));
  EXPECT_EQ(access.resolvedFolder(at("p/q/r/../..")), at("p"));
  EXPECT_EQ(access.resolvedFolder(at("p/abc")), at("p"));

  FolderAccess other(*settings);
  grant(other, at("p/ab"));
  other.removeFolder(at("p"));
  EXPECT_EQ(other.resolvedFolder(at("p/abc")), std::nullopt);
  EXPECT_EQ(other.resolvedFolder(at("p/ab")), at("p/ab"));
}

TEST_F(FolderAccessTest, RootCoversEverything) {
  FolderAccess access(*settings);
  access.storeBookmark(QStringLiteral("/"));
  EXPECT_EQ(access.folders(), QStringList{"/"});
  EXPECT_EQ(access.resolvedFolder(at("p/q/r")), QStringLiteral("/"));
}

// Resolving skips the deleted "p/q", falls back to "p", and rewrites the store with a single
// change signal.
TEST_F(FolderAccessTest, DeletedFolderIsDroppedAndTheNextCandidateUsed) {
  FolderAccess access(*settings);
  grant(access, at("p"));
  grant(access, at("p/q"));
  ASSERT_TRUE(QDir(at("p/q")).removeRecursively());

  testing::SignalCounter changed(&access, &FolderAccess::foldersChanged);
  EXPECT_EQ(access.resolvedFolder(at("p/q/r")), at("p"));
  EXPECT_EQ(access.folders(), QStringList{at("p")});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(FolderAccess(*settings).readStore().keys(), QStringList{at("p")});
}

// A sibling, a child or no answer grants nothing and leaves the store key unset. A parent written
// with ".." and a trailing slash is standardised to "p" before it is stored.
TEST_F(FolderAccessTest, ChoosingTheParentGrantsItAndASiblingOrChildGrantsNothing) {
  FolderAccess access(*settings);
  QString asked;
  QString answer;
  access.setRequestAccess([&](const QString& folder) {
    asked = folder;
    return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
  });

  answer = at("p/sibling");
  EXPECT_EQ(access.askForAccess(at("p/q")), std::nullopt);
  EXPECT_EQ(asked, at("p/q"));
  answer = at("p/q/r");
  EXPECT_EQ(access.askForAccess(at("p/q")), std::nullopt);
  answer.clear();
  EXPECT_EQ(access.askForAccess(at("p/q")), std::nullopt);
  EXPECT_TRUE(access.folders().isEmpty());
  EXPECT_FALSE(settings->contains(FolderAccess::storeKey));

  answer = at("p/q/r/../..") + "/";
  EXPECT_EQ(access.askForAccess(at("p/q")), at("p"));
  EXPECT_EQ(access.folders(), QStringList{at("p")});
  EXPECT_EQ(access.readStore().value(at("p")), at("p").toUtf8());
}

// A chosen folder that does not exist is returned to the caller but never stored.
TEST_F(FolderAccessTest, AFolderThatCannotBeBookmarkedIsStillReturnedButNotStored) {
  FolderAccess access(*settings);
  const QString gone = at("p/gone");
  access.setRequestAccess([&](const QString&) { return std::optional<QString>(gone); });
  EXPECT_EQ(access.askForAccess(gone), gone);
  EXPECT_TRUE(access.folders().isEmpty());
}

// Removing a folder that was never granted emits no signal; a real removal is written, so a new
// object reads only "p/ab".
TEST_F(FolderAccessTest, ForgettingWritesTheStoreAndAnnouncesOnlyRealChanges) {
  FolderAccess access(*settings);
  grant(access, at("p/q"));
  grant(access, at("p/ab"));
  testing::SignalCounter changed(&access, &FolderAccess::foldersChanged);

  access.removeFolder(at("p/nothing"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(access.folders().size(), 2);

  access.removeFolder(at("p/q"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(access.folders(), QStringList{at("p/ab")});
  EXPECT_EQ(FolderAccess(*settings).folders(), QStringList{at("p/ab")});
}

// Sorting goes by code point with no case folding: "/Z" (U+005A) comes before "/a", and U+FF21
// comes before the emoji U+1F600, even though the emoji's first UTF-16 unit is smaller.
TEST_F(FolderAccessTest, FoldersAreSortedByPlainTextWithoutCaseFolding) {
  FolderAccess::Store store;
  for (const char* path : {"/b", "/a", "/Z", "/\U0001F600", "/\uFF21"})
    store.insert(QString::fromUtf8(path), "x");
  FolderAccess(*settings).save(store);
  FolderAccess access(*settings);
  EXPECT_EQ(access.folders(), (QStringList{"/Z", "/a", "/b", QString::fromUtf8("/\uFF21"),
                                           QString::fromUtf8("/\U0001F600")}));
}

// Constructing only reads the settings, so the file is never created.
TEST_F(FolderAccessTest, CreatingWritesNothing) {
  { FolderAccess access(*settings); }
  settings->sync();
  EXPECT_FALSE(ini.exists());
}

// The single entry that is not bytes makes the whole store read as empty. The first grant then
// moves the old map under unreadableKey before writing the new store.
TEST_F(FolderAccessTest, AnUnreadableStoreReadsEmptyAndIsKeptBeforeItIsReplaced) {
  QVariantMap map;
  map.insert(at("p"), at("p").toUtf8());
  map.insert(at("p/q"), 42);  // not bookmark data
  settings->setValue(FolderAccess::storeKey, map);
  settings->sync();

  auto fresh = ini.open();
  FolderAccess access(*fresh);
  EXPECT_TRUE(access.folders().isEmpty());
  EXPECT_EQ(access.resolvedFolder(at("p/q")), std::nullopt);

  grant(access, at("p/ab"));
  EXPECT_EQ(access.folders(), QStringList{at("p/ab")});
  EXPECT_EQ(fresh->value(unreadableKey(FolderAccess::storeKey)).toMap(), map);
  EXPECT_EQ(FolderAccess::decodeStore(QVariant(QStringLiteral("junk"))), std::nullopt);
}

// The prompt names only the folder's last component, set in curly quotes.
TEST(FolderAccessPromptTest, MessageNamesTheFolder) {
  EXPECT_EQ(FolderAccess::promptMessage(QStringLiteral("/home/u/Icons")),
            QString::fromUtf8("To save next to the originals, allow Sketchloom to write in "
                              "\u201CIcons\u201D. You can remove this later in Settings."));
  EXPECT_EQ(FolderAccess::promptButtonTitle(), "Allow");
}

}  // namespace
}  // namespace sketchloom
