#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include "ImageListFixture.h"
#include "views/OutputMenus.h"
#include "views/SelectionGridView.h"
#include "views/StatusLine.h"
#include "views/ThumbnailCache.h"

using namespace sketchloom;
using namespace sketchloom::testing;

namespace {

class SelectionGridTest : public ImageListFixture {
 protected:
  void selectAll(const AppModel::ItemList& items) {
    QSet<QUuid> ids;
    for (const auto& item : items) ids.insert(item->id());
    model.setSelection(ids);
  }

  // The grid's pixels once every tile picture has arrived.
  static QImage settledPicture(SelectionGridView& view) {
    view.grid().viewport()->grab();
    settle();
    return view.grid().viewport()->grab().toImage();
  }
};

}  // namespace

TEST_F(SelectionGridTest, ColumnsAdaptToTheWidth) {
  struct Case {
    int width;
    int count;
    int column;
    int left;
  } cases[] = {
      {200, 1, 160, 20},    // narrower than the minimum: one column, as wide as there is room
      {300, 1, 220, 40},    // one column at its widest, centred
      {400, 2, 172, 20},    // (360 + 16) / 166 = 2 columns
      {1000, 5, 179, 20},   // five columns of (960 - 4 × 16) / 5
      {2000, 11, 163, 23},  // eleven, the 7 points left over shared on both sides
  };
  for (const Case& c : cases) {
    const auto columns = SelectionGrid::columnsFor(c.width);
    EXPECT_EQ(columns.count, c.count) << c.width;
    EXPECT_EQ(columns.width, c.column) << c.width;
    EXPECT_EQ(columns.left, c.left) << c.width;
  }
}

TEST_F(SelectionGridTest, AClickOnATileSelectsItAlone) {
  auto a = openImage("a");
  auto b = openImage("b");
  auto c = openImage("c");
  selectAll({a, b, c});
  SelectionGridView view(model);
  view.resize(640, 480);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  SelectionGrid& grid = view.grid();
  ASSERT_EQ(grid.items().size(), 3u);

  // Beside every tile nothing happens.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(model.selection().size(), 3);

  // The name line and the transparent margin of the square both count.
  const QRect second = grid.tileRect(1);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    QPoint(second.center().x(), second.bottom() - 2));
  EXPECT_EQ(model.selection(), QSet<QUuid>{b->id()});

  selectAll({a, b, c});
  const QRect third = grid.tileRect(2);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.topLeft() + QPoint(4, 4));
  EXPECT_EQ(model.selection(), QSet<QUuid>{c->id()});
}

TEST_F(SelectionGridTest, FooterTitleAndExport) {
  auto a = openImage("a");
  auto b = openImage("b", false);  // first trace still running
  auto gone = openImage("gone");
  selectAll({a, b, gone});
  SelectionGridView view(model);
  EXPECT_EQ(view.windowTitle(), "3 Images");
  EXPECT_EQ(view.exportMenu().text(), "Export 3 Files…");
  EXPECT_FALSE(view.exportMenu().isEnabled());
  EXPECT_TRUE(view.removeButton().isEnabled());

  // Only the selected images that are open count.
  model.setItems({a, b});
  EXPECT_EQ(view.windowTitle(), "2 Images");
  EXPECT_EQ(view.exportMenu().text(), "Export 2 Files…");
  b->setResult(twoSquareResult());
  EXPECT_TRUE(view.exportMenu().isEnabled());

  // The status line shows while there is a status message.
  view.show();
  EXPECT_FALSE(view.status().isVisible());
  model.setStatusMessage(QStringLiteral("Exported 2 files"));
  EXPECT_TRUE(view.status().isVisible());
  EXPECT_EQ(view.status().message(), "Exported 2 files");
  model.setStatusMessage(std::nullopt);
  EXPECT_FALSE(view.status().isVisible());

  // Remove takes every selected image as one step.
  QTest::mouseClick(&view.removeButton(), Qt::LeftButton);
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(undo().undoText(), "Remove Images");
}

TEST_F(SelectionGridTest, TilesShowTheEditedTraceButNeverOutlines) {
  auto a = openImage("a");
  auto b = openImage("b", false);
  selectAll({a, b});
  SelectionGridView view(model);
  view.resize(520, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  // The untraced tile waits with a spinner and makes no picture; its first
  // trace brings one.
  settledPicture(view);
  EXPECT_TRUE(view.grid().thumbnails().holds(a->id()));
  EXPECT_FALSE(view.grid().thumbnails().holds(b->id()));
  b->setResult(twoSquareResult());
  const QImage traced = settledPicture(view);
  EXPECT_TRUE(view.grid().thumbnails().holds(b->id()));

  model.setShowOutlines(true);
  EXPECT_EQ(settledPicture(view), traced);

  // Hiding a layer shows at once, through a new picture.
  model.updateLayer("#ff0000", a, QStringLiteral("Hide Layer"),
                    [](LayerEdit& edit) { edit.isHidden = true; });
  EXPECT_NE(settledPicture(view), traced);
}
