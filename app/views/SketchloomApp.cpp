/*
 * Builds the run's objects in a fixed order: the settings store, its writer, the delegate, the
 * model on the store, then the window on the model, with the commands parented to this object.
 * Construction also starts the worker pools once per process, and it attaches the delegate to the
 * model only after the window reports that its content is shown. Destruction goes the other way:
 * the geometry is saved while the window still exists, the commands and window go before the
 * model, and background work is finished last. The static functions set the window style and a
 * light or dark palette on the application.
 */
#include "views/SketchloomApp.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include "commands/AppCommands.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/SettingsFileWriter.h"
#include "model/TraceItem.h"
#include "views/AppDelegate.h"
#include "views/ContentView.h"
#include "views/FileDialogs.h"
#include "views/WindowStyle.h"

namespace sketchloom {

SketchloomApp::SketchloomApp(std::unique_ptr<QSettings> settings,
                             std::unique_ptr<FileDialogs> dialogs, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      settingsWriter_(std::make_unique<SettingsFileWriter>(*settings_)),
      delegate_(std::make_unique<AppDelegate>()),
      model_(std::make_unique<AppModel>(*settings_)),
      window_(std::make_unique<ContentView>(*model_, std::move(dialogs))) {
  // Takes references to the model and the window, which is why the destructor deletes it
  // explicitly before either goes.
  commands_ = new AppCommands(*model_, *window_, this);
  // Before the first images come in, not while they do.
  static const bool poolsStarted = [] {
    for (QThreadPool* pool : {&backgroundPool(), &TraceItem::tracePool(), &AppModel::intakePool()})
      startPoolThreads(*pool);
    return true;
  }();
  (void)poolsStarted;
  connect(window_.get(), &ContentView::contentShown, this, [this] { delegate_->attach(*model_); });
}

SketchloomApp::~SketchloomApp() {
  // Only a visible window's geometry is saved, so a window that was never shown leaves the
  // remembered geometry as it was.
  if (window_->isVisible()) window_->rememberGeometry();
  delete commands_;
  window_.reset();
  // The model's traces and the window's renders answer through the
  // application object, which goes right after this one.
  model_.reset();
  AppModel::finishBackgroundWork();
}

void SketchloomApp::applyStyle(QApplication& application, bool dark) {
  application.setStyle(createWindowStyle());
  applyPalette(application, dark);
}

void SketchloomApp::applyPalette(QApplication& application, bool dark) {
  // The light palette keeps the style's standard one and changes only the highlight; the dark one
  // is built from the window colour and then has each role set.
  QPalette palette = application.style()->standardPalette();
  if (dark) {
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1f, 0x1f, 0x22), text(0xe8, 0xe8, 0xea);
    const QColor accent(0x3d, 0x8b, 0xfd);
    // Roles not set below keep the shades this constructor derives from the window colour.
    palette = QPalette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x2a));
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4f));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x45));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x28));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6c, 0xa8, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xa8, 0x8b, 0xff));
    const QColor disabled(0x7a, 0x7a, 0x80);
    // All three text roles share one grey when disabled, so disabled labels, fields and buttons
    // match.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x55));
  } else {
    palette.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xeb));
    palette.setColor(QPalette::HighlightedText, Qt::white);
  }
  application.setPalette(palette);
  // A new application palette reaches only the widgets that no style sheet
  // styles; the others keep the palette they were polished in until their
  // sheet is set again, which polishes them and their children anew, as Qt
  // does on a change of style.
  for (QWidget* widget : QApplication::allWidgets())
    if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
}

void SketchloomApp::showWindow() {
  window_->restoreRememberedGeometry();
  window_->show();
}

void SketchloomApp::raiseWindow() {
  // A minimized window is first restored to normal; show, raise and activate then bring it to the
  // front with focus.
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace sketchloom
