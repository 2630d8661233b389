// Folder batches: the waiting batch, the numbering that never replaces a file,
// failures that keep what was written, batches one after another and the
// still-tracing count.

#include <gtest/gtest.h>

#include "ExportFixture.h"

namespace sketchloom {
namespace {

using testing::fileText;
using testing::folderNames;
using testing::putFile;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Adds the folder-picker route on top of the shared export fixture. The status reads "Exporting…"
// while a batch runs and is cleared when it ends, so settling on an empty status waits for the
// batch to finish.
class BatchExportTest : public testing::ExportTest {
 protected:
  // The folder picker's road: the request, then the user's folder.
  void exportThroughPicker(const AppModel::ItemList& items, ExportFormat format,
                           const QString& destination) {
    // The request records the items and the format and opens the picker. exportPending then starts
    // writing into the chosen folder.
    model.requestFolderExport(items, format);
    model.exportPending(destination);
    ASSERT_EQ(status(), QStringLiteral("Exporting\u2026"));
    ASSERT_TRUE(settle([&] { return !model.statusMessage(); }));
  }
};

// logo.svg and logo 2.svg already exist and keep their text. The two new "logo" images take the
// next free numbers in list order, 3 and 4, and "other" keeps its plain name. The folder is
// revealed once and no alert is raised.
TEST_F(BatchExportTest, NumbersAroundExistingFilesAndWithinTheBatch) {
  const QString out = folder("out");
  putFile(root() / "out/logo.svg", "old");
  putFile(root() / "out/logo 2.svg", "older");
  auto first = open("logo", "#ff0000");
  auto second = open("logo", "#00ff00");
  auto other = open("other", "#0000ff");

  exportThroughPicker({first, second, other}, ExportFormat::svg, out);

  EXPECT_EQ(folderNames(root() / "out"),
            (Names{"logo 2.svg", "logo 3.svg", "logo 4.svg", "logo.svg", "other.svg"}));
  EXPECT_EQ(fileText(root() / "out/logo.svg"), "old");
  EXPECT_EQ(fileText(root() / "out/logo 2.svg"), "older");
  EXPECT_NE(fileText(root() / "out/logo 3.svg").find("#ff0000"), std::string::npos);
  EXPECT_NE(fileText(root() / "out/logo 4.svg").find("#00ff00"), std::string::npos);
  EXPECT_NE(fileText(root() / "out/other.svg").find("#0000ff"), std::string::npos);
  ASSERT_EQ(revealer->revealed.size(), 1u);
  EXPECT_EQ(revealer->revealed[0], QStringList{out});
  EXPECT_FALSE(model.alertMessage());
}

// Image sets are numbered like files: the taken, empty Logo.imageset is left untouched and the new
// set goes into "Logo 2.imageset".
TEST_F(BatchExportTest, ImageSetBesideATakenOneGetsTheNextNumber) {
  const QString out = folder("out");
  fs::create_directory(root() / "out/Logo.imageset");
  auto logo = open("Logo");

  exportThroughPicker({logo}, ExportFormat::imageSet, out);

  EXPECT_EQ(folderNames(root() / "out"), (Names{"Logo 2.imageset", "Logo.imageset"}));
  EXPECT_TRUE(fs::is_empty(root() / "out/Logo.imageset"));
  EXPECT_EQ(folderNames(root() / "out/Logo 2.imageset"), (Names{"Contents.json", "Logo.pdf"}));
}

// A 300-character name is too long for the file system. a.svg stays written, c is never written,
// the alert carries the system's error text, and a failed batch is not revealed.
TEST_F(BatchExportTest, AWriteFailureStopsTheBatchKeepsEarlierFilesAndIsNotRevealed) {
  const QString out = folder("out");
  const QString tooLong(300, QLatin1Char('b'));
  auto a = open("a");
  auto b = open(tooLong);
  auto c = open("c");

  exportThroughPicker({a, b, c}, ExportFormat::svg, out);

  EXPECT_EQ(alert(), QStringLiteral("Couldn't save ") + tooLong +
                         QStringLiteral(".svg: File name too long"));
  EXPECT_EQ(folderNames(root() / "out"), Names{"a.svg"});
  EXPECT_TRUE(revealer->revealed.empty());
}

// When an image set fails, its partly written folder is not left behind; only the earlier set
// remains.
TEST_F(BatchExportTest, AFailureInsideAnImageSetLeavesNoHalfWrittenFolder) {
  const QString out = folder("out");
  auto a = open("a");
  auto b = open(QString(300, QLatin1Char('b')));

  exportThroughPicker({a, b}, ExportFormat::imageSet, out);

  EXPECT_TRUE(alert().startsWith(QStringLiteral("Couldn't save bbb")));
  EXPECT_TRUE(alert().endsWith(QStringLiteral(".imageset: File name too long")));
  EXPECT_EQ(folderNames(root() / "out"), Names{"a.imageset"});
}

// The second batch starts before the first ends, yet it numbers after the first batch's files. So
// the files hold red, green, blue and grey in that order. The last argument asks for a reveal, so
// two reveals mark both batches done.
TEST_F(BatchExportTest, TwoBatchesInQuickSuccessionAreWrittenOneAfterTheOther) {
  const QString out = folder("out");
  auto red = open("logo", "#ff0000");
  auto green = open("logo", "#00ff00");
  auto blue = open("logo", "#0000ff");
  auto grey = open("logo", "#808080");

  model.exportItems({red, green}, ExportFormat::svg, out, true);
  model.exportItems({blue, grey}, ExportFormat::svg, out, true);
  ASSERT_TRUE(settle([&] { return revealer->revealed.size() == 2; }));

  EXPECT_EQ(folderNames(root() / "out"),
            (Names{"logo 2.svg", "logo 3.svg", "logo 4.svg", "logo.svg"}));
  const char* expected[] = {"#ff0000", "#00ff00", "#0000ff", "#808080"};
  const char* files[] = {"logo.svg", "logo 2.svg", "logo 3.svg", "logo 4.svg"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(fileText(root() / "out" / files[i]).find(expected[i]), std::string::npos) << files[i];
  EXPECT_FALSE(model.statusMessage());
}

// An image with no trace result is skipped. The count of 2 of 3 appears as an alert after the
// folder is revealed.
TEST_F(BatchExportTest, UntracedImagesAreSkippedAndCountedAfterTheReveal) {
  const QString out = folder("out");
  auto a = open("a");
  auto untraced = open("untraced", std::nullopt);
  auto c = open("c");

  exportThroughPicker({a, untraced, c}, ExportFormat::svg, out);

  EXPECT_EQ(folderNames(root() / "out"), (Names{"a.svg", "c.svg"}));
  EXPECT_EQ(revealer->revealed.size(), 1u);
  EXPECT_EQ(alert(), QStringLiteral("Exported 2 of 3 images. The rest are still tracing."));
}

// Even with nothing written, the folder is still revealed and the alert counts 0 of 2.
TEST_F(BatchExportTest, NothingTracedWritesNothingButStillRevealsAndCounts) {
  const QString out = folder("out");
  auto a = open("a", std::nullopt);
  auto b = open("b", std::nullopt);

  exportThroughPicker({a, b}, ExportFormat::svg, out);

  EXPECT_TRUE(fs::is_empty(root() / "out"));
  EXPECT_EQ(revealer->revealed.size(), 1u);
  EXPECT_EQ(alert(), QStringLiteral("Exported 0 of 2 images. The rest are still tracing."));
}

// The pending batch keeps ids in list order and uses the format recorded when it was requested, so
// react writes .jsx files. Images closed in the meantime are dropped. The filename suffix is read
// when writing starts, so "-x" shows up as "X".
TEST_F(BatchExportTest, ThePendingBatchTakesListOrderOpenImagesAndItsRecordedFormat) {
  const QString out = folder("out");
  auto first = open("first");
  auto gone = open("gone");
  auto last = open("last");

  model.requestFolderExport({last, gone, first}, ExportFormat::react);
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().ids, (QList<QUuid>{last->id(), gone->id(), first->id()}));
  // Closed, and the default format changed, while the picker was open.
  model.setItems({first, last});
  model.setExportFormat(ExportFormat::pdf);
  model.setFilenameSuffix(QStringLiteral("-x"));

  model.exportPending(out);
  // After starting, the pending record is cleared of ids and carries the current default format.
  EXPECT_TRUE(model.pendingFolderExport().ids.isEmpty());
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::pdf);
  ASSERT_TRUE(settle([&] { return !model.statusMessage(); }));

