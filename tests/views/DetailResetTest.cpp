// The zoom and the code popover belong to the image shown: whichever way the
// user shows another image in the real window (a row of the list, a tile of
// the grid, Previous and Next from the menu or their keys), the new detail
// view comes up fitted and without the code popover.

#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "views/DetailView.h"
#include "views/ImageListModel.h"
#include "views/SelectionGridView.h"
#include "views/SidebarView.h"
#include "views/ZoomablePane.h"

namespace sketchloom::testing {
namespace {

class DetailResetTest : public WindowFixture {
 protected:
  DetailResetTest() {
    show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    items = addTraced({"a", "b", "c", "d"});
  }

  DetailView* detail() const { return qobject_cast<DetailView*>(window->detailContent()); }

  // The first preview pane of the detail view: every pane shows the shared
  // zoom.
  ZoomablePane* pane() const {
    DetailView* view = detail();
    return view ? view->findChild<ZoomablePane*>() : nullptr;
  }

  // Zooms in with Ctrl and the wheel over the preview.
  void zoom() {
    ZoomablePane* target = pane();
    ASSERT_TRUE(target);
    const QPointF centre = QRectF(target->rect()).center();
    QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    ASSERT_GT(model.viewport().zoom, 1);
  }

  // Zooms in, then opens the code popover with its button once the SVG text
  // is there.
  void zoomAndOpenCode() {
    zoom();
    auto* viewCode = detail()->findChild<QToolButton*>(QStringLiteral("viewCodeButton"));
    ASSERT_TRUE(viewCode);
    ASSERT_TRUE(processEventsUntil([&] { return viewCode->isEnabled(); }));
    QTest::mouseClick(viewCode, Qt::LeftButton);
    ASSERT_TRUE(detail()->codePopover());
  }

  // The window shows `item` fitted, the code popover closed.
  void expectShownFresh(const AppModel::ItemPointer& item, const char* how) {
    QCoreApplication::processEvents();
    DetailView* view = detail();
    ASSERT_TRUE(view) << how;
    EXPECT_EQ(view->item(), item) << how;
    EXPECT_EQ(model.viewport(), Viewport::fit()) << how;
    EXPECT_FALSE(model.showingCode()) << how;
    EXPECT_FALSE(view->codePopover()) << how;
    // The pane draws the image where fitting it again (a double-click) puts
    // it.
    ZoomablePane* shown = pane();
    ASSERT_TRUE(shown) << how;
    const QRectF drawn = shown->imageRect();
    QTest::mouseDClick(shown, Qt::LeftButton, {}, shown->rect().center());
    EXPECT_EQ(shown->imageRect(), drawn) << how;
  }

  void clickRow(int row) {
    ImageListView& list = window->sidebar()->list();
    const QRect rect = list.visualRect(window->sidebar()->listModel().index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
  }

  void addRowToSelection(int row) {
    ImageListView& list = window->sidebar()->list();
    const QRect rect = list.visualRect(window->sidebar()->listModel().index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
  }

  void clickTile(int index) {
    auto* grid = qobject_cast<SelectionGridView*>(window->detailContent());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(processEventsUntil([&] { return grid->grid().tileRect(index).isValid(); }));
    QTest::mouseClick(grid->grid().viewport(), Qt::LeftButton, {},
                      grid->grid().tileRect(index).topLeft() + QPoint(4, 4));
  }

  QAction* menuAction(const QString& menu, const QString& title) const {
    for (QAction* top : window->menuBar()->actions()) {
      if (top->text().remove(QLatin1Char('&')) != menu || !top->menu()) continue;
      for (QAction* action : top->menu()->actions())
        if (action->text().remove(QLatin1Char('&')) == title) return action;
    }
    return nullptr;
  }

  // The menu bar as the application builds it on the window.
  AppCommands commands{model, *window};
  AppModel::ItemList items;
};

TEST_F(DetailResetTest, ARowOfTheListShowsItsImageFitted) {
  ASSERT_EQ(detail()->item(), items[0]);
  zoomAndOpenCode();
  clickRow(2);
  expectShownFresh(items[2], "a click on another row");

  // The same row again keeps the view and its zoom; the click, outside the
  // popover, only closes that.
  zoomAndOpenCode();
  QPointer<DetailView> same = detail();
  clickRow(2);
  EXPECT_EQ(detail(), same.data());
  EXPECT_GT(model.viewport().zoom, 1);
  EXPECT_FALSE(model.showingCode());
  EXPECT_FALSE(detail()->codePopover());
}

TEST_F(DetailResetTest, ATileOfTheGridShowsItsImageFitted) {
  zoomAndOpenCode();
  // A second row added to the selection: the grid takes the detail area's
  // place; its tile of the other image narrows the selection to it.
  addRowToSelection(3);
  clickTile(1);
  expectShownFresh(items[3], "a click on a tile");

  // Through the grid back to the image shown before it: the same image, so
  // the zoom stays.
  zoomAndOpenCode();
  addRowToSelection(1);
  clickTile(1);
  ASSERT_TRUE(detail());
  EXPECT_EQ(detail()->item(), items[3]);
  EXPECT_GT(model.viewport().zoom, 1);
}

TEST_F(DetailResetTest, PreviousAndNextShowTheirImageFitted) {
  QAction* previous = menuAction(QStringLiteral("Image"), QStringLiteral("Previous Image"));
  QAction* next = menuAction(QStringLiteral("Image"), QStringLiteral("Next Image"));
  ASSERT_TRUE(previous && next);

  zoomAndOpenCode();
  next->trigger();
  expectShownFresh(items[1], "Next Image from the menu");
  zoomAndOpenCode();
  previous->trigger();
  expectShownFresh(items[0], "Previous Image from the menu");

  // The keys act on the window, the code popover open or not.
  const struct {
    Qt::Key key;
    int shown;
    const char* how;
  } presses[] = {
      {Qt::Key_BracketRight, 1, "Next Image by its keys"},
      {Qt::Key_BracketRight, 2, "Next Image by its keys, again"},
      {Qt::Key_BracketLeft, 1, "Previous Image by its keys"},
  };
  for (const auto& press : presses) {
    zoomAndOpenCode();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(QApplication::focusWidget(), press.key, Qt::ControlModifier);
    expectShownFresh(items[std::size_t(press.shown)], press.how);
  }
}

}  // namespace
}  // namespace sketchloom::testing
