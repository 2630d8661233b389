// sketchloom-screens [--dark] [--only NAME] OUTDIR: one PNG per registered
// window state, grabbed from the screen (so menus, popups and dialogs show).
// Run under a display; tests/screens/take.sh runs it under Xvfb.
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/SketchloomApp.h"

namespace sketchloom::screens {

std::vector<Screen>& registeredScreens() {
  static std::vector<Screen> screens;
  return screens;
}

ScreenRegistrar::ScreenRegistrar(const char* name, ScreenSetup setup) {
  registeredScreens().push_back({QString::fromUtf8(name), std::move(setup)});
}

QUrl ScreenContext::example(const QString& fileName) const {
  return QUrl::fromLocalFile(QDir(QStringLiteral(SKETCHLOOM_EXAMPLES_DIR)).filePath(fileName));
}

QUrl ScreenContext::corpus(const QString& relativePath) const {
  return QUrl::fromLocalFile(QDir(QStringLiteral(SKETCHLOOM_CORPUS_DIR)).filePath(relativePath));
}

void ScreenContext::addImages(const QList<QUrl>& urls) const {
  model.addImages(urls);
  waitUntil([this] { return !model.isAddingImages(); }, 30000);
}

bool ScreenContext::waitForTraces(int timeoutMs) const {
  return waitUntil(
      [this] {
        return std::all_of(model.items().begin(), model.items().end(), [](const auto& item) {
          return item->result().has_value() && !item->isTracing() && item->accuracy().has_value();
        });
      },
      timeoutMs);
}

bool ScreenContext::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void ScreenContext::settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

void ScreenContext::resizeWindow(const QSize& size) const {
  window.resize(size);
  settle(100);
}

namespace {

// The part of the screen covered by every visible window: the main window and
// whatever menu, popup or dialog the state opened, with a small margin.
QRect visibleArea() {
  QRect area;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) area = area.united(widget->frameGeometry());
  return area;
}

// Xvfb has no window manager: give every dialog the edge and shadow a desktop
// would draw, so it reads as a window above the main one.
void frameDialogs(QPixmap& picture, const QRect& area, const QWidget* mainWindow) {
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget == mainWindow || widget->windowType() == Qt::Popup ||
        widget->windowType() == Qt::ToolTip)
      continue;
    const QRectF frame = QRectF(widget->frameGeometry().translated(-area.topLeft()));
    for (int i = 1; i <= 8; ++i) {
      painter.setPen(QPen(QColor(0, 0, 0, 26 - 3 * i), 1));
      painter.drawRoundedRect(frame.adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
    }
    painter.setPen(QPen(widget->palette().color(QPalette::Window).darker(170), 1));
    painter.drawRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5));
  }
}

void closeEverything() {
  for (int round = 0; round < 5; ++round) {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    QCoreApplication::processEvents();
  }
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) widget->close();
  QCoreApplication::processEvents();
}

int run(const QString& outDir, const QString& only) {
  auto& screens = registeredScreens();
  std::stable_sort(screens.begin(), screens.end(),
                   [](const Screen& a, const Screen& b) { return a.name < b.name; });
  QDir().mkpath(outDir);
  int taken = 0;
  for (const Screen& screen : screens) {
    if (!only.isEmpty() && screen.name != only) continue;
    QTemporaryDir folder;
    auto settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("Sketchloom.ini")),
                                                QSettings::IniFormat);
    {
      DragFolder dragFolder(folder.filePath(QStringLiteral("Drag")));
      SketchloomApp app(std::move(settings));
      app.model().setDragFolder(dragFolder);
      app.showWindow();
      app.window().move(0, 0);
      ScreenContext context{app, app.model(), app.window()};
      ScreenContext::waitUntil([&] { return app.window().isVisible(); });
      ScreenContext::settle(150);
      screen.setup(context);
      ScreenContext::settle(350);
      const QRect area = visibleArea();
      QScreen* display = QGuiApplication::primaryScreen();
      QPixmap picture = display->grabWindow(0, area.x(), area.y(), area.width(), area.height());
      frameDialogs(picture, area, &app.window());
      const QString path = QDir(outDir).filePath(screen.name + QStringLiteral(".png"));
      if (picture.save(path)) {
        std::printf("%s\n", qPrintable(path));
        ++taken;
      } else {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
      }
      closeEverything();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  if (taken == 0) {
    std::fprintf(stderr, "no state named %s\n", qPrintable(only));
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace sketchloom::screens

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  sketchloom::ImageDecoder::setUpImageReading();
  QApplication::setOrganizationName(QStringLiteral("Sketchloom"));
  QApplication::setApplicationName(QStringLiteral("Sketchloom"));
  QApplication::setQuitOnLastWindowClosed(false);
  bool dark = false;
  QString only, outDir;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--dark"))
      dark = true;
    else if (arguments[i] == QLatin1String("--only") && i + 1 < arguments.size())
      only = arguments[++i];
    else
      outDir = arguments[i];
  }
  if (outDir.isEmpty()) {
    std::fprintf(stderr, "usage: sketchloom-screens [--dark] [--only NAME] OUTDIR\n");
    return 2;
  }
  sketchloom::SketchloomApp::applyStyle(application, dark);
  return sketchloom::screens::run(outDir, only);
}
