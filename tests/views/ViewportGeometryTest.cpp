// The viewport's arithmetic: fitting, the pan limit, zooming about a point
// and the fit button's caption.

#include <cmath>

#include <gtest/gtest.h>

#include "model/Viewport.h"
#include "views/ViewportGeometry.h"

namespace sketchloom {
namespace {

Viewport at(double zoom, double x = 0, double y = 0) {
  Viewport viewport;
  viewport.zoom = zoom;
  viewport.offset = {x, y};
  return viewport;
}

struct FitCase {
  QSizeF image;
  QSizeF pane;
  double zoom;
  QSizeF expected;
};

TEST(ViewportGeometryTest, FitsWithAMarginOnTheTighterAxis) {
  const FitCase cases[] = {
      // 200 of 248 points free on both axes; the width is tighter.
      {{100, 50}, {248, 248}, 1, {200, 100}},
      {{100, 50}, {248, 248}, 2, {400, 200}},
      // The height is tighter.
      {{50, 100}, {400, 148}, 1, {50, 100}},
      // A pane 49 points wide or less leaves 1 point for the width.
      {{100, 10}, {49, 400}, 1, {1, 0.1}},
      {{100, 10}, {20, 400}, 1, {1, 0.1}},
      // No width or height: nothing to fit.
      {{0, 10}, {248, 248}, 1, {0, 0}},
      {{10, 0}, {248, 248}, 4, {0, 0}},
  };
  for (const FitCase& c : cases) {
    const QSizeF size = fittedSize(c.image, c.pane, c.zoom);
    EXPECT_NEAR(size.width(), c.expected.width(), 1e-9)
        << c.image.width() << "x" << c.image.height();
    EXPECT_NEAR(size.height(), c.expected.height(), 1e-9)
        << c.image.width() << "x" << c.image.height();
  }
}

TEST(ViewportGeometryTest, RectangleIsCentredAndMovedByTheStoredOffset) {
  EXPECT_EQ(fittedRect({100, 50}, {248, 248}, Viewport::fit()), QRectF(24, 74, 200, 100));
  EXPECT_EQ(fittedRect({100, 50}, {248, 248}, at(2, 30, -10)), QRectF(-46, 14, 400, 200));
  // An offset beyond the limit is used as stored until the next gesture.
  EXPECT_EQ(fittedRect({100, 50}, {248, 248}, at(2, 900, 0)), QRectF(824, 24, 400, 200));
  // An empty image sits at the pane's centre, moved by the offset.
  EXPECT_EQ(fittedRect({0, 50}, {248, 248}, at(3, 5, 6)), QRectF(129, 130, 0, 0));
}

TEST(ViewportGeometryTest, ZoomLabel) {
  const std::pair<double, const char*> cases[] = {
      {1, "Fit"},   {1.26, "1.3×"}, {2, "2×"},    {2.5, "2.5×"}, {64, "64×"},
      {1.04, "1×"}, {2.25, "2.3×"}, {2.95, "3×"}, {16, "16×"},   {9.96, "10×"},
  };
  for (const auto& [zoom, label] : cases)
    EXPECT_EQ(zoomLabel(at(zoom)), QString::fromUtf8(label)) << zoom;
}

struct ClampCase {
  Viewport viewport;
  Viewport expected;
};

TEST(ViewportGeometryTest, PanLimitKeepsTheImageOverThePaneCentre) {
  // Image 100 × 100 fitted to 100 × 100 points in a pane of 148 × 148.
  const ClampCase cases[] = {
      {at(2, 150, -150), at(2, 100, -100)},  // half of 200 at zoom 2
      {at(2, -40, 99), at(2, -40, 99)},
      {at(4, 500, 0), at(4, 200, 0)},
      {at(1, 30, 30), at(1, 0, 0)},  // no pan survives at zoom 1
  };
  for (const ClampCase& c : cases)
    EXPECT_EQ(clampOffset(c.viewport, {100, 100}, {148, 148}), c.expected) << c.viewport.zoom;
  // An empty image allows no pan at all.
  EXPECT_EQ(clampOffset(at(3, 10, -10), {0, 100}, {148, 148}), at(3, 0, 0));
}

TEST(ViewportGeometryTest, PanningMovesWithinTheLimit) {
  EXPECT_EQ(pannedBy(at(2, 10, 10), {15, -5}, {100, 100}, {148, 148}), at(2, 25, 5));
  EXPECT_EQ(pannedBy(at(2, 90, 0), {50, 0}, {100, 100}, {148, 148}), at(2, 100, 0));
  EXPECT_EQ(pannedBy(Viewport::fit(), {50, 20}, {100, 100}, {148, 148}), Viewport::fit());
}

TEST(ViewportGeometryTest, ZoomingAboutAPointKeepsThatImagePointUnderIt) {
  const QSizeF image(100, 100);
  const QSizeF pane(148, 148);
  // The pointer on the image's right edge, 50 points right of the centre.
  const QPointF pointer(124, 74);
  const Viewport zoomed = zoomedAbout(Viewport::fit(), 2, pointer, image, pane);
  EXPECT_EQ(zoomed, at(2, -50, 0));
  EXPECT_DOUBLE_EQ(fittedRect(image, pane, zoomed).right(), 124);

  // Successive zooms compound and keep the point in place while the limit allows.
  const QPointF inside(100, 60);
  Viewport viewport = Viewport::fit();
  const QRectF before = fittedRect(image, pane, viewport);
  const double u = (inside.x() - before.left()) / before.width();
  for (int i = 0; i < 3; ++i) viewport = zoomedAbout(viewport, 1.5, inside, image, pane);
  const QRectF after = fittedRect(image, pane, viewport);
  EXPECT_NEAR(after.left() + u * after.width(), inside.x(), 1e-9);
  EXPECT_NEAR(viewport.zoom, 3.375, 1e-12);
}

TEST(ViewportGeometryTest, ZoomingStaysWithinItsLimits) {
  const QSizeF image(100, 100);
  const QSizeF pane(148, 148);
  // At the top, zooming in again changes nothing.
  EXPECT_EQ(zoomedAbout(at(64), 1.5, {74, 74}, image, pane).zoom, 64);
  // At fit, zooming out leaves fit, off centre too.
  EXPECT_EQ(zoomedAbout(Viewport::fit(), 0.5, {10, 130}, image, pane), Viewport::fit());
  // Back to exactly 1 by any road recentres.
  EXPECT_EQ(zoomedAbout(at(2, 60, -30), 0.25, {10, 10}, image, pane), Viewport::fit());
  EXPECT_EQ(at(1.5, 20, 20).zoomedBy(0.5), Viewport::fit());
  // A broken factor leaves the viewport as it was.
  EXPECT_EQ(zoomedAbout(at(2, 10, 0), std::nan(""), {10, 10}, image, pane), at(2, 10, 0));
}

}  // namespace
}  // namespace sketchloom
