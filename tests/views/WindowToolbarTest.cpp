// The toolbar: both ways in step with the model without undo steps, the
// enabling and help text of Export All, the help texts' key names.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "SignalCounter.h"
#include "WindowFixture.h"
#include "views/InspectorView.h"
#include "views/WindowToolbar.h"

namespace sketchloom::testing {
namespace {

// Gives each test short access to the window's toolbar.
class WindowToolbarTest : public WindowFixture {
 protected:
  WindowToolbar& bar() { return *window->toolbar(); }
};

// Each click writes its mode to the model, and each of the three clicks picks a different mode, so
// exactly three change signals are expected.
TEST_F(WindowToolbarTest, PickersWriteTheModelAndFollowIt) {
  show();
  SignalCounter compareChanges(&model, &AppModel::compareModeChanged);
  for (CompareMode mode :
       {CompareMode::overlay, CompareMode::difference, CompareMode::sideBySide}) {
    QTest::mouseClick(bar().compareButton(mode), Qt::LeftButton);
    EXPECT_EQ(model.compareMode(), mode);
  }
  EXPECT_EQ(compareChanges.take(), 3);
  // The menu's choice shows at once, with no echo back into the model.
  model.setCompareMode(CompareMode::difference);
  EXPECT_TRUE(bar().compareButton(CompareMode::difference)->isChecked());
  EXPECT_FALSE(bar().compareButton(CompareMode::sideBySide)->isChecked());
  EXPECT_EQ(compareChanges.take(), 1);

  // The background buttons follow the same two-way rule as the compare buttons.
  for (PreviewBackground background :
       {PreviewBackground::dark, PreviewBackground::light, PreviewBackground::checkerboard}) {
    QTest::mouseClick(bar().backgroundButton(background), Qt::LeftButton);
    EXPECT_EQ(model.background(), background);
  }
  model.setBackground(PreviewBackground::light);
  EXPECT_TRUE(bar().backgroundButton(PreviewBackground::light)->isChecked());

  QTest::mouseClick(bar().outlinesButton(), Qt::LeftButton);
  EXPECT_TRUE(model.showOutlines());
  model.setShowOutlines(false);
  EXPECT_FALSE(bar().outlinesButton()->isChecked());

  // None of the clicks or model writes above pushed anything onto the undo stack.
  EXPECT_EQ(undo().stack().count(), 0) << "view choices are never undo steps";
}

// The first click hides the inspector, and a second AppModel built from the same settings storage
// reads it as hidden, so the choice is saved as it happens.
TEST_F(WindowToolbarTest, TheInspectorButtonTogglesAndTheChoiceSurvivesARelaunch) {
  show();
  QTest::mouseClick(bar().inspectorButton(), Qt::LeftButton);
  EXPECT_FALSE(model.showInspector());
  EXPECT_FALSE(window->inspector()->isVisibleTo(window.get()));
  EXPECT_FALSE(AppModel(*ini.open()).showInspector());
  QTest::mouseClick(bar().inspectorButton(), Qt::LeftButton);
  EXPECT_TRUE(model.showInspector());
}

// Export All is enabled only when there are images and every one of them has a result; the trace
// gate holds traces back so each stage can be observed.
TEST_F(WindowToolbarTest, ExportAllWaitsForEveryFirstResult) {
  show();
  EXPECT_FALSE(bar().exportAllButton()->isEnabled()) << "no images";
  engine->traceGate.latch();
  addAndWait({writePNG("a.png", 4), writePNG("b.png", 5)});
  EXPECT_FALSE(bar().exportAllButton()->isEnabled()) << "untraced";
  // Waiting until a trace has reached the gate makes sure there is a held trace for release(0) to
  // let through.
  ASSERT_TRUE(processEventsUntil([&] { return engine->traceGate.arrived() >= 1; }));
  engine->traceGate.release(0);
  const auto traced = [&] {
    return std::count_if(model.items().begin(), model.items().end(),
                         [](const auto& item) { return item->result().has_value(); });
  };
  ASSERT_TRUE(processEventsUntil([&] { return traced() == 1; }));
  EXPECT_FALSE(bar().exportAllButton()->isEnabled()) << "one untraced";
  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return traced() == 2; }));
  EXPECT_TRUE(bar().exportAllButton()->isEnabled());

  // Tracing again keeps the previous result, and the button.
  engine->traceGate.latch();
  // Retracing with the gate shut keeps the earlier result in place, so the button stays enabled;
  // the gate is opened at the end so the held trace can finish.
  model.items()[0]->trace(TraceOptions{}, true);
  EXPECT_TRUE(bar().exportAllButton()->isEnabled());
  engine->traceGate.open();
}

// With PDF set as the format, clicking queues both ids as a pending folder export in PDF and
// raises the picker.
TEST_F(WindowToolbarTest, ExportAllExportsEveryImageInTheDefaultFormat) {
  show();
  addTraced({"a", "b"});
  model.setExportFormat(ExportFormat::pdf);
  QTest::mouseClick(bar().exportAllButton(), Qt::LeftButton);
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().ids.size(), 2);
  EXPECT_EQ(model.pendingFolderExport().format, ExportFormat::pdf);
}

// Each tooltip names the keyboard shortcut of the matching menu command, and the Export All
// tooltip also names the current export format.
TEST_F(WindowToolbarTest, HelpTextsNameTheMenusKeys) {
  struct Case {
    QWidget* control;
    QString help;
  };
  const Case cases[] = {
      {bar().addImagesButton(), "Add images or folders (Ctrl+O)"},
      {bar().compareControl(),
       "Compare side by side, overlaid, or as a difference map (Ctrl+1, Ctrl+2, Ctrl+3)"},
      {bar().backgroundControl(), "Preview background"},
      {bar().outlinesButton(), "Show traced path outlines and nodes (Ctrl+Shift+L)"},
      {bar().inspectorButton(), "Show or hide tracing settings (Ctrl+Alt+I)"},
      {bar().exportAllButton(), "Export every image as SVG into a folder (Ctrl+Shift+E)"},
  };
  // Tooltips are read straight from the widgets, so this test never shows the window.
  for (const Case& c : cases) EXPECT_EQ(c.control->toolTip(), c.help);

  // Changing the format rewrites the Export All tooltip at once.
  model.setExportFormat(ExportFormat::pdf);
  EXPECT_EQ(bar().exportAllButton()->toolTip(),
            QStringLiteral("Export every image as PDF into a folder (Ctrl+Shift+E)"));
  model.setExportFormat(ExportFormat::imageSet);
  EXPECT_EQ(bar().exportAllButton()->toolTip(),
            QStringLiteral("Export every image as Image Set into a folder (Ctrl+Shift+E)"));
}

// A second click while the importer is already showing does not ask for another dialog.
TEST_F(WindowToolbarTest, AddImagesOpensThePickerOnce) {
  show();
  QTest::mouseClick(bar().addImagesButton(), Qt::LeftButton);
  QTest::mouseClick(bar().addImagesButton(), Qt::LeftButton);
  EXPECT_TRUE(model.showingImporter());
  EXPECT_EQ(dialogs->imageRequests, 1);
}

}  // namespace
}  // namespace sketchloom::testing
