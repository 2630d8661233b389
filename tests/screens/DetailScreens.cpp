// The detail view in the main window: each comparison, outlines, the code
// popover, a narrow window with icon-only actions, an image whose trace
// failed, and the spinner of a retrace.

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
  ScreenContext::waitUntil(
      [&] { return detail(s) && detail(s)->displayedSVG().currentSVG() != nullptr; });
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
  ScreenContext::waitUntil([&] { return detail(s) && detail(s)->codePopover(); });
});

ScreenRegistrar narrow("detail-narrow", [](ScreenContext& s) {
  showTraced(s);
  s.model.setCompareMode(CompareMode::overlay);
  s.model.setStatusMessage(QStringLiteral("Exported logo.svg to the Desktop folder"));
  s.resizeWindow(QSize(900, 600));
});

ScreenRegistrar failed("detail-failed", [](ScreenContext& s) {
  s.addImages({s.example(QStringLiteral("large-landscape-1600x1200.png"))});
  const auto item = s.model.items().back();
  // The retrace pass would start it again; stop it after that too.
  item->cancelTracing();
  ScreenContext::settle(400);
  item->cancelTracing();
  item->setFailureReason(
      QStringLiteral("The image is too large to trace with the memory available."));
});

ScreenRegistrar tracing("detail-first-trace", [](ScreenContext& s) {
  s.addImages({s.example(QStringLiteral("large-landscape-1600x1200.png"))});
});

}  // namespace

}  // namespace sketchloom::screens
