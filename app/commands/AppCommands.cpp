/*
 * Builds the main window's menu bar. Five CommandMenu subclasses own the File, Edit, View, Image
 * and Trace menus; the Close, Quit, Settings and Help items are added here. Each menu's acted
 * signal, each model signal in the list below and the recent-images list all lead to refresh,
 * which calls refresh on every menu in turn. Per-image connections hang off a throwaway QObject
 * that watchItems replaces whenever the item list changes. Result arrivals only start a
 * zero-interval single-shot timer, so a burst of results costs one refresh. The settings window is
 * created on first use and held by a QPointer, which reads null once the window closes and deletes
 * itself.
 */
#include "commands/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "commands/EditMenu.h"
#include "commands/FileMenu.h"
#include "commands/ImageMenu.h"
#include "commands/SettingsView.h"
#include "commands/TraceMenu.h"
#include "commands/ViewMenu.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

namespace {

// Takes the platform's first binding for the standard key, or the fallback when the platform
// defines none; for example, a theme with no Preferences binding gives Settings Ctrl+Comma.
QKeySequence standardKey(QKeySequence::StandardKey key, QKeySequence fallback) {
  const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  return keys.isEmpty() ? fallback : keys.first();
}

}  // namespace

AppCommands::AppCommands(AppModel& model, QMainWindow& window, QObject* parent)
    : QObject(parent), model_(model), window_(window) {
  QMenuBar* bar = window.menuBar();

  QMenu* file = bar->addMenu(t::file());
  menus_ << new FileMenu(model, *file, this);
  // What the application menu holds elsewhere ends the File and Edit menus.
  file->addSeparator();
  QAction* close = file->addAction(t::closeWindow());
  close->setShortcut(standardKey(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
  connect(close, &QAction::triggered, &window, &QWidget::close);
  QAction* quit = file->addAction(t::quit());
  quit->setShortcut(standardKey(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  quit->setMenuRole(QAction::QuitRole);
  // Queued, so the triggered handling finishes before closeAllWindows runs on a later turn of the
  // event loop.
  connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);

  QMenu* edit = bar->addMenu(t::edit());
  menus_ << new EditMenu(model, *edit, this);
  edit->addSeparator();
  QAction* settings = edit->addAction(t::settings());
  settings->setShortcut(
      standardKey(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)));
  settings->setMenuRole(QAction::PreferencesRole);
  connect(settings, &QAction::triggered, this, &AppCommands::showSettings);

  menus_ << new ViewMenu(model, *bar->addMenu(t::view()), this);
  menus_ << new ImageMenu(model, *bar->addMenu(t::image()), this);
  menus_ << new TraceMenu(model, *bar->addMenu(t::trace()), this);

  // The conversion without a window is the command-line tool; its help is
  // the settings window's section on it.
  QMenu* help = bar->addMenu(t::help());
  QAction* convert = help->addAction(t::convertFromCommandLine());
  // showSettings must come first: it creates settings_ when it is null, so the next line always
  // has a window to call.
  connect(convert, &QAction::triggered, this, [this] {
    showSettings();
    settings_->showConverterHelp();
  });

  // Menus emit acted after each action even when the model did not change, so one command brings
  // all five menus up to date.
  for (CommandMenu* menu : menus_) connect(menu, &CommandMenu::acted, this, &AppCommands::refresh);
  // start() on a running single-shot timer restarts it, so twenty results in one turn still lead
  // to a single refresh on the next turn.
  resultsArrived_.setSingleShot(true);
  resultsArrived_.setInterval(0);
  connect(&resultsArrived_, &QTimer::timeout, this, &AppCommands::refresh);
  // A menu opened before that turn still shows the latest results.
  for (QMenu* menu : bar->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, [this] {
      // Refreshes only when a result is still waiting on the timer; otherwise the menus are
      // already current.
      if (resultsArrived_.isActive()) refresh();
    });

  // Every model signal that a title, check mark, row or enabled state reads.
  for (auto signal :
       {&AppModel::itemsChanged, &AppModel::selectionChanged, &AppModel::traceOptionsChanged,
        &AppModel::outputOptionsChanged, &AppModel::backgroundChanged,
        &AppModel::showOutlinesChanged, &AppModel::showInspectorChanged,
        &AppModel::compareModeChanged, &AppModel::showSizeStripChanged,
        &AppModel::overlayOpacityChanged, &AppModel::exportFormatChanged,
        &AppModel::saveNextToOriginalsChanged, &AppModel::userPresetsChanged,
        &AppModel::showingCodeChanged, &AppModel::viewportChanged, &AppModel::undoManagerChanged})
    connect(&model, signal, this, &AppCommands::refresh);
  // The recent-images list signals on its own object, not through the model, so it needs its own
  // connection.
  connect(&model.recentImages(), &RecentImages::entriesChanged, this, &AppCommands::refresh);
  // Connected after the refresh loop above, so on itemsChanged the menus refresh first and the
  // item connections are rebuilt afterwards.
  connect(&model, &AppModel::itemsChanged, this, &AppCommands::watchItems);
  // Covers the items that were already open before these commands were built.
  watchItems();
}

void AppCommands::refresh() {
  // Any pending result is covered by this refresh, so the timer would only cause a second,
  // redundant pass.
  resultsArrived_.stop();
  for (CommandMenu* menu : menus_) menu->refresh();
}

void AppCommands::watchItems() {
  // Deleting the old watcher drops every per-item connection at once, including those to items
  // that are gone; on the first call it is null and delete does nothing.
  delete itemWatch_;
  itemWatch_ = new QObject(this);
  for (const auto& item : model_.items()) {
    for (auto signal : {&TraceItem::customSettingsChanged, &TraceItem::layerEditsChanged})
      connect(item.get(), signal, itemWatch_, [this] { refresh(); });
    // Results only start the timer, unlike the other two signals, which refresh at once.
    connect(item.get(), &TraceItem::resultChanged, itemWatch_, [this] { resultsArrived_.start(); });
  }
}

// settings_ goes back to null after the window closes, because WA_DeleteOnClose deletes it and the
// QPointer tracks that, so a later call builds a new one.
void AppCommands::showSettings() {
  if (!settings_) {
    // Its own top-level window, closed with the main window.
    settings_ = new SettingsView(model_, &window_);
    // Without this flag the view, a child of the main window, would be drawn inside it; with it,
    // it stays a child for deletion but is a window of its own.
    settings_->setWindowFlag(Qt::Window);
    settings_->setAttribute(Qt::WA_DeleteOnClose);
  }
  settings_->show();
  settings_->raise();
  settings_->activateWindow();
}

}  // namespace sketchloom
