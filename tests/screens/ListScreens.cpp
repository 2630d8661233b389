// The image list, the selection grid and the output controls: rows in every
// state, the context menu, the grid, and the copy and export menus open.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QToolButton>

#include "FakeTraceEngine.h"
#include "HeldTraceEngine.h"
#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/OutputMenus.h"
#include "views/SidebarView.h"

namespace sketchloom::screens {

namespace {

void addSamples(ScreenContext& s) {
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png"),
               s.example("logo-opaque-320x160.png"), s.example("pixelart-mushroom-32.png")});
  s.waitForTraces();
}

// Adds an image of a sample file as an item of its own, outside the intake.
std::shared_ptr<TraceItem> addItem(ScreenContext& s, const QString& file, const QString& name,
                                   std::shared_ptr<const TraceEngine> engine) {
  QImageReader reader(s.example(file).toLocalFile());
  std::shared_ptr<TraceItem> item =
      TraceItem::create(reader.read(), name, s.example(file), std::move(engine));
  ScreenContext::require(
      item != nullptr,
      QStringLiteral("%1 could not be read: %2").arg(reader.fileName(), reader.errorString()));
  AppModel::ItemList items = s.model.items();
  items.push_back(item);
  s.model.setItems(std::move(items));
  return item;
}

// Rows in every state: traced, needing attention, with their own settings,
// tracing for the first time, and failed.
void everyRowState(ScreenContext& s) {
  addSamples(s);
  s.item(1)->setCustomSettings(s.model.currentSettings());
  auto running = addItem(s, "large-landscape-1600x1200.png", QStringLiteral("large-landscape"),
                         std::make_shared<HeldTraceEngine>());
  // Its engine runs out of memory, as it does on an image too large for the
  // machine.
  auto outOfMemory = std::make_shared<testing::FakeTraceEngine>();
  outOfMemory->outOfMemory = true;
  auto failed =
      addItem(s, "large-landscape-1600x1200.png",
              QStringLiteral("a-very-long-file-name-of-a-scanned-poster-2026-final"), outOfMemory);
  // The failing trace goes first: the held one keeps the permit that large
  // images share.
  failed->trace(TraceOptions{}, false);
  ScreenContext::waitFor([&] { return failed->failureReason().has_value(); },
                         QStringLiteral("the trace of the poster to fail"));
  running->trace(TraceOptions{}, false);
  s.model.setSelection({s.item(0)->id()});
  ScreenContext::settle(400);
}

SidebarView& sidebar(ScreenContext& s) { return ScreenContext::child<SidebarView>(s.window); }

// A small window with the output controls of one image, as the detail view's
// bottom bar shows them.
QWidget* outputBar(ScreenContext& s) {
  auto item = s.item(0);
  auto* bar = new QWidget(nullptr, Qt::Tool);
  bar->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->addWidget(new DragOutChip(s.model, item, bar));
  layout->addStretch(1);
  layout->addWidget(new CopyMenu(s.model, item, bar));
  layout->addWidget(new ExportMenu(s.model, {item}, bar));
  bar->resize(520, bar->sizeHint().height());
  bar->move(s.window.geometry().center() - QPoint(260, 120));
  bar->show();
  ScreenContext::settle(200);
  return bar;
}

void openMenuOf(QToolButton& button) {
  ScreenContext::require(
      button.menu() != nullptr,
      QStringLiteral("the %1 has no menu").arg(button.metaObject()->className()));
  button.menu()->popup(button.mapToGlobal(QPoint(0, button.height())));
  ScreenContext::settle(300);
}

ScreenRegistrar rows("list-rows", [](ScreenContext& s) { everyRowState(s); });

ScreenRegistrar rowsDark("list-rows-dark-backdrop", [](ScreenContext& s) {
  everyRowState(s);
  s.model.setBackground(PreviewBackground::dark);
  ScreenContext::settle(200);
});

ScreenRegistrar contextMenu("list-context-menu", [](ScreenContext& s) {
  addSamples(s);
  QSet<QUuid> ids{s.item(1)->id(), s.item(2)->id()};
  s.model.setSelection(ids);
  ScreenContext::settle(200);
  ImageListView& list = sidebar(s).list();
  const QModelIndex row = list.model()->index(2, 0);
  ScreenContext::require(row.isValid(), QStringLiteral("the list shows no third row"));
  const QPoint at = list.visualRect(row).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &event);
  ScreenContext::settle(300);
});

ScreenRegistrar grid("list-grid", [](ScreenContext& s) {
  addSamples(s);
  QSet<QUuid> ids;
  for (const auto& item : s.model.items()) ids.insert(item->id());
  s.model.setSelection(ids);
  s.model.setStatusMessage(QStringLiteral("Exported 4 files"));
  ScreenContext::settle(400);
});

ScreenRegistrar copyMenu("list-copy-menu", [](ScreenContext& s) {
  addSamples(s);
  QWidget* bar = outputBar(s);
  openMenuOf(ScreenContext::child<CopyMenu>(*bar));
});

ScreenRegistrar exportMenu("list-export-menu", [](ScreenContext& s) {
  addSamples(s);
  s.model.setExportFormat(ExportFormat::imageSet);
  QWidget* bar = outputBar(s);
  openMenuOf(ScreenContext::child<ExportMenu>(*bar));
});

}  // namespace

}  // namespace sketchloom::screens
