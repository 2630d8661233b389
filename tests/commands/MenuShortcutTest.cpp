// Keyboard shortcuts act exactly while their command is enabled.

#include <QApplication>
#include <QTest>

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

// Shows and activates a real window so key clicks reach the menu shortcuts. It opens one untraced
// and one traced image that the tests select from.
class MenuShortcutTest : public MenuFixture {
 protected:
  MenuShortcutTest() {
    window.setCentralWidget(new QWidget);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts are delivered only to the active window, so the key clicks below depend on this
    // wait succeeding.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    untraced = makeItem(QStringLiteral("Pine"));
    tracedItem = traced(makeItem(QStringLiteral("Leaf")));
    open({untraced, tracedItem});
  }

  void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&window, key, modifiers);
  }

  AppModel::ItemPointer untraced;
  AppModel::ItemPointer tracedItem;
};

// With two images selected, the zoom keys do nothing. With one, Ctrl++ and Ctrl+= both zoom in,
// going 2 and then 4, Ctrl+0 returns to fit, and Ctrl+- does nothing at fit.
TEST_F(MenuShortcutTest, ZoomKeysNeedOneSelectedImage) {
  select({untraced, tracedItem});
  press(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(model.viewport(), Viewport::fit());

  select({tracedItem});
  press(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(model.viewport().zoom, 2);
  press(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(model.viewport().zoom, 4);

  select({untraced, tracedItem});
  press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(model.viewport().zoom, 4);
  select({untraced});
  press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(model.viewport(), Viewport::fit());
  // At zoom 1 there is nothing to zoom out of.
  press(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

// Ctrl+Alt+U toggles the code view, but only once the selected image has a trace.
TEST_F(MenuShortcutTest, TheCodeViewKeyWaitsForATrace) {
  select({untraced});
  press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(model.showingCode());

  // The trace arriving enables the command without any other change.
  traceAndWait(*untraced, TraceOptions{});
  press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(model.showingCode());
  press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(model.showingCode());
}

// Ctrl+] starts from the empty selection and steps to the first image and then the second.
// Ctrl+Shift+A empties the selection, and Ctrl+A selects both images.
TEST_F(MenuShortcutTest, ViewAndSelectionKeys) {
  press(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(model.compareMode(), CompareMode::overlay);
  press(Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(model.compareMode(), CompareMode::difference);
  press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(model.showOutlines());
  press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(model.showSizeStrip());
  press(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(model.showInspector());

  press(Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(model.selection(), QSet<QUuid>{untraced->id()});
  press(Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(model.selection(), QSet<QUuid>{tracedItem->id()});
  press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(model.selection().isEmpty());
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(model.selection().size(), 2);
}

// Export All waits until every selected image is traced; after that it opens the folder picker for
// both ids.
TEST_F(MenuShortcutTest, ExportKeysNeedTracedImages) {
  select({untraced, tracedItem});
  press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(model.showingFolderPicker());

  traceAndWait(*untraced, TraceOptions{});
  press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(model.showingFolderPicker());
  EXPECT_EQ(model.pendingFolderExport().ids.size(), 2);
}

}  // namespace
}  // namespace sketchloom::testing
