// Drags, double-clicks, wheel turns and pinches on real panes over a real
// model: what they do to the shared viewport, and which events they keep
// from the panes' parents.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ModelFixture.h"
#include "views/ViewportGeometry.h"
#include "views/ZoomablePane.h"

namespace sketchloom {
namespace {

using testing::ModelFixture;

Viewport at(double zoom, double x = 0, double y = 0) {
  Viewport viewport;
  viewport.zoom = zoom;
  viewport.offset = {x, y};
  return viewport;
}

class ZoomablePaneTest : public ModelFixture {
 protected:
  // An image of 100 × 100 pixels in a pane of 148 × 148 points: fitted to
  // 100 × 100 points at zoom 1.
  ZoomablePaneTest() : pane(model, QSizeF(100, 100)) {
    pane.resize(148, 148);
    pane.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
  }

  static void send(QWidget& target, QEvent& event) { QApplication::sendEvent(&target, &event); }

  void mouse(QEvent::Type type, QPointF position, Qt::MouseButtons buttons,
             Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, position, pane.mapToGlobal(position), button, buttons, Qt::NoModifier);
    send(pane, event);
  }

  // Sends a wheel event to `target` and answers whether it was accepted.
  static bool wheel(QWidget& target, QPointF position, QPoint pixelDelta, QPoint angleDelta,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(position, target.mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
  }

  bool pinch(double magnification, QPointF position) {
    QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              position, position, pane.mapToGlobal(position), magnification,
                              QPointF());
    send(pane, event);
    return event.isAccepted();
  }

  ZoomablePane pane;
};

TEST_F(ZoomablePaneTest, ContentIsGivenTheFittedRectangle) {
  QRectF painted;
  pane.setContent([&](QPainter&, const QRectF& rect) { painted = rect; });
  pane.repaint();
  EXPECT_EQ(painted, QRectF(24, 24, 100, 100));

  model.setViewport(at(2, 10, -20));
  pane.repaint();
  EXPECT_EQ(painted, QRectF(-16, -46, 200, 200));
  EXPECT_EQ(pane.imageRect(), painted);
}

TEST_F(ZoomablePaneTest, DraggingPansFromEachDragsOwnOrigin) {
  model.setViewport(at(2));
  mouse(QEvent::MouseButtonPress, {74, 74}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {84, 79}, Qt::LeftButton);
  EXPECT_EQ(model.viewport(), at(2, 10, 5));
  mouse(QEvent::MouseMove, {94, 74}, Qt::LeftButton);
  EXPECT_EQ(model.viewport(), at(2, 20, 0));
  mouse(QEvent::MouseButtonRelease, {94, 74}, Qt::NoButton);

  // The next drag adds its own translation only.
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {10, 40}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {10, 40}, Qt::NoButton);
  EXPECT_EQ(model.viewport(), at(2, 20, 30));

  // Never beyond half the fitted size (200 at zoom 2).
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {400, 10}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {400, 10}, Qt::NoButton);
  EXPECT_EQ(model.viewport(), at(2, 100, 30));
}

