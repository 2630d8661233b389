// sketchloom-screens [--dark] [--only NAME] OUTDIR: one PNG per registered
// window state, grabbed from the screen (so menus, popups and dialogs show).
// Run under a display; tests/screens/take.sh runs it under Xvfb.
// sketchloom-screens --list: the names of the states, one a line.
//
// A state that cannot be set up is named on one line of the error output and
// leaves no picture; the others are still taken, and the exit status is 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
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

QUrl ScreenContext::fixture(const QString& fileName) const {
  return QUrl::fromLocalFile(QDir(QStringLiteral(SKETCHLOOM_SCREEN_IMAGES_DIR)).filePath(fileName));
}

void ScreenContext::addImages(const QList<QUrl>& urls) const {
  for (const QUrl& url : urls)
    require(QFileInfo(url.toLocalFile()).isFile(),
            QStringLiteral("no image at %1").arg(url.toLocalFile()));
  model.addImages(urls);
  waitFor([this] { return !model.isAddingImages(); }, QStringLiteral("the images to open"), 30000);
  for (const QUrl& url : urls)
    require(std::any_of(model.items().begin(), model.items().end(),
                        [&](const auto& item) { return item->url() == url; }),
            QStringLiteral("%1 did not open").arg(url.toLocalFile()));
}

void ScreenContext::waitForTraces(int timeoutMs) const {
  waitFor(
      [this] {
        return std::all_of(model.items().begin(), model.items().end(), [](const auto& item) {
          return item->result().has_value() && !item->isTracing() && item->accuracy().has_value();
        });
      },
      QStringLiteral("the traces of the open images"), timeoutMs);
}

std::shared_ptr<TraceItem> ScreenContext::item(qsizetype index) const {
  const qsizetype count = qsizetype(model.items().size());
  require(
      index >= 0 && index < count,
      QStringLiteral("no image at position %1 of the list, which holds %2").arg(index).arg(count));
  return model.items()[std::size_t(index)];
}

void ScreenContext::require(bool condition, const QString& failure) {
  if (!condition) throw StateFailure{failure};
}

