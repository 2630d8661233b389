// The settings file written away from the GUI thread: every change reaches
// the real INI file, in the order made, and a change made just before the
// program ends is written before it does.

#include <memory>

#include <gtest/gtest.h>

#include <QSettings>

#include "IniFile.h"
#include "ModelFixture.h"
#include "export/RecentImages.h"
#include "model/SettingsFileWriter.h"

namespace sketchloom {
namespace {

using testing::IniFile;
using testing::processEventsUntil;

// What a new process reads from the file.
QVariant storedValue(const IniFile& ini, const QString& key) {
  // A store opened on the same file in this process would share the pending
  // changes; reading the text of the file itself shows what was written.
  const QString copy = ini.folder() + QStringLiteral("/copy.ini");
  QFile::remove(copy);
  QFile::copy(ini.path(), copy);
  QVariant value = QSettings(copy, QSettings::IniFormat).value(key);
  QFile::remove(copy);
  return value;
}

TEST(SettingsFileWriterTest, EachChangeReachesTheFileInOrder) {
  IniFile ini("[General]\nkept=1\n");
  auto settings = ini.open();
  SettingsFileWriter writer(*settings);
  int writes = 0;
  QObject::connect(&writer, &SettingsFileWriter::written, [&] { ++writes; });

  settings->setValue("first", "a");
  ASSERT_TRUE(processEventsUntil([&] { return writes == 1; }));
  EXPECT_EQ(storedValue(ini, "first").toString(), "a");
  EXPECT_EQ(storedValue(ini, "kept").toString(), "1");

  // Changes in quick succession, some while a write is under way: the file
  // ends with the last of them.
  for (int round = 0; round < 20; ++round) {
    settings->setValue("counter", round);
    if (round % 3 == 0) settings->remove("first");
    if (round % 3 == 1) settings->setValue("first", round);
    QCoreApplication::processEvents();
  }
  writer.waitForWrites();
  QCoreApplication::processEvents();
  writer.waitForWrites();
  EXPECT_EQ(storedValue(ini, "counter").toInt(), 19);
  EXPECT_EQ(storedValue(ini, "first").toInt(), 19);
  EXPECT_EQ(settings->status(), QSettings::NoError);
}

TEST(SettingsFileWriterTest, AChangeMadeJustBeforeTheEndIsWritten) {
  IniFile ini;
  {
    auto settings = ini.open();
    SettingsFileWriter writer(*settings);
    settings->setValue("early", "yes");
    QCoreApplication::processEvents();  // the write is under way, or done
    settings->setValue("late", "too");
    // The writer goes, then the store, as when the application ends.
  }
  EXPECT_EQ(storedValue(ini, "early").toString(), "yes");
  EXPECT_EQ(storedValue(ini, "late").toString(), "too");
}

TEST(SettingsFileWriterTest, TheRecentListOfTheModelIsWrittenBeforeTheEnd) {
  IniFile ini;
  QTemporaryDir images;
  const QString file = images.filePath("logo.png");
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(file));
  {
    auto settings = ini.open();
    SettingsFileWriter writer(*settings);
    AppModel model(*settings);
    model.addImages({QUrl::fromLocalFile(file)});
    ASSERT_TRUE(processEventsUntil([&] { return !model.isAddingImages(); }));
    ASSERT_EQ(model.recentImages().entries().size(), 1);
  }
  const auto stored = RecentImages::decode(storedValue(ini, RecentImages::storeKey));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1);
  EXPECT_TRUE(stored->front().path.endsWith("/logo.png")) << stored->front().path.toStdString();
}

}  // namespace
}  // namespace sketchloom