  EXPECT_EQ(folderNames(root() / "out"), (Names{"FirstX.jsx", "LastX.jsx"}));
  EXPECT_FALSE(model.alertMessage());
}

// When every image is closed, nothing is written, yet the folder is revealed and no "still
// tracing" alert appears.
TEST_F(BatchExportTest, ABatchOfClosedImagesRevealsTheFolderAndSaysNothing) {
  const QString out = folder("out");
  auto gone = open("gone");
  model.requestFolderExport({gone}, ExportFormat::imageSet);
  model.setItems({});

  model.exportPending(out);
  ASSERT_TRUE(settle([&] { return !model.statusMessage(); }));

  EXPECT_TRUE(fs::is_empty(root() / "out"));
  EXPECT_EQ(revealer->revealed.size(), 1u);
  EXPECT_FALSE(model.alertMessage());
}

// The batch writes the images as they were when exportItems was called. The hidden layer and the
// late prefix don't reach the file. With the last argument false, there is no reveal.
TEST_F(BatchExportTest, TheBatchWritesTheImagesAsTheyWereWhenItStarted) {
  const QString out = folder("out");
  auto logo = open("logo");
  model.exportItems({logo}, ExportFormat::svg, out, false);
  LayerEdits hidden;
  hidden["#ff0000"].isHidden = true;
  logo->setLayerEdits(hidden);
  model.setFilenamePrefix(QStringLiteral("late-"));
  ASSERT_TRUE(settle([&] { return !model.statusMessage(); }));

  EXPECT_EQ(folderNames(root() / "out"), Names{"logo.svg"});
  EXPECT_NE(fileText(root() / "out/logo.svg").find("#ff0000"), std::string::npos);
  EXPECT_TRUE(revealer->revealed.empty());
}

// A finished batch clears only its own status message.
TEST_F(BatchExportTest, AStatusSetMeanwhileIsLeftAlone) {
  const QString out = folder("out");
  auto logo = open("logo");
  model.exportItems({logo}, ExportFormat::svg, out, true);
  model.setStatusMessage(QStringLiteral("Something else"));
  ASSERT_TRUE(settle([&] { return revealer->revealed.size() == 1; }));
  EXPECT_EQ(status(), QStringLiteral("Something else"));
}

// The writer renders several files at once; on any number of threads it
// writes the files, names and outcome of writing them one after the other,
// in an image-set batch too, and a failure keeps the files before it and no
// staged file after it.
TEST(BatchWriterThreadsTest, WritesWhatOneAfterTheOtherWrites) {
  // Twelve snapshots in six colours. Every third one is named "logo", so numbering happens within
  // the batch.
  std::vector<ExportSnapshot> snapshots;
  const char* colors[] = {"#ff0000", "#00ff00", "#0000ff", "#808080", "#123456", "#abcdef"};
  for (int i = 0; i < 12; ++i)
    snapshots.push_back(
        ExportSnapshot{testing::squareResult(colors[i % 6]),
                       {},
                       OutputOptions{},
                       i % 3 == 0 ? QStringLiteral("logo") : QStringLiteral("image %1").arg(i)});
  // For each format, 1, 3 and 8 threads must give the same names and texts. The old "logo" file
  // starts the numbering at 2, and 13 entries means 12 new ones plus that old file.
  for (const ExportFormat format : {ExportFormat::svg, ExportFormat::imageSet}) {
    std::vector<std::pair<Names, std::vector<std::string>>> written;
    for (const unsigned threads : {1u, 3u, 8u}) {
      QTemporaryDir dir;
      const fs::path folder = dir.path().toStdString();
      testing::putFile(folder / format.fileName("logo"), "old");
      const ExportBatchWriter::Outcome outcome =
          ExportBatchWriter::writeBatch(snapshots, format, dir.path(), threads);
      EXPECT_EQ(outcome.written, 12) << threads << " threads";
      EXPECT_FALSE(outcome.failure) << threads << " threads";
      const Names names = folderNames(folder);
      std::vector<std::string> texts;
      for (const std::string& name : names)
        texts.push_back(fs::is_directory(folder / name) ? fileText(folder / name / "Contents.json")
                                                        : fileText(folder / name));
      written.emplace_back(names, texts);
    }
    EXPECT_EQ(written[0].first.size(), 13u);
    EXPECT_EQ(written[1], written[0]) << "3 threads";
    EXPECT_EQ(written[2], written[0]) << "8 threads";
  }

  // With snapshot 4 given a name that is too long, only snapshots 0 to 3 are written: logo, image
  // 1, image 2 and logo 2. No file from after the failure stays, even when other threads have
  // already rendered it.
  snapshots[4].name = QString(300, QLatin1Char('b'));
  for (const unsigned threads : {1u, 4u}) {
    QTemporaryDir dir;
    const ExportBatchWriter::Outcome outcome =
        ExportBatchWriter::writeBatch(snapshots, ExportFormat::svg, dir.path(), threads);
    EXPECT_EQ(outcome.written, 4) << threads << " threads";
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, QStringLiteral("Couldn't save ") + QString(300, QLatin1Char('b')) +
                                    QStringLiteral(".svg: File name too long"));
    EXPECT_EQ(folderNames(dir.path().toStdString()),
              (Names{"image 1.svg", "image 2.svg", "logo 2.svg", "logo.svg"}))
        << threads << " threads";
  }
}

}  // namespace
}  // namespace sketchloom
