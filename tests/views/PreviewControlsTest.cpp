// The zoom controls over the shared viewport, and the strip of small sizes.

#include <optional>

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QToolButton>

#include "ModelFixture.h"
#include "views/PreviewDrawing.h"
#include "views/SizeStrip.h"
#include "views/ZoomControls.h"

namespace sketchloom {
namespace {

using testing::afterLayout;
using testing::ModelFixture;

// Each test gets a ZoomControls on the fixture's model, shown and exposed, so widths and positions
// come from a real layout.
class ZoomControlsTest : public ModelFixture {
 protected:
  ZoomControlsTest() : controls(model) {
    controls.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&controls));
  }

  ZoomControls controls;
};

// At the starting viewport the label reads "Fit", and only zoom in is enabled. At 64× only zoom
// out is enabled, so 64 is the upper limit.
TEST_F(ZoomControlsTest, FollowTheViewport) {
  EXPECT_EQ(controls.fitButton()->text(), QStringLiteral("Fit"));
  EXPECT_FALSE(controls.zoomOutButton()->isEnabled());
  EXPECT_TRUE(controls.zoomInButton()->isEnabled());
  EXPECT_GE(controls.fitButton()->width(), 38);

  Viewport wide;
  wide.zoom = 64;
  model.setViewport(wide);
  EXPECT_EQ(controls.fitButton()->text(), QString::fromUtf8("64×"));
  EXPECT_TRUE(controls.zoomOutButton()->isEnabled());
  EXPECT_FALSE(controls.zoomInButton()->isEnabled());
}

TEST_F(ZoomControlsTest, ZoomInStaysPutWhateverTheZoomReads) {
  // Every step the buttons and the menu reach, and zooms a pinch or the wheel
  // leaves between them.
  const double zooms[] = {1, 2, 4, 8, 16, 32, 64, 1.5, 3.5, 12.5, 48.8, 63.9, 1.1};
  // The zoom-in button's x position from the first zoom becomes the reference, so a label that
  // changes width must not shift the button.
  std::optional<int> zoomInAt;
  for (const double zoom : zooms) {
    Viewport viewport;
    viewport.zoom = zoom;
    model.setViewport(viewport);
    // afterLayout() lets the relayout from the new label finish before positions are read.
    afterLayout();
    const int x = controls.zoomInButton()->mapTo(&controls, QPoint(0, 0)).x();
    if (!zoomInAt) zoomInAt = x;
    EXPECT_EQ(x, *zoomInAt) << controls.fitButton()->text().toStdString();
    EXPECT_GE(controls.fitButton()->width(),
              controls.fitButton()->fontMetrics().horizontalAdvance(controls.fitButton()->text()))
        << "the label is whole";
  }
}

