// The File menu: recent images, the export commands and the two preferences.

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

using MenuFileTest = MenuFixture;

// Both the display path and the stored bytes are the same path.
RecentImages::Entry entry(const char* path) { return {QString::fromUtf8(path), QByteArray(path)}; }

// Only the two "logo.png" entries get their folder after a dash; "R&D.png" is unique and shows its
// ampersand, which plainTitle keeps when it sees it escaped.
TEST_F(MenuFileTest, RecentImagesAreToldApartByTheirFolderOnlyWhenNamesRepeat) {
  EXPECT_FALSE(action({"File", "Open Recent"})->isEnabled());
  EXPECT_TRUE(titles({"File", "Open Recent"}).isEmpty());

  model.recentImages().setEntries(
      {entry("/pictures/logo.png"), entry("/work/logo.png"), entry("/work/R&D.png")});
  EXPECT_TRUE(action({"File", "Open Recent"})->isEnabled());
  EXPECT_EQ(titles({"File", "Open Recent"}),
            (QStringList{"logo.png — pictures", "logo.png — work", "R&D.png", "-", "Clear Menu"}));

  // Clearing empties the list, and an empty Open Recent menu is disabled.
  trigger({"File", "Open Recent", "Clear Menu"});
  EXPECT_TRUE(model.recentImages().entries().isEmpty());
  EXPECT_FALSE(action({"File", "Open Recent"})->isEnabled());
  EXPECT_TRUE(titles({"File", "Open Recent"}).isEmpty());
}

// Dropping the entry frees the list it was chosen from; the alert still names
// it, and the entries around it stay.
TEST_F(MenuFileTest, AGoneRecentImageIsReportedAndDropped) {
  model.recentImages().setEntries(
      {entry("/nowhere/first.png"), entry("/nowhere/gone.png"), entry("/nowhere/last.png")});
  // The missing file produces an alert naming it, and only that entry leaves the menu.
  trigger({"File", "Open Recent", "gone.png"});
  EXPECT_EQ(model.alertMessage(),
            QString("\u201cgone.png\u201d can't be found. It may have been moved or deleted."));
  EXPECT_EQ(titles({"File", "Open Recent"}),
            (QStringList{"first.png", "last.png", "-", "Clear Menu"}));

  // The other two files are missing as well, so each is dropped in turn until the menu is empty.
  trigger({"File", "Open Recent", "first.png"});
  trigger({"File", "Open Recent", "last.png"});
  EXPECT_FALSE(action({"File", "Open Recent"})->isEnabled());
}

// b is selected and c is not traced yet, so this checks what each command passes.
TEST_F(MenuFileTest, ExportCommandsPassTheSelectionOrEveryImage) {
  const auto a = traced(makeFileItem(QStringLiteral("acorn")));
  const auto b = traced(makeFileItem(QStringLiteral("birch")));
  const auto c = makeFileItem(QStringLiteral("cedar"));
  open({a, b, c});
  select({b});

  // An image set always goes into a folder, one image too.
  trigger({"File", "Export As", "Export as Xcode Image Set…"});
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().ids, QList<QUuid>{b->id()});
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::imageSet);

  // Export All stays disabled until every image has been traced.
  EXPECT_FALSE(action({"File", "Export All…"})->isEnabled());
  traceAndWait(*c, TraceOptions{});
  EXPECT_TRUE(action({"File", "Export All…"})->isEnabled());
  // The flag is cleared so that the next check only passes if Export All sets it again.
  model.setShowingFolderPicker(false);
  trigger({"File", "Export All As", "Export All as React Component…"});
  EXPECT_TRUE(model.showingFolderPicker());
  // Export All passes every image in list order, whatever the selection.
  EXPECT_EQ(model.pendingFolderExport().ids, (QList<QUuid>{a->id(), b->id(), c->id()}));
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::react);
}

TEST_F(MenuFileTest, PreferencesAndTheImporter) {
  // The default formats behave as a group: checking one unchecks the others.
  trigger({"File", "Default Export Format", "Android VectorDrawable"});
  EXPECT_EQ(model.exportFormat(), ExportFormat::vectorDrawable);
  EXPECT_TRUE(action({"File", "Default Export Format", "Android VectorDrawable"})->isChecked());
  EXPECT_FALSE(action({"File", "Default Export Format", "SVG"})->isChecked());
  trigger({"File", "Save Next to Originals"});
  EXPECT_TRUE(model.saveNextToOriginals());
  trigger({"File", "Add Images…"});
  EXPECT_TRUE(model.showingImporter());

  // The order of the Export As submenu is fixed.
  EXPECT_EQ(titles({"File", "Export As"}),
            (QStringList{"Export as SVG…", "Export as PDF…", "Export as SwiftUI Shape…",
                         "Export as Android VectorDrawable…", "Export as React Component…",
                         "Export as Xcode Image Set…"}));
}

// A pasted image has no file, so it alone keeps the command disabled; adding an image from a file
// enables it.
TEST_F(MenuFileTest, ShowInFileManagerNeedsASelectedFile) {
  const auto pasted = makeItem(QStringLiteral("Pasted Image"));
  const auto fromFile = makeFileItem(QStringLiteral("acorn"));
  open({pasted, fromFile});
  select({pasted});
  EXPECT_FALSE(action({"File", "Show in File Manager"})->isEnabled());
  select({pasted, fromFile});
  EXPECT_TRUE(action({"File", "Show in File Manager"})->isEnabled());
}

}  // namespace
}  // namespace sketchloom::testing
