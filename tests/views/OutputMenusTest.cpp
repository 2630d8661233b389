/*
 * Tests the copy menu, the export menu and the drag-out chip against the model built by
 * ImageListFixture, where each opened image becomes an item with or without a trace result. The
 * widgets take their labels and enabled state from the model's export format and the items'
 * results. A click on a button's main area uses the default format, and a menu action picks a
 * format of its own. Exports end either in an export document on the model, which feeds the save
 * dialog, or in a pending folder export with the folder picker shown. The chip drags a file that
 * DragPreparer writes ahead for each item, so tests wait for preparation and settle before reading
 * the files on disk.
 */
#include <gtest/gtest.h>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "ImageListFixture.h"
#include "views/DragPreparer.h"
#include "views/OutputMenus.h"

using namespace sketchloom;
using namespace sketchloom::testing;

namespace {

// Flattens the menu into its titles in order, writing separators as "---", so that one list
// comparison checks both the entries and where the separators fall. The button must have a menu,
// because menu() is dereferenced.
QStringList menuTitles(const QToolButton& button) {
  QStringList titles;
  for (QAction* action : button.menu()->actions())
    titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
  return titles;
}

// Returns the first action whose text matches exactly, or nullptr. Callers trigger the result
// straight away, so a title must match word for word, ellipsis included.
QAction* menuAction(const QToolButton& button, const QString& title) {
  for (QAction* action : button.menu()->actions())
    if (action->text() == title) return action;
  return nullptr;
}

class OutputMenusTest : public ImageListFixture {
 protected:
  // Waits until the preparations of the chip's and the rows' files end.
  void waitForPreparation(const TraceItem& item) {
    // Both conditions are polled, so a caller that reads preparedDrag() afterwards finds a
    // PreparedDrag in it. Because this sits in a helper, ASSERT_TRUE returns only from the helper
    // when the wait times out.
    ASSERT_TRUE(processEventsUntil([&] {
      return !DragPreparer::of(model).isPreparing(item.id()) &&
             item.preparedDrag().canConvert<PreparedDrag>();
    }));
  }
};

}  // namespace