TEST_F(ZoomControlsTest, ButtonsStepTheViewport) {
  // Two clicks from the starting zoom of 1 double it twice: 1 → 2 → 4.
  QTest::mouseClick(controls.zoomInButton(), Qt::LeftButton);
  QTest::mouseClick(controls.zoomInButton(), Qt::LeftButton);
  EXPECT_EQ(model.viewport().zoom, 4);
  EXPECT_EQ(controls.fitButton()->text(), QString::fromUtf8("4×"));

  // Zooming out scales the offset with the zoom.
  Viewport panned;
  panned.zoom = 4;
  panned.offset = {40, -20};
  model.setViewport(panned);
  QTest::mouseClick(controls.zoomOutButton(), Qt::LeftButton);
  EXPECT_EQ(model.viewport().zoom, 2);
  // The offset scales by new zoom over old: 2/4 turns (40, -20) into (20, -10).
  EXPECT_EQ(model.viewport().offset, (Viewport::Offset{20, -10}));

  // From 1.5 zooming out reaches fit and recentres.
  panned.zoom = 1.5;
  model.setViewport(panned);
  QTest::mouseClick(controls.zoomOutButton(), Qt::LeftButton);
  // Zooming out from 1.5 drops below the first step and ends at fit, with the offset cleared.
  EXPECT_EQ(model.viewport(), Viewport::fit());

  panned.zoom = 8;
  model.setViewport(panned);
  QTest::mouseClick(controls.fitButton(), Qt::LeftButton);
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(ZoomControlsTest, HelpTexts) {
  EXPECT_EQ(controls.fitButton()->toolTip(),
            QStringLiteral("Zoom to fit (double-click a preview)"));
  // Zoom in has no tooltip of its own. The controls' tooltip explains the gestures for all of
  // them.
  EXPECT_TRUE(controls.zoomInButton()->toolTip().isEmpty());
  EXPECT_TRUE(controls.toolTip().startsWith(QStringLiteral("Pinch, Ctrl-scroll or use ")));
  EXPECT_EQ(controls.zoomInButton()->accessibleName(), QStringLiteral("Zoom In"));
  EXPECT_EQ(controls.zoomOutButton()->accessibleName(), QStringLiteral("Zoom Out"));
}

TEST(SizeStripTest, CellRectangleFitsTheArtworkWithoutMargin) {
  // A 2:1 artwork in the 16-point cell: 16 × 8, 4 points above and below.
  EXPECT_EQ(SizeStrip::cellRect(16, 200, 100), QRectF(0, 4, 16, 8));
  // A 10 × 40 artwork in a 64-point cell scales by 1.6 to 16 × 64, centred at x = (64 − 16) / 2 =
  // 24.
  EXPECT_EQ(SizeStrip::cellRect(64, 10, 40), QRectF(24, 0, 16, 64));
  EXPECT_EQ(SizeStrip::cellRect(32, 5, 5), QRectF(0, 0, 32, 32));
  // A zero width or zero height gives an empty rectangle instead of dividing by zero.
  EXPECT_TRUE(SizeStrip::cellRect(32, 0, 5).isEmpty());
  EXPECT_TRUE(SizeStrip::cellRect(32, 5, 0).isEmpty());
}

// Three lines from the origin, so the contour closes back at the start without a fourth segment.
Contour square(double side) {
  Contour contour;
  contour.start = {0, 0};
  contour.segments = {Segment::line({side, 0}), Segment::line({side, side}),
                      Segment::line({0, side})};
  return contour;
}

TEST(SizeStripTest, CellsShowTheArtworkOnTheirBackdrop) {
  SizeStrip strip;
  strip.setBackground(PreviewBackground::light);
  TracedLayer red;
  red.id = "#ff0000";
  red.color = {255, 0, 0};
  red.contours = {square(10)};
  strip.setArtwork(makeArtworkPaths(Artwork{10, 10, {red}}));
  strip.resize(strip.sizeHint());
  EXPECT_EQ(strip.accessibleName(), QStringLiteral("The trace at 16 to 64 points"));

  const QImage filled = strip.grab().toImage();
  for (int i = 0; i < int(SizeStrip::sizes.size()); ++i) {
    const QRect cell = strip.cellBounds(i);
    // Each cell is its size plus 6 points of padding on each side, and the probe 3 points in from
    // the left edge lands inside that padding.
    EXPECT_EQ(cell.width(), SizeStrip::sizes[i] + 12);
    EXPECT_EQ(filled.pixelColor(cell.center()), QColor(Qt::red)) << i;
    // The padding of 6 points shows the backdrop.
    EXPECT_EQ(filled.pixel(cell.left() + 3, cell.center().y()), lightBackdropColor().rgb()) << i;
  }
  // Rounded corners: no backdrop in a cell's very corner.
  const QRect first = strip.cellBounds(0);
  // The corner pixel is outside the rounded outline, while the point (3, 3) in from it lies inside
  // the backdrop.
  EXPECT_NE(filled.pixel(first.topLeft()), lightBackdropColor().rgb());
  EXPECT_EQ(filled.pixel(first.left() + 3, first.top() + 3), lightBackdropColor().rgb());

  // The cells stand on one line, 18 points apart, smallest first.
  EXPECT_EQ(strip.cellBounds(0).bottom(), strip.cellBounds(4).bottom());
  // right() is inclusive, hence the − 1 when measuring the gap between cell 0 and cell 1.
  EXPECT_GE(strip.cellBounds(1).left() - strip.cellBounds(0).right() - 1, 18);

  // An artwork without width leaves only the backdrops.
  strip.setArtwork(makeArtworkPaths(Artwork{0, 10, {red}}));
  const QImage empty = strip.grab().toImage();
  for (int i = 0; i < int(SizeStrip::sizes.size()); ++i)
    EXPECT_EQ(empty.pixel(strip.cellBounds(i).center()), lightBackdropColor().rgb()) << i;
}

}  // namespace
}  // namespace sketchloom
