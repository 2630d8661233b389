// The preview's pieces on their own, in a window of their own over the main
// window's model: the pane on each backdrop, outlines at 8×, the accuracy
// badge in both colours, the zoom controls and the size strip.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewPane.h"
#include "views/SizeStrip.h"
#include "views/ZoomControls.h"
#include "views/ZoomablePane.h"

namespace sketchloom::screens {

namespace {

// A window in place of the main one, which is hidden so the picture shows
// only the pieces. It lives until the program closes every window.
QWidget* gallery(ScreenContext& s, QSize size) {
  // Hidden, not closed, because the model and the traces still belong to it.
  s.window.hide();
  auto* window = new QWidget;
  // No parent; the window deletes itself once closed.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Preview"));
  window->resize(size);
  window->move(0, 0);
  return window;
}

// Adds one image, waits for every trace, and takes the last item of the list as the one just
// added.
std::shared_ptr<TraceItem> traced(ScreenContext& s, const QUrl& url) {
  s.addImages({url});
  s.waitForTraces();
  const auto item = s.item(qsizetype(s.model.items().size()) - 1);
  // Both the result and the accuracy are read by the panes, so either one missing ends the state.
  ScreenContext::require(item->result().has_value() && item->accuracy().has_value(),
                         QStringLiteral("%1 has no trace").arg(item->name()));
  return item;
}

// The item is captured by value, which keeps it alive; the model and the widget are captured by
// reference, so they must outlive the fill. The colour scheme is read from the widget's palette at
// every call, not once.
LayerFill fillOf(AppModel& model, const std::shared_ptr<TraceItem>& item, QWidget* widget) {
  return [&model, item, widget](const TracedLayer& layer) {
    return model.previewColor(layer, *item, colorSchemeOf(widget->palette()));
  };
}

// A pane titled `title` showing the item's trace (or its original) through
// the shared viewport.
PreviewPane* tracePane(ScreenContext& s, const std::shared_ptr<TraceItem>& item, QWidget* parent,
                       bool original, PreviewBackground background, const QString& title) {
  auto* pane = new PreviewPane(parent);
  pane->setTitle(title);
  pane->setBackground(background);
  // In bitmap pixels: the 128 px cloud icon gives the subtitle "PNG · 128×128".
  const QSizeF size(item->bitmap().width(), item->bitmap().height());
  auto* zoomable = new ZoomablePane(s.model, size);
  if (original) {
    pane->setSubtitle(QStringLiteral("PNG · %1×%2").arg(size.width()).arg(size.height()));
    // Captured by value, so the paint function keeps its own copy of the image.
    const QImage image = item->image();
    zoomable->setContent(
        [image](QPainter& painter, const QRectF& rect) { paintBitmap(painter, image, rect); });
  } else {
    // Only the node count comes from the trace; the size text and the byte detail are fixed
    // strings.
    pane->setSubtitle(QStringLiteral("SVG · 4.1 KB · %1 nodes").arg(item->result()->nodeCount()));
    pane->setDetail(QStringLiteral("4,188 bytes"));
    pane->setAccuracy(item->accuracy());
    // Computed once when the pane is built, so layer edits made afterwards do not appear in it.
    auto paths = editedArtworkPaths(*item);
    AppModel* model = &s.model;
    LayerFill fill = fillOf(s.model, item, zoomable);
    // Outlines are read from the model on every paint, so setShowOutlines takes effect without
    // rebuilding the pane.
    zoomable->setContent([paths, fill, model, zoomable](QPainter& painter, const QRectF& rect) {
      paintArtwork(painter, *paths, fill, rect, model->showOutlines(),
                   zoomable->palette().color(QPalette::Highlight));
    });
  }
  pane->setContent(zoomable);
  return pane;
}

// One item, three panes: the same trace on each backdrop.
ScreenRegistrar backdrops("preview-backdrops", [](ScreenContext& s) {
  const auto item = traced(s, s.example("badge-curves-256.png"));
  QWidget* window = gallery(s, QSize(1000, 420));
  auto* row = new QHBoxLayout(window);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(16);
  row->addWidget(tracePane(s, item, window, false, PreviewBackground::checkerboard,
                           QStringLiteral("Transparent")));
  row->addWidget(
      tracePane(s, item, window, false, PreviewBackground::light, QStringLiteral("Light")));
  row->addWidget(
      tracePane(s, item, window, false, PreviewBackground::dark, QStringLiteral("Dark")));
  window->show();
});

ScreenRegistrar outlines("preview-outlines-8x", [](ScreenContext& s) {
  const auto item = traced(s, s.example("icon-cloud-128.png"));
  // Turned on before the panes are built; their paint functions read it from the model each time.
  s.model.setShowOutlines(true);
  QWidget* window = gallery(s, QSize(1000, 560));
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(20, 20, 20, 12);
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(tracePane(s, item, window, true, PreviewBackground::checkerboard,
                           QStringLiteral("Original")));
  row->addWidget(
      tracePane(s, item, window, false, PreviewBackground::checkerboard, QStringLiteral("Traced")));
  column->addLayout(row, 1);
  auto* controls = new ZoomControls(s.model, window);
  column->addWidget(controls, 0, Qt::AlignLeft);
  // Zoom 8 with an offset, so the outlines show at a close scale.
  Viewport viewport;
  viewport.zoom = 8;
  viewport.offset = {300, -560};
  // Shown and settled before the viewport is set, so the zoom and offset arrive once the panes
  // have their size.
  window->show();
  ScreenContext::settle(100);
  s.model.setViewport(viewport);
});

// Needs no images: each badge gets a hand-made accuracy report.
ScreenRegistrar badges("preview-badges", [](ScreenContext& s) {
  QWidget* window = gallery(s, QSize(760, 260));
  auto* grid = new QGridLayout(window);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(16);
  struct Badge {
    const char* title;
    const char* subtitle;
    double score;
    bool colorMismatch;
  };
  const Badge badges[] = {{"Traced", "SVG · 4.1 KB", 0.964, false},
                          {"Overlay", "SVG over original", 0.873, false},
                          {"Difference", "Red marks pixels the SVG misses or adds", 0.951, true}};
  // Three panes, one per entry of badges, each on the backdrop at the same position in
  // allPreviewBackgrounds, so that list needs at least three entries.
  for (int i = 0; i < 3; ++i) {
    auto* pane = new PreviewPane(window);
    pane->setTitle(QString::fromUtf8(badges[i].title));
    pane->setSubtitle(QString::fromUtf8(badges[i].subtitle));
    pane->setBackground(allPreviewBackgrounds[i]);
    AccuracyReport report;
    report.score = badges[i].score;
    report.hasColorMismatch = badges[i].colorMismatch;
    // Only the score and the colour-mismatch flag are set; the rest of the report keeps its
    // defaults.
    pane->setAccuracy(report);
    grid->addWidget(pane, 0, i);
    grid->setColumnStretch(i, 1);
  }
  // A narrow pane: the subtitle gives way, the title and badge stay.
  auto* narrow = new PreviewPane(window);
  narrow->setTitle(QStringLiteral("Traced"));
  narrow->setSubtitle(QStringLiteral("SVG · 118.4 KB · 12,408 nodes"));
  AccuracyReport low;
  low.score = 0.42;
  narrow->setAccuracy(low);
  // The fixed 230 width is what makes the long subtitle give way.
  narrow->setFixedWidth(230);
  grid->addWidget(narrow, 1, 0);
  window->show();
});

// Two traced images, each in its own strip on a different backdrop.
ScreenRegistrar sizeStrip("preview-size-strip", [](ScreenContext& s) {
  const auto item = traced(s, s.example("icon-cloud-128.png"));
  const auto logo = traced(s, s.example("logo-opaque-320x160.png"));
  QWidget* window = gallery(s, QSize(420, 300));
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(20);
  const std::pair<std::shared_ptr<TraceItem>, PreviewBackground> strips[] = {
      {item, PreviewBackground::checkerboard}, {logo, PreviewBackground::light}};
  for (const auto& [shown, background] : strips) {
    auto* strip = new SizeStrip(window);
    strip->setBackground(background);
    strip->setArtwork(framedArtworkPaths(s.model, *shown));
    // Colours are taken from the strip's own palette.
    strip->setFill(fillOf(s.model, shown, strip));
    column->addWidget(strip);
  }
  // Pushes the two strips to the top of the window.
  column->addStretch(1);
  window->show();
});

}  // namespace

}  // namespace sketchloom::screens
