// How responsive the window stays while it takes in and traces a batch of
// images: the real application opens its window (offscreen unless a display
// is asked for), the corpus images are added at once as a drop would add
// them, and the run ends when every image is traced and measured, every
// thumbnail asked for is made and the detail view of the selected image shows
// its SVG text. A 1 ms timer ticks on the GUI thread throughout; the largest
// gap between two ticks is the longest time the window could not answer.
//
//   sketchloom-responsiveness [CORPUS_DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "export/DragFolder.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/DetailView.h"
#include "views/DisplayedSVGText.h"
#include "views/SidebarView.h"
#include "views/SketchloomApp.h"
#include "views/ThumbnailCache.h"

using namespace sketchloom;

namespace {

using SteadyClock = std::chrono::steady_clock;

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

QList<QUrl> corpusImages(const QString& folder) {
  QStringList paths;
  QDirIterator files(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) paths << files.next();
  std::sort(paths.begin(), paths.end());
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  return urls;
}

struct Stall {
  double startMs = 0;  // since the images were added
  double lengthMs = 0;
  double cpuMs = 0;  // of it, the GUI thread's own processor time
};

// The processor time the calling thread has used: a stall far longer than
// it was spent waiting, not working.
double threadCPUMilliseconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Sketchloom"));
  QApplication::setApplicationName(QStringLiteral("Sketchloom"));
  SketchloomApp::applyStyle(application, false);

  const QString corpus =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SKETCHLOOM_CORPUS_DIR);
  const QList<QUrl> urls = corpusImages(corpus);
  if (urls.isEmpty()) {
    std::fprintf(stderr, "no PNG images under %s\n", qPrintable(corpus));
    return 2;
  }

  QTemporaryDir folder;
  auto settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("Sketchloom.ini")),
                                              QSettings::IniFormat);
  DragFolder dragFolder(folder.filePath(QStringLiteral("Drag")));
  SketchloomApp app(std::move(settings));
  app.model().setDragFolder(dragFolder);
  app.showWindow();
  QElapsedTimer warmUp;
  warmUp.start();
  while (warmUp.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  AppModel& model = app.model();
  const auto everythingShown = [&] {
    for (const auto& item : model.items()) {
      if (!item->result() || item->isTracing() || !item->accuracy() || item->isMeasuring())
        return false;
    }
    if (app.window().sidebar()->thumbnails().pendingCount() > 0) return false;
    auto* detail = qobject_cast<DetailView*>(app.window().detailContent());
    return detail && detail->displayedSVG().currentSVG() != nullptr;
  };

  SteadyClock::time_point added;
  SteadyClock::time_point lastTick;
  double lastCPU = 0;
  double intakeMs = 0;
  double inListMs = 0;
  QObject::connect(&model, &AppModel::isAddingImagesChanged, [&] {
    if (!model.isAddingImages()) inListMs = millisecondsBetween(added, SteadyClock::now());
  });
  std::vector<Stall> stalls;
  bool finished = false;
  SteadyClock::time_point doneAt;

  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const SteadyClock::time_point now = SteadyClock::now();
    const double cpu = threadCPUMilliseconds();
    stalls.push_back(
        {millisecondsBetween(added, lastTick), millisecondsBetween(lastTick, now), cpu - lastCPU});
    lastTick = now;
    lastCPU = cpu;
    if (!finished && everythingShown()) {
      finished = true;
      doneAt = now;
      // Let the last paint happen before leaving.
      QTimer::singleShot(100, &application, &QCoreApplication::quit);
    }
  });
  QTimer::singleShot(0, [&] {
    added = SteadyClock::now();
    lastTick = added;
    lastCPU = threadCPUMilliseconds();
    ticker.start();
    model.addImages(urls);
    intakeMs = millisecondsBetween(added, SteadyClock::now());
  });
  QTimer::singleShot(600000, [&] {
    std::fprintf(stderr, "gave up after 10 minutes\n");
    QCoreApplication::exit(1);
  });
  const int status = application.exec();
  ticker.stop();
  if (status != 0 || !finished) return 1;

  std::sort(stalls.begin(), stalls.end(),
            [](const Stall& a, const Stall& b) { return a.lengthMs > b.lengthMs; });
  std::printf("images: %lld\n", static_cast<long long>(model.items().size()));
  std::printf("until everything is traced and drawn: %.0f ms\n",
              millisecondsBetween(added, doneAt));
  std::printf("the call of addImages: %.1f ms\n", intakeMs);
  std::printf("until the images are in the list (decoded on the pool): %.0f ms\n", inListMs);
  std::printf("longest stall of the GUI thread: %.1f ms\n",
              stalls.empty() ? 0.0 : stalls.front().lengthMs);
  std::printf("longest stalls (start after adding + length, GUI thread's processor time):");
  for (std::size_t i = 0; i < std::min<std::size_t>(8, stalls.size()); ++i)
    std::printf(" %.0f+%.1f (%.1f)", stalls[i].startMs, stalls[i].lengthMs, stalls[i].cpuMs);
  std::printf(" ms\n");
  return 0;
}
