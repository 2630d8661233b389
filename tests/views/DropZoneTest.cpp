// The drop zone: eases into and out of its targeted look, keeps its outline
// inside a small window, and its button opens the image picker.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "views/DropZoneView.h"

namespace sketchloom::testing {
namespace {

using DropZoneTest = WindowFixture;

TEST_F(DropZoneTest, EasesBetweenIdleAndTargeted) {
  DropZoneView zone;
  zone.resize(400, 300);
  EXPECT_EQ(zone.highlight(), 0.0);
  zone.setTargeted(true);
  EXPECT_LT(zone.highlight(), 1.0) << "eased, not switched";
  ASSERT_TRUE(processEventsUntil([&] { return zone.highlight() == 1.0; }));
  zone.setTargeted(false);
  ASSERT_TRUE(processEventsUntil([&] { return zone.highlight() == 0.0; }));
}

TEST_F(DropZoneTest, TheOutlineKeepsItsDistanceInASmallArea) {
  DropZoneView zone;
  zone.resize(300, 200);
  ASSERT_EQ(zone.size(), QSize(300, 200));
  QImage picture(zone.size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  zone.setAttribute(Qt::WA_NoSystemBackground);
  zone.render(&picture, {}, {}, QWidget::RenderFlags());
  // Nothing of the outline within 24 px of the edges.
  for (int x = 0; x < picture.width(); ++x)
    for (int y : {0, 10, 23, picture.height() - 24, picture.height() - 1})
      EXPECT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
  // The dashes run along the outline's left edge.
  int inked = 0;
  for (int y = 40; y < 160; ++y) inked += qAlpha(picture.pixel(25, y)) > 0;
  EXPECT_GT(inked, 30);
  EXPECT_LT(inked, 120) << "dashed, not solid";
}

TEST_F(DropZoneTest, ItsButtonOpensTheImagePicker) {
  show();
  addTraced({"a"});
  model.setSelection({});
  auto* zone = qobject_cast<DropZoneView*>(window->detailContent());
  ASSERT_TRUE(zone);
  QTest::mouseClick(zone->chooseButton(), Qt::LeftButton);
  EXPECT_TRUE(model.showingImporter());
  EXPECT_EQ(dialogs->imageRequests, 1);
}

}  // namespace
}  // namespace sketchloom::testing
