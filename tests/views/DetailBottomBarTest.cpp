// The bottom bars of the detail area at every width: what gives way first as
// the bar narrows, and, in the real window at its smallest, every control
// whole and inside its bar, in each comparison mode, with the inspector shown
// or hidden.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTest>

#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "views/DetailBottomBar.h"
#include "views/DetailView.h"
#include "views/OutputMenus.h"
#include "views/SelectionGridView.h"
#include "views/StatusLine.h"

namespace sketchloom::testing {
namespace {

// --- What gives way first, on made-up widths (no font involved).

BottomBarRoom everything() {
  BottomBarRoom room;
  room.zoom = 100;
  room.status = true;
  room.statusMinimum = 30;
  room.statusIdeal = 130;
  room.slider = true;
  room.sliderSymbols = 36;
  room.trailing = true;
  room.trailingLabels = 400;
  room.trailingIcons = 150;
  return room;
}

// The width the placed controls take, their gaps included.
int taken(const BottomBarRoom& room, const BottomBarFit& fit) {
  const int labelled = fit.labels ? room.trailingLabels : room.trailingIcons;
  int width = room.zoom;
  if (fit.statusShown) width += 12 + fit.status;
  if (room.slider) width += 12 + fit.slider + (fit.sliderSymbols ? room.sliderSymbols : 0);
  if (room.trailing) width += 12 + labelled;
  return width;
}

TEST(BottomBarFitTest, WhatGivesWayAsTheBarNarrows) {
  const BottomBarRoom room = everything();
  EXPECT_EQ(DetailBottomBar::idealWidth(room), 40 + 100 + 12 + 130 + 12 + 180 + 12 + 400);
  EXPECT_EQ(DetailBottomBar::minimumWidth(room), 40 + 100 + 12 + 48 + 12 + 150);
  struct Case {
    int width;
    const char* what;
    BottomBarFit fit;  // labels, status shown, status, symbols, slider
  };
  const Case cases[] = {
      {900, "room for all: the slider at its widest", {true, true, 130, true, 144}},
      {850, "the free space went; the slider shrinks", {true, true, 130, true, 108}},
      {780, "the slider drops its symbols", {true, true, 130, false, 74}},
      {700, "then the message is cut", {true, true, 52, false, 72}},
      {678, "down to the check mark and an ellipsis", {true, true, 30, false, 72}},
      {677, "then the actions show icons and the rest grows back", {false, true, 130, true, 144}},
      {500, "the message is cut again", {false, true, 102, false, 72}},
      {428, "to its least", {false, true, 30, false, 72}},
      {427, "then the slider shrinks below its comfortable width", {false, true, 30, false, 71}},
      {404, "to the least it can be dragged in", {false, true, 30, false, 48}},
      {403,
       "then the status line gives way and the slider grows back",
       {false, false, 0, false, 89}},
      {380, "the slider shrinks again", {false, false, 0, false, 66}},
      {362, "to its least", {false, false, 0, false, 48}},
  };
  for (const Case& c : cases) {
    const BottomBarFit fit = DetailBottomBar::fit(room, c.width);
    EXPECT_EQ(fit.labels, c.fit.labels) << c.width << ": " << c.what;
    EXPECT_EQ(fit.statusShown, c.fit.statusShown) << c.width << ": " << c.what;
    EXPECT_EQ(fit.status, c.fit.status) << c.width << ": " << c.what;
    EXPECT_EQ(fit.sliderSymbols, c.fit.sliderSymbols) << c.width << ": " << c.what;
    EXPECT_EQ(fit.slider, c.fit.slider) << c.width << ": " << c.what;
  }
}

TEST(BottomBarFitTest, EveryWidthFromTheIdealToTheLeastKeepsTheOrder) {
  BottomBarRoom noSlider = everything();
  noSlider.slider = false;
  BottomBarRoom noStatus = everything();
  noStatus.status = false;
  BottomBarRoom tracing = everything();
  tracing.trailingLabels = tracing.trailingIcons = 60;
  for (const BottomBarRoom& room : {everything(), noSlider, noStatus, tracing}) {
    bool labelsGone = false;
    for (int width = DetailBottomBar::idealWidth(room) + 50;
         width >= DetailBottomBar::minimumWidth(room); --width) {
      const BottomBarFit fit = DetailBottomBar::fit(room, width);
      ASSERT_LE(taken(room, fit), width - 40) << width << ": everything fits";
      // Labels, once dropped, stay dropped in a narrower bar.
      if (labelsGone) EXPECT_FALSE(fit.labels) << width;
      labelsGone = !fit.labels;
      if (room.slider) {
        EXPECT_GE(fit.slider, DetailBottomBar::sliderLeast) << width;
        EXPECT_LE(fit.slider + (fit.sliderSymbols ? room.sliderSymbols : 0),
                  DetailBottomBar::sliderMaximum)
            << width;
      }
      if (fit.statusShown) {
        EXPECT_GE(fit.status, room.statusMinimum) << width;
        EXPECT_LE(fit.status, room.statusIdeal) << width;
      }
      // A cut message: the slider gave way before it.
      if (fit.statusShown && fit.status < room.statusIdeal && room.slider) {
        EXPECT_FALSE(fit.sliderSymbols) << width;
        EXPECT_LE(fit.slider, DetailBottomBar::sliderComfortable) << width;
      }
      // The slider shrinks below what it can comfortably be aimed at only
      // after the labels went and the message is down to its least; the
      // status line goes only after the slider is at its least.
      if (room.slider && fit.slider < DetailBottomBar::sliderComfortable) {
        EXPECT_FALSE(fit.labels) << width;
        if (fit.statusShown) EXPECT_EQ(fit.status, room.statusMinimum) << width;
      }
      if (room.status && !fit.statusShown) {
        EXPECT_FALSE(fit.labels) << width;
        if (room.slider) {
          const BottomBarFit wider = DetailBottomBar::fit(room, width + 1);
          if (wider.statusShown) EXPECT_EQ(wider.slider, DetailBottomBar::sliderLeast) << width;
        }
      }
    }
  }
}

// --- The real window at its smallest.

class BottomBarWindowTest : public WindowFixture {
 protected:
  BottomBarWindowTest() {
    show();
    items = addTraced({"a", "b"});
  }

