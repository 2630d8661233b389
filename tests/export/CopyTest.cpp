/*
 * Tests copying a traced item to a pasteboard with AppModel::copy and copyDataURI. The render runs
 * on the background pool and its answer is posted back, so each check first calls settle. A fake
 * pasteboard counts writes and reports a change count the test can bump, which looks to the model
 * like another writer. The cases cover which MIME representations each format puts, that only the
 * latest of overlapping copies is written, that a foreign write cancels a pending one, and that
 * the format and layer edits are read when copy is called.
 */
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThreadPool>

#include "ExportFixtures.h"
#include "export/ExportRendering.h"
#include "model/GuiThread.h"

using namespace sketchloom;
using namespace sketchloom::testing;

namespace {

// Records writes instead of using the system clipboard: count is what changeCount reports, so
// raising it from a test looks like an outside write, while writes counts only this model's writes
// and last keeps the newest contents.
class FakePasteboard final : public Pasteboard {
 public:
  long long changeCount() const override { return count; }
  void setContents(std::unique_ptr<QMimeData> contents) override {
    ++writes;
    ++count;
    last = std::move(contents);
  }
  long long count = 0;
  int writes = 0;
  std::unique_ptr<QMimeData> last;
};

// Copies rendered Bytes into a QByteArray so they compare directly with clipboard data.
QByteArray bytesOf(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Lets every render finish and its answer arrive.
void settle() {
  // The pool is drained first so every answer has been posted before events are processed; the
  // second round delivers anything posted while the first was handled.
  backgroundPool().waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace

TEST(CopyTest, EachFormatPutsItsRepresentations) {
  ExportTestModel fixture;
  AppModel& model = fixture.model();
  auto item = tracedItem("logo");
  const TraceResult result = *item->result();
  // Renders synchronously with no layer edits and default output options, giving the bytes a copy
  // in that format should put.
  auto expected = [&](ExportFormat format) {
    return bytesOf(renderExportData(result, {}, OutputOptions{}, "logo", format));
  };

  // On the system clipboard an SVG copy goes both as plain text and as image/svg+xml, with no PDF
  // flavour.
  model.copy(*item, ExportFormat::svg, SystemPasteboard::general());
  settle();
  const QMimeData* svg = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(svg->text().toUtf8(), expected(ExportFormat::svg));
  EXPECT_EQ(svg->data("image/svg+xml"), expected(ExportFormat::svg));
  EXPECT_FALSE(svg->hasFormat("application/pdf"));

  FakePasteboard board;
  // text and pdf say which single representation a format uses; the compared payload is read from
  // that one.
  struct Case {
    ExportFormat format;
    bool text;
    bool pdf;
  } cases[] = {{ExportFormat::pdf, false, true},
               {ExportFormat::imageSet, false, true},
               {ExportFormat::swiftUI, true, false},
               {ExportFormat::vectorDrawable, true, false},
               {ExportFormat::react, true, false}};
  for (const Case& c : cases) {
    model.copy(*item, c.format, board);
    settle();
    ASSERT_TRUE(board.last);
    EXPECT_EQ(board.last->hasText(), c.text) << c.format.rawValue();
    EXPECT_EQ(board.last->hasFormat("application/pdf"), c.pdf) << c.format.rawValue();
    EXPECT_FALSE(board.last->hasFormat("image/svg+xml"));
    EXPECT_EQ(c.text ? board.last->text().toUtf8() : board.last->data("application/pdf"),
              expected(c.format));
  }
  EXPECT_TRUE(board.last->text().contains("Logo"));  // React names its component
}

TEST(CopyTest, ANewerCopyOrAnotherWriterWins) {
  ExportTestModel fixture;
  AppModel& model = fixture.model();
  auto item = tracedItem("logo");
  FakePasteboard board;

  // Two copies in a row: only the second is written, once.
  model.copy(*item, ExportFormat::react, board);
  // Both copies start before either render answers, so only the second is written; the XML
  // prologue shows it was the VectorDrawable.
  model.copy(*item, ExportFormat::vectorDrawable, board);
  settle();
  EXPECT_EQ(board.writes, 1);
  EXPECT_TRUE(board.last->text().startsWith("<?xml"));

  // A data-URI copy overtakes a copy started just before it.
  model.copy(*item, ExportFormat::svg, board);
  model.copyDataURI(*item, board);
  settle();
  EXPECT_EQ(board.writes, 2);
  EXPECT_TRUE(board.last->text().startsWith("data:image/svg+xml"));

  // Someone else writes the pasteboard while the render runs.
  model.copy(*item, ExportFormat::svg, board);
  // The change count moves after the copy began, so its answer is dropped and writes stays at 2.
  ++board.count;
  settle();
  EXPECT_EQ(board.writes, 2);
}

TEST(CopyTest, NothingBeforeTheFirstTraceAndValuesAreTakenAtTheStart) {
  ExportTestModel fixture;
  AppModel& model = fixture.model();
  FakePasteboard board;
  auto untraced = tracedItem("new", std::nullopt);
  model.copy(*untraced, std::nullopt, board);
  model.copyDataURI(*untraced, board);
  settle();
  EXPECT_EQ(board.writes, 0);
  EXPECT_EQ(model.copyGeneration(), 0);

  // The default format and the hidden layer in force at the call count.
  auto item = tracedItem("logo");
  model.setExportFormat(ExportFormat::vectorDrawable);
  item->setLayerEdits({{"#ff0000", LayerEdit{std::nullopt, std::nullopt, true, false}}});
  // No explicit format, so the model's default applies; the format and edits are reset right after
  // the call, before the render answers.
  model.copy(*item, std::nullopt, board);
  model.setExportFormat(ExportFormat::svg);
  item->setLayerEdits({});
  settle();
  ASSERT_EQ(board.writes, 1);
  EXPECT_TRUE(board.last->text().contains("<vector"));
  EXPECT_EQ(board.last->text().count("<path"), 1);  // the red layer stayed hidden
}
