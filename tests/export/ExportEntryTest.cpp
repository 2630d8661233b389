// The export entry: which road each image takes, the single file handed to
// the save dialog, and the generation that outdates a render still running.

#include <gtest/gtest.h>

#include "../model/SignalCounter.h"
#include "ExportFixture.h"
#include "export/ExportRendering.h"
#include "model/GuiThread.h"

namespace sketchloom {
namespace {

namespace fs = std::filesystem;
using testing::folderNames;
using testing::SignalCounter;
using Names = std::vector<std::string>;

// The status shown while a single file is being rendered; it ends in the one-character ellipsis
// U+2026, so comparisons must use that character and not three dots.
const QString preparing = QStringLiteral("Preparing export\u2026");

class ExportEntryTest : public testing::ExportTest {
 protected:
  // Waits for every render under way to arrive (or be dropped).
  void settleRenders() {
    // Blocks until every job in the background pool has finished, then lets the GUI thread handle
    // what those jobs left queued, so each render has been applied or dropped before the test
    // checks the model.
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
  }

  // Builds the bytes the model should produce by calling renderExportData directly with the item's
  // current result, layer edits, effective output options and base name; since it reads the item's
  // state at call time, a test that changes the item must call it first.
  QByteArray rendered(const TraceItem& item, ExportFormat format) const {
    const Bytes bytes =
        renderExportData(*item.result(), item.layerEdits(), model.effectiveSettings(item).output,
                         model.exportBaseName(item).toStdString(), format);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  }
};

// The file name joins prefix, image name and suffix, then adds the format's extension: "icon-" +
// "logo" + "-dark" + ".pdf". The document is absent until the render lands, and its arrival clears
// the "Preparing" status.
TEST_F(ExportEntryTest, OneImageIsRenderedForTheSaveDialog) {
  model.setFilenamePrefix(QStringLiteral("icon-"));
  model.setFilenameSuffix(QStringLiteral("-dark"));
  auto logo = open("logo");

  model.exportItems({logo}, ExportFormat::pdf);
  EXPECT_EQ(status(), preparing);
  EXPECT_FALSE(model.exportDocument());
  settleRenders();

  ASSERT_TRUE(model.exportDocument());
  EXPECT_EQ(model.exportDocument()->filename, QStringLiteral("icon-logo-dark.pdf"));
  EXPECT_EQ(model.exportDocument()->contentType, QStringLiteral("application/pdf"));
  EXPECT_EQ(model.exportDocument()->data, rendered(*logo, ExportFormat::pdf));
  EXPECT_TRUE(model.exportDocument()->data.startsWith("%PDF"));
  EXPECT_FALSE(model.statusMessage());
  EXPECT_FALSE(model.showingFolderPicker());
}

// Each case picks how many opened and pasted images are exported, in which format, and whether
// saving beside originals is on; it then checks whether one file reaches the save dialog and which
// images wait for the folder picker.
TEST_F(ExportEntryTest, RoutesByCountFormatAndSource) {
  struct Case {
    const char* what;
    bool nextToOriginals;
    int pasted;
    int opened;
    std::optional<ExportFormat> format;
    // True when exactly one file is handed to the save dialog.
    bool document;
    int pending;  // images waiting for the folder picker
    ExportFormat pendingFormat;
  } cases[] = {
      {"one pasted image, default format", false, 1, 0, std::nullopt, true, 0, ExportFormat::svg},
      {"one opened image, setting off", false, 0, 1, ExportFormat::react, true, 0,
       ExportFormat::svg},
      {"one image set", false, 1, 0, ExportFormat::imageSet, false, 1, ExportFormat::imageSet},
      {"two images", false, 1, 1, ExportFormat::svg, false, 2, ExportFormat::svg},
      {"two images, default format", false, 2, 0, std::nullopt, false, 2,
       ExportFormat::vectorDrawable},
      {"one opened image, setting on", true, 0, 1, ExportFormat::svg, false, 0, ExportFormat::svg},
      {"two opened images, setting on", true, 0, 2, ExportFormat::svg, false, 0, ExportFormat::svg},
      {"opened and pasted, setting on", true, 1, 1, ExportFormat::svg, true, 0, ExportFormat::svg},
      {"opened and two pasted, setting on", true, 2, 1, ExportFormat::svg, false, 2,
       ExportFormat::svg},
      {"nothing", false, 0, 0, ExportFormat::svg, false, 0, ExportFormat::svg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model for every case, so the export generation counts from zero and reads 1 after
    // the single request.
    AppModel model(*settings);
    model.setScheduler(scheduler);
    model.setFileRevealer(revealer);
    model.setExportFormat(ExportFormat::vectorDrawable);
    model.setSaveNextToOriginals(c.nextToOriginals);
    const QString source = folder(QStringLiteral("source"));
    // Records the source folder in folder access, so opened images have a granted folder to be
    // saved beside.
    model.folderAccess().storeBookmark(source);
    AppModel::ItemList items;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Opened images come first and get a file URL in the source folder; the remaining ones have no
    // URL and count as pasted.
    for (int i = 0; i < c.opened + c.pasted; ++i) {
      std::optional<QUrl> url;
      if (i < c.opened) url = QUrl::fromLocalFile(source + QStringLiteral("/o%1.png").arg(i));
      items.push_back(TraceItem::create(image, QStringLiteral("i%1").arg(i), url, engine));
      items.back()->setResult(testing::squareResult("#ff0000"));
    }
    model.setItems(items);

    model.exportItems(items, c.format);
    EXPECT_EQ(model.exportGeneration(), 1);
    EXPECT_EQ(model.showingFolderPicker(), c.pending > 0);
    EXPECT_EQ(model.pendingFolderExport().ids.size(), c.pending);
    if (c.pending > 0) {
      EXPECT_EQ(model.pendingFolderExport().format, c.pendingFormat);
      // The opened image went next to its original; the rest wait in order.
      QList<QUuid> expected;
      // With the setting on, the first c.opened items were saved beside their originals and are
      // skipped. For "opened and two pasted", that gives start index 1 and two pasted ids waiting.
      for (std::size_t i = std::size_t(c.nextToOriginals ? c.opened : 0); i < items.size(); ++i)
        expected.append(items[i]->id());
      EXPECT_EQ(model.pendingFolderExport().ids, expected);
    }
    const int besideOriginals = c.nextToOriginals ? c.opened : 0;
    const fs::path sourcePath(source.toStdString());
    // Loops until document presence, the number of files beside the originals and a status other
    // than "Saving…" all match the case.
    EXPECT_TRUE(settle([&] {
      return model.exportDocument().has_value() == c.document &&
             int(folderNames(sourcePath).size()) == besideOriginals &&
             model.statusMessage() != QStringLiteral("Saving\u2026");
    }));
    // Every case uses the same "source" folder, so it is removed to let the next case count its
    // files from zero.
    fs::remove_all(fs::path(source.toStdString()));
  }
}

// An image without a trace still uses up a generation, yet yields no document and leaves the
// earlier status alone.
TEST_F(ExportEntryTest, AnUntracedImageGetsNoDocumentAndNoStatus) {
  auto untraced = open("untraced", std::nullopt);
  model.setStatusMessage(QStringLiteral("Kept"));
  model.exportItems({untraced}, ExportFormat::svg);
  settleRenders();
  EXPECT_EQ(model.exportGeneration(), 1);
  EXPECT_EQ(status(), QStringLiteral("Kept"));
  EXPECT_FALSE(model.exportDocument());
}

// The second request takes a newer generation, so the first render is dropped on arrival and the
// document signal fires only once, for "second".
TEST_F(ExportEntryTest, OnlyTheLastOfTwoQuickRequestsReachesTheDialog) {
  auto first = open("first");
  auto second = open("second");
  SignalCounter documents(&model, &AppModel::exportDocumentChanged);

  model.exportItems({first}, ExportFormat::svg);
  model.exportItems({second}, ExportFormat::svg);
  settleRenders();

  EXPECT_EQ(documents.count(), 1);
  ASSERT_TRUE(model.exportDocument());
  EXPECT_EQ(model.exportDocument()->filename, QStringLiteral("second.svg"));
  EXPECT_FALSE(model.statusMessage());
}

// The empty request raises the generation to 2, which outdates the running render and removes its
// "Preparing" status right away.
TEST_F(ExportEntryTest, AnEmptyRequestOutdatesTheRenderAndClearsItsProgress) {
  auto logo = open("logo");
  model.exportItems({logo}, ExportFormat::svg);
  ASSERT_EQ(status(), preparing);

  model.exportItems({}, ExportFormat::svg);
  EXPECT_EQ(model.exportGeneration(), 2);
  EXPECT_FALSE(model.statusMessage());
  settleRenders();
  EXPECT_FALSE(model.exportDocument());
  EXPECT_FALSE(model.showingFolderPicker());
}

// The finished render clears only its own progress status; a status set after the request stays in
// place.
TEST_F(ExportEntryTest, ARenderLeavesAStatusSetMeanwhile) {
  auto logo = open("logo");
  model.exportItems({logo}, ExportFormat::svg);
  model.setStatusMessage(QStringLiteral("Copied"));
  settleRenders();
  EXPECT_TRUE(model.exportDocument());
  EXPECT_EQ(status(), QStringLiteral("Copied"));
}

// The request fixes the item's edits, output options, name and format when it is made. The hidden
// layer, fill, prefix and PDF format set afterwards change neither the file name nor the bytes.
TEST_F(ExportEntryTest, TheFileIsRenderedAsTheRequestFoundIt) {
  auto logo = open("logo");
  const QByteArray before = rendered(*logo, ExportFormat::svg);

  model.exportItems({logo}, std::nullopt);
  LayerEdits hidden;
  hidden["#ff0000"].isHidden = true;
  logo->setLayerEdits(hidden);
  OutputOptions output;
  output.fill = FillOption::currentColor;
  model.setOutputOptions(output);
  model.setFilenamePrefix(QStringLiteral("late-"));
  model.setExportFormat(ExportFormat::pdf);
  settleRenders();

  ASSERT_TRUE(model.exportDocument());
  EXPECT_EQ(model.exportDocument()->filename, QStringLiteral("logo.svg"));
  EXPECT_EQ(model.exportDocument()->data, before);
}

// Prefix, name and suffix that are only spaces sanitise to an empty base name, which becomes
// "Image".
TEST_F(ExportEntryTest, ANameThatSanitisesToNothingIsImage) {
  model.setFilenamePrefix(QStringLiteral(" "));
  model.setFilenameSuffix(QStringLiteral("  "));
  auto blank = open(QStringLiteral(" "));
  model.exportItems({blank}, ExportFormat::svg);
  settleRenders();
  ASSERT_TRUE(model.exportDocument());
  EXPECT_EQ(model.exportDocument()->filename, QStringLiteral("Image.svg"));
}

TEST_F(ExportEntryTest, SavingBesideTheOriginalThenOfferingThePastedImage) {
  model.setSaveNextToOriginals(true);
  const QString source = folder(QStringLiteral("source"));
  model.folderAccess().storeBookmark(source);
  auto opened = open("opened", "#ff0000", source + QStringLiteral("/opened.png"));
  auto pasted = open("Pasted Image");

  model.exportItems({opened, pasted}, ExportFormat::svg);
  // "Saving…" came first and gave way to the single file's progress.
  EXPECT_EQ(status(), preparing);
  // Waits until the pasted image's document has arrived and a status is showing; that status then
  // reports the save beside the original.
  ASSERT_TRUE(settle([&] { return model.exportDocument().has_value() && model.statusMessage(); }));

  EXPECT_EQ(model.exportDocument()->filename, QStringLiteral("Pasted Image.svg"));
  EXPECT_EQ(folderNames(root() / "source"), Names{"opened.svg"});
  EXPECT_EQ(status(), QStringLiteral("Saved next to the original"));
  EXPECT_FALSE(model.showingFolderPicker());
}

}  // namespace
}  // namespace sketchloom