// The widgets are built once, and the model's format is then changed under them, so the labels
// must follow later changes and not only the format present at construction.
TEST_F(OutputMenusTest, LabelsFollowTheDefaultFormat) {
  auto item = openImage("logo");
  auto other = openImage("mark");
  CopyMenu copy(model, item);
  ExportMenu exportOne(model, {item});
  ExportMenu exportTwo(model, {item, other});
  DragOutChip chip(model, item);

  struct Case {
    ExportFormat format;
    const char* copy;
    const char* exportOne;
    const char* drag;
    const char* dragHelp;
    const char* dragAccessible;
  } cases[] = {
      {ExportFormat::svg, "Copy SVG", "Export SVG…", "Drag SVG",
       "Drag into File Manager, Figma or Xcode to drop the SVG file", "Drag out as SVG"},
      {ExportFormat::pdf, "Copy PDF", "Export PDF…", "Drag PDF",
       "Drag into File Manager, Figma or Xcode to drop the PDF file", "Drag out as PDF"},
      {ExportFormat::swiftUI, "Copy SwiftUI", "Export SwiftUI…", "Drag SwiftUI",
       "Drag into File Manager, Figma or Xcode to drop the SwiftUI Shape file",
       "Drag out as SwiftUI Shape"},
      {ExportFormat::vectorDrawable, "Copy VectorDrawable", "Export VectorDrawable…",
       "Drag VectorDrawable",
       "Drag into File Manager, Figma or Xcode to drop the Android VectorDrawable file",
       "Drag out as Android VectorDrawable"},
      {ExportFormat::react, "Copy React", "Export React…", "Drag React",
       "Drag into File Manager, Figma or Xcode to drop the React Component file",
       "Drag out as React Component"},
      {ExportFormat::imageSet, "Copy PDF", "Export Image Set…", "Drag Image Set",
       "Drag into File Manager, Figma or Xcode to drop the Xcode Image Set file",
       "Drag out as Xcode Image Set"},
  };
  // rawValue() only tags failure messages with the format being checked.
  for (const Case& c : cases) {
    model.setExportFormat(c.format);
    const QString format = QString::fromUtf8(c.format.rawValue());
    EXPECT_EQ(copy.text(), c.copy) << format.toStdString();
    EXPECT_EQ(exportOne.text(), c.exportOne) << format.toStdString();
    // With several items the label counts files and ignores the format, so it stays "Export 2
    // Files…" in every case.
    EXPECT_EQ(exportTwo.text(), "Export 2 Files…") << format.toStdString();
    EXPECT_EQ(chip.label(), c.drag) << format.toStdString();
    EXPECT_EQ(chip.toolTip(), c.dragHelp) << format.toStdString();
    EXPECT_EQ(chip.accessibleName(), c.dragAccessible) << format.toStdString();
  }

  // Icon-only keeps the label for the accessible name and the tooltip's help.
  copy.setIconOnly(true);
  EXPECT_EQ(copy.toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The loop ended on imageSet, whose copy label is "Copy PDF". That is why icon-only mode keeps
  // that text as the accessible name.
  EXPECT_EQ(copy.accessibleName(), "Copy PDF");
  EXPECT_EQ(copy.toolTip(), "Copy in the default format, or pick another from the menu");
  EXPECT_EQ(exportOne.toolTip(), "Export in the default format, or pick another from the menu");
  // Dropping the label must narrow the chip, so its size hint is measured before and after.
  const int wide = chip.sizeHint().width();
  chip.setIconOnly(true);
  EXPECT_LT(chip.sizeHint().width(), wide);
}

TEST_F(OutputMenusTest, MenusOfferEveryFormat) {
  auto item = openImage("logo");
  CopyMenu copy(model, item);
  ExportMenu exporter(model, {item});
  // The copy menu has no image-set entry and sets Data URI apart after a separator. The export
  // menu ends with the image set, whose "into…" wording marks the folder export.
  EXPECT_EQ(menuTitles(copy), (QStringList{"Copy as SVG", "Copy as PDF", "Copy as SwiftUI Shape",
                                           "Copy as Android VectorDrawable",
                                           "Copy as React Component", "---", "Copy as Data URI"}));
  EXPECT_EQ(menuTitles(exporter),
            (QStringList{"Export as SVG…", "Export as PDF…", "Export as SwiftUI Shape…",
                         "Export as Android VectorDrawable…", "Export as React Component…",
                         "Export as Xcode Image Set into…"}));
}

// "new" is opened without a result. Every menu whose items include it starts disabled, and so does
// a menu with no items, which still reads "Export 0 Files…".
TEST_F(OutputMenusTest, EnabledOnlyWithEveryTraceThere) {
  auto traced = openImage("logo");
  auto first = openImage("new", false);
  CopyMenu copy(model, first);
  ExportMenu both(model, {traced, first});
  ExportMenu none(model, {});
  EXPECT_FALSE(copy.isEnabled());
  EXPECT_FALSE(both.isEnabled());
  EXPECT_FALSE(none.isEnabled());
  EXPECT_EQ(none.text(), "Export 0 Files…");

  // Giving the untraced item a result enables both menus, the single copy menu and the two-item
  // export.
  first->setResult(twoSquareResult());
  EXPECT_TRUE(copy.isEnabled());
  EXPECT_TRUE(both.isEnabled());

  // A retrace keeps the previous result, so the menus stay usable meanwhile.
  engine->traceGate.latch();
  // With the engine's gate latched, the new trace stays in progress, so the checks run while
  // isTracing() is true. cancelTracing() ends it before teardown.
  first->trace(TraceOptions{}, false);
  EXPECT_TRUE(first->isTracing());
  EXPECT_TRUE(copy.isEnabled());
  EXPECT_TRUE(both.isEnabled());
  first->cancelTracing();
}

TEST_F(OutputMenusTest, CopyPutsTheDefaultOrTheChosenFormatOnTheClipboard) {
  auto item = openImage("logo");
  CopyMenu copy(model, item);
  copy.show();
  // The clipboard is cleared so that the first wait cannot pass on text left over from earlier.
  QGuiApplication::clipboard()->clear();

  // The click lands 8 points from the left edge, on the main area, so it copies in the default
  // format (SVG here) and does not open the menu.
  QTest::mouseClick(&copy, Qt::LeftButton, {}, QPoint(8, copy.height() / 2));
  ASSERT_TRUE(
      processEventsUntil([] { return QGuiApplication::clipboard()->text().startsWith("<svg"); }));

  menuAction(copy, "Copy as React Component")->trigger();
  ASSERT_TRUE(processEventsUntil([] {
    // The component is named "Logo" from the file name "logo", so this text marks the React
    // output.
    return QGuiApplication::clipboard()->text().contains("export default function Logo");
  }));

  menuAction(copy, "Copy as PDF")->trigger();
  ASSERT_TRUE(processEventsUntil(
      [] { return QGuiApplication::clipboard()->mimeData()->hasFormat("application/pdf"); }));

  menuAction(copy, "Copy as Data URI")->trigger();
  ASSERT_TRUE(processEventsUntil(
      [] { return QGuiApplication::clipboard()->text().startsWith("data:image/svg+xml"); }));
}

TEST_F(OutputMenusTest, ExportGoesToTheSaveDialogOrTheFolderPicker) {
  auto item = openImage("logo");
  auto other = openImage("mark");
  ExportMenu one(model, {item});
  one.show();

  QTest::mouseClick(&one, Qt::LeftButton, {}, QPoint(8, one.height() / 2));
  // One item with a non-image-set format goes to the save dialog, which receives a document named
  // after the image with the format's extension.
  ASSERT_TRUE(processEventsUntil([&] { return model.exportDocument().has_value(); }));
  EXPECT_EQ(model.exportDocument()->filename, "logo.svg");
  // The document is reset so that it does not carry over into the folder-picker checks that
  // follow.
  model.setExportDocument(std::nullopt);

  // An image set never goes through the save dialog, even for one image.
  menuAction(one, "Export as Xcode Image Set into…")->trigger();
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::imageSet);
  EXPECT_EQ(model.pendingFolderExport().ids, QList<QUuid>{item->id()});
  model.setShowingFolderPicker(false);

  // With two items, even a format that one item would save through the dialog goes to the folder
  // picker. The ids keep the order in which the items were given.
  ExportMenu two(model, {item, other});
  menuAction(two, "Export as PDF…")->trigger();
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::pdf);
  EXPECT_EQ(model.pendingFolderExport().ids, (QList<QUuid>{item->id(), other->id()}));
}

