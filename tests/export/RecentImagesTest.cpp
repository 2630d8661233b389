/*
 * Checks RecentImages, a newest-first list of opened files stored in QSettings under storeKey as
 * JSON. Each test builds it on settings from a fresh IniFile and checks both the entries in memory
 * and what the settings hold or reload.
 */
#include "export/RecentImages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../model/IniFile.h"
#include "../model/SignalCounter.h"
#include "model/StoredValues.h"

namespace sketchloom {
namespace {

using testing::IniFile;

class RecentImagesTest : public ::testing::Test {
 protected:
  RecentImagesTest() : settings(ini.open()) {}

  // Writes a small file, parents included, so add() finds it.
  QString makeFile(const QString& relative) {
    const QString path = QDir(ini.folder()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("png");
    return path;
  }

  static QStringList paths(const RecentImages& recent) {
    QStringList list;
    for (const auto& entry : recent.entries()) list.append(entry.path);
    return list;
  }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
};

// Added oldest first, img12 ends newest and img1 and img2 drop off; a second instance on these
// settings reads the same list.
TEST_F(RecentImagesTest, TwelveFilesKeepTheLastTenNewestFirst) {
  QStringList files;
  for (int i = 1; i <= 12; ++i) files.append(makeFile(QStringLiteral("img%1.png").arg(i)));
  RecentImages recent(*settings);
  recent.add(files);

  QStringList expected;
  for (int i = 12; i >= 3; --i) expected.append(files[i - 1]);
  EXPECT_EQ(paths(recent), expected);
  EXPECT_EQ(paths(RecentImages(*settings)), expected);
  EXPECT_EQ(recent.entries().front().bookmark, files[11].toUtf8());
}

TEST_F(RecentImagesTest, RecordingAgainMovesToTheFront) {
  const QString a = makeFile("a.png"), b = makeFile("b.png"), c = makeFile("c.png");
  RecentImages recent(*settings);
  recent.add({a, b, c});
  EXPECT_EQ(paths(recent), (QStringList{c, b, a}));

  testing::SignalCounter changed(&recent, &RecentImages::entriesChanged);
  // A roundabout path to a.png matches its entry, which moves to the front instead of being added
  // twice, with one signal.
  recent.add({QDir(ini.folder()).filePath("./x/../a.png")});
  EXPECT_EQ(paths(recent), (QStringList{a, c, b}));
  EXPECT_EQ(changed.count(), 1);

  // Recording the newest again changes nothing, announces nothing, but saves.
  settings->remove(RecentImages::storeKey);
  recent.add({a});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(settings->contains(RecentImages::storeKey));
}

TEST_F(RecentImagesTest, AMissingFileIsNotRecordedAndADeletedOneIsRemovedOnResolve) {
  const QString a = makeFile("a.png"), b = makeFile("b.png");
  RecentImages recent(*settings);
  recent.add({a, QDir(ini.folder()).filePath("missing.png"), b});
  EXPECT_EQ(paths(recent), (QStringList{b, a}));

  // While the file exists, resolve returns the path and leaves the list alone.
  EXPECT_EQ(recent.resolve(a, recent.entries()[1].bookmark), a);
  EXPECT_EQ(paths(recent), (QStringList{b, a}));

  ASSERT_TRUE(QFile::remove(a));
  testing::SignalCounter changed(&recent, &RecentImages::entriesChanged);
  // Once the file is gone, resolve returns nullopt, drops the entry, signals once and saves, as
  // the reload shows.
  EXPECT_EQ(recent.resolve(a, recent.entries()[1].bookmark), std::nullopt);
  EXPECT_EQ(paths(recent), QStringList{b});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(paths(RecentImages(*settings)), QStringList{b});

  // A bookmark that is no path at all does not resolve either.
  EXPECT_EQ(recent.resolve(b, QByteArray("relative/b.png")), std::nullopt);
  // The failed resolve also removed b's entry, leaving the list empty.
  EXPECT_TRUE(recent.entries().isEmpty());
}

// The title is the bare file name until another entry shares it; then both add " — " and their
// folder's name, while z stays plain.
TEST_F(RecentImagesTest, TitlesNameTheFolderOnlyForRepeatedFileNames) {
  const QString x = makeFile("x/logo.png"), y = makeFile("y/logo.png"), z = makeFile("z/other.png");
  RecentImages recent(*settings);
  recent.add({x, z});
  EXPECT_EQ(recent.menuTitle(x), "logo.png");
  recent.add({y});
  EXPECT_EQ(recent.menuTitle(x), QString::fromUtf8("logo.png \u2014 x"));
  EXPECT_EQ(recent.menuTitle(y), QString::fromUtf8("logo.png \u2014 y"));
  EXPECT_EQ(recent.menuTitle(z), "other.png");
}

// setEntries saves at once; keys come out in alphabetical order, and the bytes 01 02 appear as
// base64.
TEST_F(RecentImagesTest, StoredFormIsAJsonArrayOfPathAndBase64Bookmark) {
  RecentImages recent(*settings);
  recent.setEntries({{QStringLiteral("/a/b.png"), QByteArray("\x01\x02", 2)}});
  EXPECT_EQ(settings->value(RecentImages::storeKey).toByteArray(),
            QByteArray(R"([{"bookmark":"AQI=","path":"/a/b.png"}])"));

  // An empty list is stored as "[]", not removed.
  recent.setEntries({});  // "Clear Menu"
  EXPECT_EQ(settings->value(RecentImages::storeKey).toByteArray(), QByteArray("[]"));
}

// Escaped INI text is read too; the duplicate path stays, "extra" is ignored and an empty bookmark
// decodes to an empty array.
TEST_F(RecentImagesTest, AStoredListIsTakenUnchangedAndTextIsAccepted) {
  ini.write(
      "[General]\nrecentImages=\"[{\\\"path\\\":\\\"/x.png\\\",\\\"bookmark\\\":\\\"\\\"},"
      "{\\\"path\\\":\\\"/x.png\\\",\\\"bookmark\\\":\\\"AQI=\\\",\\\"extra\\\":1}]\"\n");
  auto fresh = ini.open();
  RecentImages recent(*fresh);
  ASSERT_EQ(recent.entries().size(), 2);
  EXPECT_EQ(recent.entries()[0], (RecentImages::Entry{"/x.png", QByteArray()}));
  EXPECT_EQ(recent.entries()[1].bookmark, QByteArray("\x01\x02", 2));
}

TEST_F(RecentImagesTest, OneMalformedEntryEmptiesTheListAndItsRawValueSurvivesTheNextSave) {
  const QByteArray stored = R"([{"path":"/a.png","bookmark":"AQI="},{"path":"/b.png"}])";
  // One fault each: missing bookmark, non-base64 bookmark, numeric path, object for array, no
  // JSON; one bad entry rejects all.
  const char* unreadable[] = {
      R"([{"path":"/a.png","bookmark":"AQI="},{"path":"/b.png"}])",
      R"([{"path":"/a.png","bookmark":"not base64!"}])",
      R"([{"path":7,"bookmark":"AQI="}])",
      R"({"path":"/a.png","bookmark":"AQI="})",
      R"(not json)",
  };
  for (const char* text : unreadable)
    EXPECT_EQ(RecentImages::decode(QByteArray(text)), std::nullopt) << text;

  // Loading gives an empty list but leaves the unreadable bytes stored.
  settings->setValue(RecentImages::storeKey, stored);
  RecentImages recent(*settings);
  EXPECT_TRUE(recent.entries().isEmpty());
  EXPECT_EQ(settings->value(RecentImages::storeKey).toByteArray(), stored);

  recent.add({makeFile("c.png")});
  EXPECT_EQ(recent.entries().size(), 1);
  // The first save keeps the raw value under unreadableKey before writing the new list.
  EXPECT_EQ(settings->value(unreadableKey(RecentImages::storeKey)).toByteArray(), stored);
  // Once replaced by a readable list, later saves leave the kept value alone.
  recent.setEntries({});
  EXPECT_FALSE(settings->contains(unreadableKey(RecentImages::storeKey, 2)));
}

// Creating and destroying without a change, then syncing, leaves no ini file.
TEST_F(RecentImagesTest, CreatingWritesNothing) {
  { RecentImages recent(*settings); }
  settings->sync();
  EXPECT_FALSE(ini.exists());
}

}  // namespace
}  // namespace sketchloom