void ScreenContext::waitFor(const std::function<bool()>& done, const QString& what, int timeoutMs) {
  require(waitUntil(done, timeoutMs),
          QStringLiteral("gave up waiting for %1 after %2 s").arg(what).arg(timeoutMs / 1000.0));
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

void ScreenContext::whileModal(std::function<void()> open) { openModal = std::move(open); }

namespace {

// The sample home's path, or why it could not be made.
struct SampleHome {
  QString path;
  QString failure;
};

SampleHome& madeSampleHome() {
  static SampleHome home;
  return home;
}

// Makes the sample home inside `root` and gives its path.
QString makeSampleHome(const QString& root) {
  const QDir examples(QStringLiteral(SKETCHLOOM_EXAMPLES_DIR));
  const QStringList samples = examples.entryList({QStringLiteral("*.png")}, QDir::Files);
  ScreenContext::require(!samples.isEmpty(),
                         QStringLiteral("no sample images in %1").arg(examples.path()));
  // Named as a user's home is, since the dialogs list it among their places.
  const QDir home(QDir(root).filePath(QStringLiteral("alex")));
  for (const char* name : {"Desktop", "Documents", "Pictures/Exports"})
    ScreenContext::require(home.mkpath(QString::fromUtf8(name)),
                           QStringLiteral("no folder %1 in %2").arg(name, home.path()));
  const QDir pictures(home.filePath(QStringLiteral("Pictures")));
  for (const QString& name : samples)
    ScreenContext::require(QFile::copy(examples.filePath(name), pictures.filePath(name)),
                           QStringLiteral("no copy of %1 in %2").arg(name, pictures.path()));
  return home.path();
}

}  // namespace

QString sampleHome() {
  const SampleHome& home = madeSampleHome();
  ScreenContext::require(home.failure.isEmpty(), home.failure);
  return home.path;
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

bool isPopup(const QWidget* widget) {
  return widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip;
}

// Xvfb has no window manager and a black screen: show the screen between the
// windows as a plain grey desktop, and give every dialog the edge and shadow a
// desktop would draw, so it reads as a window above the main one. Menus and
// popups lie above every dialog, so they are put back over its edge.
void dressAsDesktop(QPixmap& picture, const QRect& area, const QWidget* mainWindow) {
  const QPixmap grabbed = picture.copy();
  const auto visibleTopLevels = [] {
    QList<QWidget*> widgets;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) widgets << widget;
    return widgets;
  }();
  const auto inPicture = [&](const QWidget* widget) {
    return widget->frameGeometry().translated(-area.topLeft());
  };
  QPainter painter(&picture);
  QRegion desktop(picture.rect());
  for (const QWidget* widget : visibleTopLevels) desktop -= inPicture(widget);
  for (const QRect& rect : desktop) painter.fillRect(rect, QColor(0x76, 0x7a, 0x80));
  painter.setRenderHint(QPainter::Antialiasing);
  for (const QWidget* widget : visibleTopLevels) {
    if (widget == mainWindow || isPopup(widget)) continue;
    const QRectF frame = QRectF(inPicture(widget));
    for (int i = 1; i <= 8; ++i) {
      painter.setPen(QPen(QColor(0, 0, 0, 26 - 3 * i), 1));
      painter.drawRoundedRect(frame.adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
    }
    painter.setPen(QPen(widget->palette().color(QPalette::Window).darker(170), 1));
    painter.drawRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const QWidget* widget : visibleTopLevels)
    if (isPopup(widget)) painter.drawPixmap(inPicture(widget), grabbed, inPicture(widget));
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

// Grabs the screen around every visible window and saves it at `path`.
void grab(const QWidget& mainWindow, const QString& path) {
  const QRect area = visibleArea();
  ScreenContext::require(!area.isEmpty(), QStringLiteral("no window on the screen"));
  QScreen* display = QGuiApplication::primaryScreen();
  ScreenContext::require(display != nullptr, QStringLiteral("no screen"));
  QPixmap picture = display->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  ScreenContext::require(!picture.isNull(), QStringLiteral("the screen could not be grabbed"));
  dressAsDesktop(picture, area, &mainWindow);
  ScreenContext::require(picture.save(path), QStringLiteral("could not save %1").arg(path));
}

// Opens the state's modal dialog and takes the picture from inside the
// dialog's own event loop, then cancels the dialog so `open` returns.
void grabWhileModal(const ScreenContext& context, const QString& path) {
  std::optional<StateFailure> failure;
  bool taken = false;
  // The look goes with this frame: should `open` end early, before any event
  // loop ran it, it must not run later and write to what is gone.
  QObject lookScope;
  QTimer::singleShot(0, &lookScope, [&] {
    try {
      ScreenContext::waitFor([] { return QApplication::activeModalWidget() != nullptr; },
                             QStringLiteral("the modal dialog to open"));
      ScreenContext::settle(350);
      grab(context.window, path);
    } catch (const StateFailure& stop) {
      failure = stop;
    }
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    taken = true;
  });
  context.openModal();
  // `open` may have opened nothing that waits: the timer still has to run.
  ScreenContext::waitFor([&] { return taken; }, QStringLiteral("the picture of the dialog"), 60000);
  if (failure) throw *failure;
}

// Sets the state up on a fresh application and saves its picture at `path`;
// throws StateFailure when the state cannot be set up or grabbed.
void take(const Screen& screen, const QString& path) {
  QTemporaryDir folder;
  ScreenContext::require(folder.isValid(), QStringLiteral("no temporary folder"));
  auto settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("Sketchloom.ini")),
                                              QSettings::IniFormat);
  DragFolder dragFolder(folder.filePath(QStringLiteral("Drag")));
  SketchloomApp app(std::move(settings));
  app.model().setDragFolder(dragFolder);
  app.showWindow();
  app.window().move(0, 0);
  ScreenContext context{app, app.model(), app.window(), {}};
  // Whatever the state leaves open is closed before the application goes,
  // also when it ends early.
  struct Closer {
    ~Closer() { closeEverything(); }
  } closer;
  ScreenContext::waitFor([&] { return app.window().isVisible(); },
                         QStringLiteral("the window to show"));
  ScreenContext::settle(150);
  screen.setup(context);
  if (context.openModal) {
    grabWhileModal(context, path);
    return;
  }
  ScreenContext::settle(350);
  grab(app.window(), path);
}

int run(const QString& outDir, const QString& only) {
  auto& screens = registeredScreens();
  std::stable_sort(screens.begin(), screens.end(),
                   [](const Screen& a, const Screen& b) { return a.name < b.name; });
  if (!only.isEmpty() && std::none_of(screens.begin(), screens.end(),
                                      [&](const Screen& s) { return s.name == only; })) {
    std::fprintf(stderr, "no state named %s\n", qPrintable(only));
    return 2;
  }
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "could not make the folder %s\n", qPrintable(outDir));
    return 2;
  }
  QStringList failed;
  for (const Screen& screen : screens) {
    if (!only.isEmpty() && screen.name != only) continue;
    const QString path = QDir(outDir).filePath(screen.name + QStringLiteral(".png"));
    // A picture of an earlier run must not pass for this one's.
    QFile::remove(path);
    QString failure;
    try {
      take(screen, path);
    } catch (const StateFailure& stop) {
      failure = stop.reason;
    } catch (const std::exception& error) {
      failure = QString::fromLocal8Bit(error.what());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (failure.isEmpty()) {
      std::printf("%s\n", qPrintable(path));
    } else {
      QFile::remove(path);
      std::fprintf(stderr, "%s: failed: %s\n", qPrintable(screen.name), qPrintable(failure));
      failed << screen.name;
    }
    std::fflush(stdout);
    std::fflush(stderr);
  }
  if (!failed.isEmpty() && only.isEmpty())
    std::fprintf(stderr, "%lld states failed: %s\n", static_cast<long long>(failed.size()),
                 qPrintable(failed.join(QStringLiteral(", "))));
  return failed.isEmpty() ? 0 : 1;
}

}  // namespace
}  // namespace sketchloom::screens