  // The window at its least size, and the detail column as narrow as the
  // panes beside it let it become.
  void makeSmallest() {
    window->resize(1, 1);
    afterLayout();
    QSplitter* split = window->splitter();
    split->setSizes({10000, 0, 10000});
    afterLayout();
  }

  // What a user sees once the pending layout has run.
  static void afterLayout() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  }

  static QRect inWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  }

  // Every control on show in `bar` lies whole inside the bar, the bar inside
  // the detail column and the window, and no two controls overlap.
  void expectControlsWhole(QWidget* bar, const std::string& where) {
    const QRect column = inWindow(window->detailContent()->parentWidget());
    EXPECT_TRUE(inWindow(window->centralWidget()).contains(column)) << where;
    EXPECT_TRUE(column.contains(inWindow(bar))) << where;
    std::vector<QWidget*> controls;
    for (QWidget* widget : bar->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window.get())) continue;
      if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<DragOutChip*>(widget) ||
          qobject_cast<QSlider*>(widget) || qobject_cast<StatusLine*>(widget))
        controls.push_back(widget);
    }
    EXPECT_GE(controls.size(), 3u) << where;
    for (QWidget* control : controls) {
      const std::string name =
          where + " / " + control->metaObject()->className() + " " +
          (control->accessibleName().isEmpty() ? control->objectName() : control->accessibleName())
              .toStdString();
      EXPECT_TRUE(inWindow(bar).contains(inWindow(control))) << name;
      EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name << ": whole";
      if (auto* slider = qobject_cast<QSlider*>(control))
        EXPECT_GE(slider->width(), DetailBottomBar::sliderLeast) << name;
      for (QWidget* other : controls) {
        if (other == control || other->isAncestorOf(control) || control->isAncestorOf(other))
          continue;
        EXPECT_FALSE(inWindow(control).intersects(inWindow(other)))
            << name << " overlaps " << other->metaObject()->className();
      }
    }
  }

  AppCommands commands{model, *window};
  AppModel::ItemList items;
};