TEST_F(OutputMenusTest, TheChipDragsThePreparedFileOrOneWrittenOnRequest) {
  auto item = openImage("logo");
  auto chip = std::make_unique<DragOutChip>(model, item);
  waitForPreparation(*item);
  const QString prepared = item->preparedDrag().value<PreparedDrag>().path;
  EXPECT_EQ(QFileInfo(prepared).fileName(), "logo.svg");

  // A prepared drag offers only a URI list, pointing at the file already written.
  auto ready = chip->dragData();
  EXPECT_EQ(ready->formats(), QStringList{"text/uri-list"});
  EXPECT_EQ(ready->urls(), QList<QUrl>{QUrl::fromLocalFile(prepared)});

  // Asked before the new file is ready: the drop target gets it on request.
  model.setExportFormat(ExportFormat::react);
  EXPECT_TRUE(DragPreparer::of(model).isPreparing(item->id()));
  auto onRequest = chip->dragData();
  EXPECT_EQ(onRequest->formats(), QStringList{"text/uri-list"});
  const QList<QUrl> urls = onRequest->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(QFileInfo(urls.front().toLocalFile()).fileName(), "Logo.jsx");
  EXPECT_TRUE(QFileInfo(urls.front().toLocalFile()).isFile());

  // Without a trace there is nothing to drag.
  auto untraced = openImage("new", false);
  // Pointing the chip at an untraced item leaves the drag data with no formats at all.
  chip->setItem(untraced);
  EXPECT_TRUE(chip->dragData()->formats().isEmpty());
}

TEST_F(OutputMenusTest, AnUnchangedKeyIsNeverWrittenTwice) {
  auto item = openImage("logo");
  DragOutChip chip(model, item);
  // Two chips on one item share one prepared file, so only one file exists after settling.
  DragOutChip second(model, item);  // another view of the same image
  waitForPreparation(*item);
  settle();
  const QStringList files = dragFiles();
  EXPECT_EQ(files.size(), 1);

  // The background and the outline setting are display-only and do not change the file, so the
  // same path stays on disk.
  model.setBackground(PreviewBackground::dark);  // no part of the file
  model.setShowOutlines(true);
  settle();
  EXPECT_EQ(dragFiles(), files);

  // A new key replaces the file nobody was handed.
  model.setFilenameSuffix("-2");
  waitForPreparation(*item);
  settle();
  ASSERT_EQ(dragFiles().size(), 1);
  EXPECT_TRUE(dragFiles().front().endsWith("/logo-2.svg"));
}

TEST_F(OutputMenusTest, AChipGoneWhilePreparingLeavesNoFile) {
  auto item = openImage("logo");
  auto chip = std::make_unique<DragOutChip>(model, item);
  EXPECT_TRUE(DragPreparer::of(model).isPreparing(item->id()));
  // Destroying the only chip mid-preparation releases the item's hold. After settling, no file is
  // left, and the item has no prepared drag.
  chip.reset();
  EXPECT_FALSE(DragPreparer::of(model).isHeld(item->id()));
  settle();
  EXPECT_TRUE(dragFiles().isEmpty());
  EXPECT_FALSE(item->preparedDrag().isValid());
}
