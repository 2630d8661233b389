// The code popover in the real window with the real menus: it takes neither
// the keyboard nor the mouse from the window, so every menu shortcut works
// while it is open and the click that dismisses it also does what it was
// aimed at; in either palette it stands out from the window by its edge.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "AppPalette.h"
#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "views/CodeView.h"
#include "views/DetailView.h"
#include "views/ImageListModel.h"
#include "views/ReadableColor.h"
#include "views/SidebarView.h"

namespace sketchloom::testing {
namespace {

class CodePopoverTest : public WindowFixture {
 protected:
  CodePopoverTest() {
    show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    items = addTraced({"a", "b", "c"});
    model.setSelection({items[0]->id()});
  }

  DetailView* detail() const { return qobject_cast<DetailView*>(window->detailContent()); }
  CodePanel* popover() const { return detail() ? detail()->codePopover() : nullptr; }

  // A click as the window system delivers it: to the window, at the point
  // of `target`.
  void click(QWidget* target, QPoint at) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window.get(), at));
  }

  // Keys go where the keyboard focus is.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, modifiers);
  }

  void openWithTheButton() {
    auto* button = detail()->findChild<QToolButton*>(QStringLiteral("viewCodeButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(processEventsUntil([&] { return button->isEnabled(); }));
    click(button, button->rect().center());
    ASSERT_TRUE(popover());
    ASSERT_TRUE(model.showingCode());
  }

  QAction* viewCodeCommand() const {
    for (QAction* top : window->menuBar()->actions()) {
      if (top->text().remove(QLatin1Char('&')) != QStringLiteral("View") || !top->menu()) continue;
      for (QAction* action : top->menu()->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("View SVG Code"))
          return action;
    }
    return nullptr;
  }

  AppCommands commands{model, *window};
  AppModel::ItemList items;
};

TEST_F(CodePopoverTest, MenuShortcutsWorkWhileItIsOpen) {
  openWithTheButton();
  EXPECT_TRUE(popover()->isAncestorOf(QApplication::focusWidget())) << "the code takes the keys";

  // The View menu's command closes it by its key, and opens it again.
  press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(model.showingCode());
  EXPECT_FALSE(popover());
  press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(model.showingCode());
  ASSERT_TRUE(popover());

  // Zooming from the keyboard leaves it open.
  press(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(model.viewport().zoom, 2);
  EXPECT_TRUE(popover());

  // The command chosen from the menu toggles the same flag.
  QAction* command = viewCodeCommand();
  ASSERT_TRUE(command);
  command->trigger();
  EXPECT_FALSE(popover());
  command->trigger();
  ASSERT_TRUE(popover());

  // Next Image by its key shows the next image, fitted and without the code.
  press(Qt::Key_BracketRight, Qt::ControlModifier);
  ASSERT_TRUE(detail());
  EXPECT_EQ(detail()->item(), items[1]);
  EXPECT_FALSE(model.showingCode());
  EXPECT_FALSE(popover());
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(CodePopoverTest, OneClickOnARowClosesItAndSelectsTheRow) {
  openWithTheButton();
  ImageListView& list = window->sidebar()->list();
  const QRect row = list.visualRect(window->sidebar()->listModel().index(2, 0));
  ASSERT_FALSE(popover()->geometry().intersects(
      QRect(list.viewport()->mapTo(window.get(), row.topLeft()), row.size())))
      << "the row is not under the popover";
  click(list.viewport(), row.center());
  EXPECT_FALSE(model.showingCode());
  EXPECT_EQ(model.selection(), QSet<QUuid>{items[2]->id()});
  ASSERT_TRUE(detail());
  EXPECT_EQ(detail()->item(), items[2]);
  EXPECT_FALSE(popover());
}

TEST_F(CodePopoverTest, ClicksInsideKeepItOpenEscapeAndItsButtonCloseIt) {
  QWidget* focusBefore = &window->sidebar()->list();
  focusBefore->setFocus();
  openWithTheButton();
  CodeView* code = popover()->codeView();
  click(code->viewport(), code->viewport()->rect().center());
  EXPECT_TRUE(popover()) << "a click on the code selects, it does not dismiss";

  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(model.showingCode());
  EXPECT_FALSE(popover());
  EXPECT_EQ(QApplication::focusWidget(), focusBefore) << "the keyboard goes back";

  openWithTheButton();
  auto* button = detail()->findChild<QToolButton*>(QStringLiteral("viewCodeButton"));
  click(button, button->rect().center());
  EXPECT_FALSE(model.showingCode()) << "its button closes it, and does not open it again";
  EXPECT_FALSE(popover());
}

TEST_F(CodePopoverTest, ItsEdgeStandsOutFromTheWindowInBothPalettes) {
  AppPalette appPalette(false);
  for (const bool isDark : {false, true}) {
    appPalette.use(isDark);
    const QPalette palette = window->palette();
    openWithTheButton();
    const QImage picture = window->grab().toImage();
    const QRect surface = popover()->surfaceRect().translated(popover()->pos());
    const QColor windowColour = palette.color(QPalette::Window);
    const QColor edge = picture.pixelColor(surface.left(), surface.center().y());
    const QColor inside = picture.pixelColor(surface.left() + 3, surface.center().y());
    EXPECT_GE(contrastRatio(edge, windowColour), 1.5) << (isDark ? "dark" : "light");
    EXPECT_GE(contrastRatio(edge, inside), 1.5) << (isDark ? "dark" : "light");
    // Raised above the window, never sunk below it.
    if (isDark) {
      EXPECT_GT(inside.lightness(), windowColour.lightness());
    }
    press(Qt::Key_Escape, Qt::NoModifier);
  }
}

}  // namespace
}  // namespace sketchloom::testing
