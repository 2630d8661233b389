// The detail view in the main window: each comparison, outlines, the code
// popover (also over the list at the smallest window), a narrow window with
// icon-only actions, the bottom bar of each comparison at the smallest
// window, an image whose trace failed, and an image whose first trace is
// running.
#include <memory>

#include "FakeTraceEngine.h"
#include "HeldTraceEngine.h"
#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/DetailView.h"
#include "views/DisplayedSVGText.h"

namespace sketchloom::screens {

namespace {

DetailView* detail(ScreenContext& s) { return qobject_cast<DetailView*>(s.window.detailContent()); }

// A traced image in the detail view with its SVG text shown.
void showTraced(ScreenContext& s, const QString& example = QStringLiteral("badge-curves-256.png")) {
  s.addImages({s.example(example)});
  s.waitForTraces();
  ScreenContext::waitFor(
      [&] { return detail(s) && detail(s)->displayedSVG().currentSVG() != nullptr; },
      QStringLiteral("the detail view with the SVG text"));
}

ScreenRegistrar sideBySide("detail-side-by-side", [](ScreenContext& s) {
  showTraced(s);
  s.model.setStatusMessage(QStringLiteral("Copied SVG"));
});

ScreenRegistrar overlay("detail-overlay", [](ScreenContext& s) {
  s.model.setCompareMode(CompareMode::overlay);
  showTraced(s, QStringLiteral("logo-opaque-320x160.png"));
});

ScreenRegistrar difference("detail-difference", [](ScreenContext& s) {
  s.model.setCompareMode(CompareMode::difference);
  showTraced(s, QStringLiteral("icon-cloud-128.png"));
});

ScreenRegistrar outlines("detail-outlines-zoomed", [](ScreenContext& s) {
  s.model.setShowOutlines(true);
  showTraced(s, QStringLiteral("pixelart-mushroom-32.png"));
  s.model.setViewport(Viewport::fit().zoomedBy(4));
});

ScreenRegistrar code("detail-code", [](ScreenContext& s) {
  showTraced(s);
  s.model.setShowingCode(true);
  ScreenContext::waitFor([&] { return detail(s) && detail(s)->codePopover(); },
                         QStringLiteral("the code popover"));
});

ScreenRegistrar narrow("detail-narrow", [](ScreenContext& s) {
  showTraced(s);
  s.model.setCompareMode(CompareMode::overlay);
  s.model.setStatusMessage(QStringLiteral("Exported logo.svg to the Desktop folder"));
  s.resizeWindow(QSize(900, 600));
});

// The window as small as it goes: the bar of each comparison with a status
// message, every control whole.
void smallestWithStatus(ScreenContext& s, CompareMode mode) {
  s.model.setCompareMode(mode);
  showTraced(s);
  s.model.setStatusMessage(QStringLiteral("Exported badge-curves.svg to the Desktop folder"));
  // A window is never made smaller than its minimum size.
  s.resizeWindow(QSize(1, 1));
}

ScreenRegistrar smallestSideBySide("detail-smallest-side-by-side", [](ScreenContext& s) {
  smallestWithStatus(s, CompareMode::sideBySide);
});

ScreenRegistrar smallestOverlay("detail-smallest-overlay", [](ScreenContext& s) {
  smallestWithStatus(s, CompareMode::overlay);
});

ScreenRegistrar smallestDifference("detail-smallest-difference", [](ScreenContext& s) {
  smallestWithStatus(s, CompareMode::difference);
});

// The code open in the smallest window, where it lies over the list and the
// selected row, so its edge shows against both.
ScreenRegistrar codeOverList("detail-code-over-list", [](ScreenContext& s) {
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png"),
               s.example("logo-opaque-320x160.png"), s.example("pixelart-mushroom-32.png")});
  s.waitForTraces();
  s.model.setSelection({s.item(1)->id()});
  s.resizeWindow(QSize(1, 1));
  ScreenContext::waitFor(
      [&] { return detail(s) && detail(s)->displayedSVG().currentSVG() != nullptr; },
      QStringLiteral("the detail view with the SVG text"));
  s.model.setShowingCode(true);
  ScreenContext::waitFor([&] { return detail(s) && detail(s)->codePopover(); },
                         QStringLiteral("the code popover"));
});

// The engine runs out of memory, as it does on an image too large for the
// machine, and the item says so in its own words.
ScreenRegistrar failed("detail-failed", [](ScreenContext& s) {
  auto engine = std::make_shared<testing::FakeTraceEngine>();
  engine->outOfMemory = true;
  s.model.setTraceEngine(engine);
  s.addImages({s.example(QStringLiteral("large-landscape-1600x1200.png"))});
  const auto item = s.item(0);
  ScreenContext::waitFor([&] { return item->failureReason().has_value() && !item->isTracing(); },
                         QStringLiteral("the trace to fail"));
  ScreenContext::waitFor([&] { return detail(s) != nullptr; }, QStringLiteral("the detail view"));
});

// The trace is held until the item goes, so the picture shows the first trace
// running: no result yet, whatever the machine's speed.
ScreenRegistrar tracing("detail-first-trace", [](ScreenContext& s) {
  s.model.setTraceEngine(std::make_shared<HeldTraceEngine>());
  s.addImages({s.example(QStringLiteral("large-landscape-1600x1200.png"))});
  const auto item = s.item(0);
  ScreenContext::waitFor([&] { return item->isTracing() && !item->result().has_value(); },
                         QStringLiteral("the first trace to start"));
  ScreenContext::waitFor([&] { return detail(s) != nullptr; }, QStringLiteral("the detail view"));
});

}  // namespace

}  // namespace sketchloom::screens