TEST_F(ZoomablePaneTest, AtFitDraggingAndPanningScrollsLeaveTheImageCentred) {
  mouse(QEvent::MouseButtonPress, {74, 74}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {120, 100}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {120, 100}, Qt::NoButton);
  EXPECT_TRUE(wheel(pane, {74, 74}, {30, 40}, {60, 80}));
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(ZoomablePaneTest, DoubleClickAnywhereFits) {
  model.setViewport(at(8, 40, -40));
  // A corner far outside the image.
  mouse(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {2, 2}, Qt::NoButton);
  mouse(QEvent::MouseButtonDblClick, {2, 2}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {2, 2}, Qt::NoButton);
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(ZoomablePaneTest, WheelZoomsOrPans) {
  // A mouse-wheel notch (no precise deltas) zooms by 1.15, without Ctrl too.
  EXPECT_TRUE(wheel(pane, {74, 74}, {}, {0, 120}));
  EXPECT_DOUBLE_EQ(model.viewport().zoom, 1.15);
  EXPECT_TRUE(wheel(pane, {74, 74}, {}, {0, 240}));
  EXPECT_DOUBLE_EQ(model.viewport().zoom, 1.15 * 1.15 * 1.15);

  // Precise deltas with Ctrl zoom by e^(dy / 100), about the pointer.
  model.setViewport(Viewport::fit());
  EXPECT_TRUE(wheel(pane, {124, 74}, {0, 50}, {0, 50}, Qt::ControlModifier));
  const Viewport zoomed = model.viewport();
  EXPECT_DOUBLE_EQ(zoomed.zoom, std::exp(0.5));
  EXPECT_DOUBLE_EQ(zoomed.offset.width, 50 - std::exp(0.5) * 50);
  EXPECT_EQ(zoomed.offset.height, 0);

  // A negative delta zooms out, and not past fit.
  EXPECT_TRUE(wheel(pane, {30, 30}, {0, -400}, {0, -400}, Qt::ControlModifier));
  EXPECT_EQ(model.viewport(), Viewport::fit());

  // Precise deltas without Ctrl pan by the deltas.
  model.setViewport(at(2));
  EXPECT_TRUE(wheel(pane, {74, 74}, {-12, 7}, {-12, 7}));
  EXPECT_EQ(model.viewport(), at(2, -12, 7));
}

TEST_F(ZoomablePaneTest, PinchZoomsAboutThePointer) {
  EXPECT_TRUE(pinch(0.5, {74, 74}));
  EXPECT_EQ(model.viewport(), at(1.5));

  model.setViewport(at(64, 10, 10));
  EXPECT_TRUE(pinch(0.3, {20, 20}));
  EXPECT_EQ(model.viewport().zoom, 64);

  model.setViewport(Viewport::fit());
  EXPECT_TRUE(pinch(-0.4, {20, 20}));
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(ZoomablePaneTest, TwoPanesMoveTogether) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* left = new ZoomablePane(model, QSizeF(100, 100));
  auto* right = new ZoomablePane(model, QSizeF(100, 100));
  layout->addWidget(left);
  layout->addWidget(right);
  window.resize(400, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(left->size(), right->size());

  std::vector<QRectF> moves;
  QObject::connect(right, &ZoomablePane::imageRectChanged,
                   [&](const QRectF& rect) { moves.push_back(rect); });
  const QPointF centre(left->width() / 2.0, left->height() / 2.0);
  EXPECT_TRUE(wheel(*left, centre, {}, {0, 120}));
  EXPECT_EQ(right->imageRect(), left->imageRect());
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves.back(), right->imageRect());
}

// Turns the wheel over the widget under `position` the way an event from
// the windowing system arrives, so an ignored event goes on to the parents.
void systemWheel(QWidget& window, QPoint position, QPoint pixelDelta, QPoint angleDelta) {
  QWidget* target = window.childAt(position);
  ASSERT_NE(target, nullptr);
  const QPointF local = target->mapFrom(&window, QPointF(position));
  QWheelEvent event(local, window.mapToGlobal(QPointF(position)), pixelDelta, angleDelta,
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(target, &event);
}

TEST_F(ZoomablePaneTest, WheelOverThePaneNeverScrollsItsParent) {
  QScrollArea area;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* inner = new ZoomablePane(model, QSizeF(100, 100));
  inner->setFixedSize(148, 148);
  column->addWidget(inner, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addSpacing(2000);
  area.setWidget(page);
  area.resize(300, 300);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const QPoint overPane = inner->mapTo(&area, QPoint(74, 74));
  ASSERT_EQ(area.childAt(overPane), inner);

  // A mouse wheel turned towards the user: over the pane it zooms (not below
  // fit) and the page stays; a touchpad's pan at fit does nothing, and the
  // page stays too.
  systemWheel(area, overPane, {}, {0, -120});
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(model.viewport(), Viewport::fit());
  systemWheel(area, overPane, {0, -30}, {0, -30});
  EXPECT_EQ(bar->value(), 0);
  systemWheel(area, overPane, {}, {0, 120});
  EXPECT_DOUBLE_EQ(model.viewport().zoom, 1.15);

  // Beside the pane the page scrolls.
  systemWheel(area, QPoint(250, 200), {}, {0, -120});
  EXPECT_GT(bar->value(), 0);

  // An event the pane receives for a point off its visible part (a scroll
  // that began over it and went on elsewhere) is left alone.
  model.setViewport(at(2));
  bar->setValue(bar->maximum());
  EXPECT_FALSE(wheel(*inner, {74, 74}, {}, {0, -120}));
  EXPECT_EQ(model.viewport(), at(2));
}

}  // namespace
}  // namespace sketchloom