int main(int argc, char** argv) {
  // The names need no display, so take.sh can ask for them before starting one.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") != 0) continue;
    auto& screens = sketchloom::screens::registeredScreens();
    QStringList names;
    for (const auto& screen : screens) names << screen.name;
    names.sort();
    for (const QString& name : names) std::printf("%s\n", qPrintable(name));
    return 0;
  }
  // The file dialogs read and write Qt's own settings in the user's
  // configuration folder: a fresh one shows every machine the same dialogs
  // and leaves the user's untouched.
  QTemporaryDir configuration;
  if (configuration.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
  // The home too (see sampleHome), here, while this is the only thread: the
  // application starts threads that read the environment. The dialogs show
  // its path, so it is named as the application's temporary folders are.
  QTemporaryDir homes(QDir::tempPath() + QStringLiteral("/Sketchloom-XXXXXX"));
  auto& home = sketchloom::screens::madeSampleHome();
  try {
    sketchloom::screens::ScreenContext::require(homes.isValid(),
                                                QStringLiteral("no temporary folder"));
    home.path = sketchloom::screens::makeSampleHome(homes.path());
    qputenv("HOME", QFile::encodeName(home.path));
  } catch (const sketchloom::screens::StateFailure& failure) {
    home.failure = QStringLiteral("no sample home: ") + failure.reason;
  }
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
    std::fprintf(stderr, "usage: sketchloom-screens [--dark] [--only NAME] OUTDIR | --list\n");
    return 2;
  }
  sketchloom::SketchloomApp::applyStyle(application, dark);
  return sketchloom::screens::run(outDir, only);
}