TEST_F(BottomBarWindowTest, TheDetailBarKeepsEveryControlWholeInTheSmallestWindow) {
  model.setSelection({items[0]->id()});
  model.setStatusMessage(
      QStringLiteral("Exported a.svg, b.svg and c.svg into the folder chosen for them"));
  const std::pair<CompareMode, const char*> modes[] = {{CompareMode::sideBySide, "side by side"},
                                                       {CompareMode::overlay, "overlay"},
                                                       {CompareMode::difference, "difference"}};
  for (const bool inspector : {true, false}) {
    model.setShowInspector(inspector);
    for (const auto& [mode, name] : modes) {
      model.setCompareMode(mode);
      makeSmallest();
      const std::string where =
          std::string(name) + (inspector ? ", inspector shown" : ", inspector hidden");
      auto* detail = qobject_cast<DetailView*>(window->detailContent());
      ASSERT_TRUE(detail) << where;
      EXPECT_EQ(window->centralWidget()->width(), 820) << where;
      expectControlsWhole(&detail->bottomBar(), where);
      EXPECT_EQ(detail->bottomBar()
                    .findChild<QWidget*>(QStringLiteral("overlayOpacity"))
                    ->isVisibleTo(window.get()),
                mode == CompareMode::overlay)
          << where;
    }
  }
}

// The bar keeps what its controls need between layouts: a longer message or
// a control that grows must reach it, and a later resize must place the
// controls with what they need now.
TEST_F(BottomBarWindowTest, TheDetailBarFollowsControlsThatAskForMoreRoom) {
  model.setSelection({items[0]->id()});
  model.setCompareMode(CompareMode::overlay);
  model.setStatusMessage(QStringLiteral("Exported a.svg"));
  window->resize(1600, 900);
  afterLayout();
  auto* detail = qobject_cast<DetailView*>(window->detailContent());
  ASSERT_TRUE(detail);
  DetailBottomBar& bar = detail->bottomBar();
  auto* status = bar.findChild<StatusLine*>(QStringLiteral("statusLine"));
  auto* zoom = bar.findChild<QWidget*>(QStringLiteral("zoomControls"));
  ASSERT_TRUE(status && zoom);
  ASSERT_TRUE(status->isVisible());
  const int shortMessage = status->width();

  // A longer message, with room for all of it.
  model.setStatusMessage(QStringLiteral("Exported a.svg, b.svg and c.svg into their folders"));
  afterLayout();
  EXPECT_GT(status->width(), shortMessage);
  EXPECT_EQ(status->width(), status->sizeHint().width());
  expectControlsWhole(&bar, "a longer message");

  // The zoom controls alone take a larger font: the bar's least width grows
  // by what they grew, and no control runs into them.
  const int zoomBefore = zoom->width();
  const int leastBefore = bar.minimumSizeHint().width();
  QFont font = zoom->font();
  font.setPointSizeF(QFontInfo(font).pointSizeF() * 2);
  zoom->setFont(font);
  afterLayout();
  EXPECT_GT(zoom->width(), zoomBefore);
  EXPECT_EQ(zoom->width(), std::max(zoom->sizeHint().width(), zoom->minimumSizeHint().width()));
  EXPECT_EQ(bar.minimumSizeHint().width() - leastBefore, zoom->width() - zoomBefore);
  expectControlsWhole(&bar, "larger zoom controls");

  // The window narrowed until the bar is at its new least: only a resize, and
  // every control still whole beside the larger zoom controls.
  const int least = bar.minimumSizeHint().width();
  window->resize(window->width() - (bar.width() - least), window->height());
  afterLayout();
  ASSERT_EQ(bar.width(), least);
  expectControlsWhole(&bar, "larger zoom controls, the bar at its least");
}

TEST_F(BottomBarWindowTest, TheSelectionFooterKeepsEveryControlWholeInTheSmallestWindow) {
  model.setSelection({items[0]->id(), items[1]->id()});
  model.setStatusMessage(
      QStringLiteral("Exported a.svg, b.svg and c.svg into the folder chosen for them"));
  for (const bool inspector : {true, false}) {
    model.setShowInspector(inspector);
    makeSmallest();
    auto* grid = qobject_cast<SelectionGridView*>(window->detailContent());
    ASSERT_TRUE(grid);
    QWidget* footer = grid->removeButton().parentWidget();
    expectControlsWhole(footer, inspector ? "inspector shown" : "inspector hidden");
    EXPECT_TRUE(grid->status().isVisible());
    EXPECT_TRUE(grid->status().shownText().endsWith(QChar(0x2026))) << "cut to one line";
  }
}

}  // namespace
}  // namespace sketchloom::testing
