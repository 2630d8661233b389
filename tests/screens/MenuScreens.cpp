// The menus of the menu bar, each open in a state where most of its commands
// apply, and the settings window with remembered folders.
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "ScreenRegistry.h"
#include "commands/AppCommands.h"
#include "commands/SettingsView.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/SketchloomApp.h"

namespace sketchloom::screens {

namespace {

// Two traced images from files, the second selected with its own settings
// and a hidden layer; overlay comparison, zoomed in; a few recent images.
void addImages(ScreenContext& s) {
  // Two images; the second is selected and given its own settings below.
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png")});
  s.waitForTraces();
  AppModel& model = s.model;
  const auto item = s.item(1);
  model.setSelection({item->id()});
  model.setCompareMode(CompareMode::overlay);
  model.setViewport(Viewport{2, {}});
  // Own settings that copy the current trace and output options, so the image counts as customized
  // while it looks the same as before.
  model.setCustomSettings(ConversionSettings{model.traceOptions(), model.outputOptions()}, item,
                          QStringLiteral("Customize Image"), false);
  // Hides the first layer only when there are at least two, so one layer always stays visible;
  // with no result or a single layer, nothing is hidden.
  if (item->result() && item->result()->layers.size() > 1) {
    LayerEdit hidden;
    hidden.isHidden = true;
    // A map with one entry: the first layer's id with only isHidden set.
    model.setLayerEdits({{item->result()->layers.front().id, hidden}}, item,
                        QStringLiteral("Hide Layer"), std::nullopt);
  }
  model.setUserPresets({Preset{QStringLiteral("A1B2"), QStringLiteral("Crisp Logos"),
                               builtinPresets()[1].trace, std::nullopt}});
}

// Finds the submenu in `menu` whose title, with its mnemonic ampersands removed, equals `title`,
// so "&Export As" matches "Export As"; null when none has a submenu.
QMenu* menuAt(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    // Copied first, because QString::remove changes the string in place.
    QString text = action->text();
    if (text.remove(QLatin1Char('&')) == title && action->menu()) return action->menu();
  }
  return nullptr;
}

// Opens the menu bar's menu `title`, and inside it the submenu `submenu`.
void openMenu(ScreenContext& s, const QString& title, const QString& submenu = {}) {
  QMenuBar* bar = s.window.menuBar();
  ScreenContext::require(bar != nullptr, QStringLiteral("the window has no menu bar"));
  for (QAction* action : bar->actions()) {
    QString text = action->text();
    // Skips entries whose title differs and entries that are plain commands without a submenu.
    if (text.remove(QLatin1Char('&')) != title || !action->menu()) continue;
    QMenu* menu = action->menu();
    // Opens under the entry's own place in the bar, as a click on it would.
    menu->popup(bar->mapToGlobal(bar->actionGeometry(action).bottomLeft()));
    ScreenContext::settle(200);
    if (!submenu.isEmpty()) {
      QMenu* inner = menuAt(*menu, submenu);
      ScreenContext::require(inner != nullptr,
                             QStringLiteral("the %1 menu has no submenu %2").arg(title, submenu));
      // Highlights the submenu's entry; the longer settle that follows gives the submenu time to
      // open beside it.
      menu->setActiveAction(inner->menuAction());
      ScreenContext::settle(400);
    }
    // Stops at the first matching menu.
    return;
  }
  // Reached only when no entry of the bar matched, and always ends the state.
  ScreenContext::require(false, QStringLiteral("the menu bar has no menu %1").arg(title));
}

ScreenRegistrar fileMenu("menu-file", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("File"), QStringLiteral("Export As"));
});

ScreenRegistrar fileRecent("menu-file-recent", [](ScreenContext& s) {
  addImages(s);
  // A third image, added after the two from addImages.
  s.addImages({s.fixture("symbolic-house-48.png")});
  s.waitForTraces();
  openMenu(s, QStringLiteral("File"), QStringLiteral("Open Recent"));
});

ScreenRegistrar editMenu("menu-edit", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("Edit"), QStringLiteral("Copy As"));
});

ScreenRegistrar viewMenu("menu-view", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("View"), QStringLiteral("Overlay Opacity"));
});

ScreenRegistrar imageMenu("menu-image", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("Image"), QStringLiteral("Layers"));
});

ScreenRegistrar traceMenu("menu-trace", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("Trace"), QStringLiteral("Preset"));
});

ScreenRegistrar traceCanvas("menu-trace-canvas", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("Trace"), QStringLiteral("Canvas"));
});

ScreenRegistrar traceColors("menu-trace-colors", [](ScreenContext& s) {
  addImages(s);
  openMenu(s, QStringLiteral("Trace"), QStringLiteral("Colors"));
});

// The one menu state opened on an empty window.
ScreenRegistrar helpMenu("menu-help",
                         [](ScreenContext& s) { openMenu(s, QStringLiteral("Help")); });

ScreenRegistrar settings("settings-window", [](ScreenContext& s) {
  s.model.setFilenamePrefix(QStringLiteral("icon-"));
  s.model.setFilenameSuffix(QStringLiteral("@2x"));
  s.model.setSaveNextToOriginals(true);
  // Folders that exist: the home folder (shown as "~") and a long one that
  // is cut in the middle.
  static QTemporaryDir scratch;
  const QString deep = scratch.path() + QStringLiteral(
                                            "/Client Work/2026/Brand Refresh/Exported Assets/"
                                            "Icons and Logos");
  // mkpath makes every missing level of the long path; any failure ends the state.
  ScreenContext::require(scratch.isValid() && QDir().mkpath(deep),
                         QStringLiteral("no folder %1").arg(deep));
  s.model.folderAccess().storeBookmark(deep);
  s.model.folderAccess().storeBookmark(QDir::homePath());
  // Opens the settings window only after the prefix, suffix and folders are stored.
  s.app.commands().showSettings();
  ScreenContext::settle(300);
});

}  // namespace

}  // namespace sketchloom::screens
