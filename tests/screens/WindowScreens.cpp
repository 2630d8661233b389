// The main window's own states: empty, one and several images, a drop
// hovering, the alert, the Save Preset prompt and the image picker.
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"

namespace sketchloom::screens {

namespace {

void addSamples(ScreenContext& s) {
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png"),
               s.example("logo-opaque-320x160.png"), s.example("pixelart-mushroom-32.png"),
               s.fixture("symbolic-house-48.png")});
  s.waitForTraces();
}

// A file drag held over the middle of the window.
void hoverFiles(ScreenContext& s) {
  ContentView& window = s.window;
  ScreenContext::require(window.centralWidget() != nullptr,
                         QStringLiteral("the window has no central widget"));
  QMimeData data;
  data.setUrls({s.example("icon-cloud-128.png")});
  const QPoint centre = window.centralWidget()->rect().center();
  QWidget* target = window.centralWidget()->childAt(centre);
  if (!target) target = window.centralWidget();
  QDragEnterEvent enter(target->mapFrom(window.centralWidget(), centre), Qt::CopyAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  ScreenContext::settle(300);
}

ScreenRegistrar empty("window-empty", [](ScreenContext&) {});

ScreenRegistrar oneImage("window-one-image", [](ScreenContext& s) {
  addSamples(s);
  s.model.setSelection({s.item(0)->id()});
});

ScreenRegistrar severalSelected("window-several-selected", [](ScreenContext& s) {
  addSamples(s);
  QSet<QUuid> ids;
  for (const auto& item : s.model.items()) ids.insert(item->id());
  s.model.setSelection(ids);
});

ScreenRegistrar inspectorHidden("window-inspector-hidden", [](ScreenContext& s) {
  addSamples(s);
  s.model.setShowInspector(false);
});

ScreenRegistrar dropHoverEmpty("window-drop-hover-empty", [](ScreenContext& s) { hoverFiles(s); });

ScreenRegistrar dropHoverSelected("window-drop-hover-selected", [](ScreenContext& s) {
  addSamples(s);
  hoverFiles(s);
});

ScreenRegistrar smallest("window-smallest",
                         [](ScreenContext& s) { s.resizeWindow(QSize(820, 520)); });

ScreenRegistrar alert("window-alert", [](ScreenContext& s) {
  s.model.setAlertMessage(QStringLiteral("Couldn't read broken.png and notes.txt."));
});

ScreenRegistrar savePreset("window-save-preset", [](ScreenContext& s) {
  s.model.beginSavePreset();
  s.model.setNewPresetName(QStringLiteral("Thin Outlines"));
});

ScreenRegistrar imagePicker("window-image-picker", [](ScreenContext& s) {
  // The picker opens in the home folder: make that a copy of the samples, so
  // nothing the dialog remembers lands in the repository.
  static QTemporaryDir home;
  ScreenContext::require(home.isValid(), QStringLiteral("no temporary home folder"));
  const QDir examples(QStringLiteral(SKETCHLOOM_EXAMPLES_DIR));
  const QStringList samples = examples.entryList({QStringLiteral("*.png")}, QDir::Files);
  ScreenContext::require(!samples.isEmpty(),
                         QStringLiteral("no sample images in %1").arg(examples.path()));
  for (const QString& name : samples)
    QFile::copy(examples.filePath(name), QDir(home.path()).filePath(name));
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  s.model.setShowingImporter(true);
  qputenv("HOME", savedHome);
  ScreenContext::settle(500);
});

}  // namespace

}  // namespace sketchloom::screens
