// The main window's own states: empty, one and several images, a drop
// hovering, the alert, the Save Preset prompt, and the dialogs: the image
// picker, the export folder picker, the save dialog and the prompt that asks
// for consent to save next to the originals.
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>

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

// The file dialogs open in the program's sample home (see sampleHome), where
// the pictures folder holds copies of the samples; a state that shows one
// ends when there is no such home rather than show the user's own folders.

// Waits for a file dialog of the window to show.
void waitForFileDialog(ScreenContext& s) {
  ScreenContext::waitFor(
      [&] {
        const auto* dialog = s.window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
      },
      QStringLiteral("the file dialog"));
  ScreenContext::settle(500);
}

ScreenRegistrar imagePicker("window-image-picker", [](ScreenContext& s) {
  sampleHome();
  s.model.setShowingImporter(true);
  waitForFileDialog(s);
});

// Several images exported at once ask for a folder.
ScreenRegistrar folderPicker("window-folder-picker", [](ScreenContext& s) {
  sampleHome();
  addSamples(s);
  s.model.exportItems(s.model.items(), ExportFormat::svg);
  waitForFileDialog(s);
});

// One image exported as one file asks where to save it.
ScreenRegistrar saveDialog("window-save-dialog", [](ScreenContext& s) {
  sampleHome();
  addSamples(s);
  s.model.setSelection({s.item(1)->id()});
  // The file is rendered before the dialog opens.
  s.model.exportItems({s.item(1)}, ExportFormat::svg);
  waitForFileDialog(s);
});

// Saving next to the originals in a folder never allowed asks first: the
// prompt opens in the original's folder and waits for the answer.
ScreenRegistrar folderConsent("window-folder-consent", [](ScreenContext& s) {
  const QString folder = sampleHome() + QStringLiteral("/Documents/Client Work/Logos");
  const QString original = folder + QStringLiteral("/badge-curves-256.png");
  ScreenContext::require(QDir().mkpath(folder) &&
                             QFile::copy(s.example("badge-curves-256.png").toLocalFile(), original),
                         QStringLiteral("no copy of the badge in %1").arg(folder));
  s.addImages({QUrl::fromLocalFile(original)});
  s.waitForTraces();
  s.model.setSelection({s.item(0)->id()});
  s.model.setSaveNextToOriginals(true);
  ScreenContext::settle(200);
  s.whileModal([&s] { s.model.exportItems({s.item(0)}, ExportFormat::svg); });
});

}  // namespace

}  // namespace sketchloom::screens
