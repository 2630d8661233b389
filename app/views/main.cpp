// sketchloom [IMAGE...]: opens the window with the given images, or hands them
// to the window that is already open and ends.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QUrl>

#include "export/DragFolder.h"
#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/ProcessMemory.h"
#include "views/AppDelegate.h"
#include "views/ApplicationIcon.h"
#include "views/DesktopAppearance.h"
#include "views/SingleInstance.h"
#include "views/SketchloomApp.h"
#include "views/UiText.h"

using namespace sketchloom;

namespace {

QList<QUrl> fileArguments(const QStringList& arguments) {
  QList<QUrl> urls;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const QUrl url(argument);
    // A URL whose local path is empty falls through to the path branch.
    if (url.isLocalFile() && !url.toLocalFile().isEmpty())
      urls.append(url);  // a file:// URL from a desktop entry
    else
      urls.append(QUrl::fromLocalFile(QFileInfo(QDir::current(), argument).absoluteFilePath()));
  }
  return urls;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the QApplication is built.
  ProcessMemory::boundMallocArenas();
  QApplication application(argc, argv);
  ImageDecoder::setUpImageReading();
  // The organization and application names set where QSettings stores its data, so they must be
  // set before the settings are opened below.
  QApplication::setOrganizationName(QStringLiteral("Sketchloom"));
  QApplication::setApplicationName(QStringLiteral("Sketchloom"));
  QApplication::setApplicationVersion(QStringLiteral(SKETCHLOOM_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("sketchloom"));
  QApplication::setQuitOnLastWindowClosed(true);

  const QStringList arguments = QApplication::arguments();
  // Help and version return before the single-instance check, so they still print while a window
  // is already open.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    std::printf("%s\n", qPrintable(text::commandLineUsage()));
    return 0;
  }
  if (arguments.contains(QStringLiteral("--version"))) {
    std::printf("Sketchloom %s\n", SKETCHLOOM_VERSION);
    return 0;
  }
  const QList<QUrl> files = fileArguments(arguments);
  SingleInstance instance(SingleInstance::standardSocketName());
  // True means the files went to the running instance and this process ends with 0; false means
  // this process now listens for later launches.
  if (instance.handOverOrListen(files)) return 0;

  // Fusion in the desktop's light or dark appearance, followed while it runs.
  DesktopAppearance appearance(application);
  QApplication::setWindowIcon(ApplicationIcon::icon());

  SketchloomApp app(AppModel::openStandardSettings());
  // Clean-up runs before any file is opened in the model.
  AppDelegate::cleanUpAtLaunch(DragFolder::standard());  // the folder the model writes into
  app.delegate().open(files);
  // Files from later launches arrive here: the window is raised, then the files are opened.
  QObject::connect(&instance, &SingleInstance::filesReceived, &app,
                   [&app](const QList<QUrl>& urls) {
                     app.raiseWindow();
                     app.delegate().open(urls);
                   });
  app.showWindow();
  // The loop ends when the last window closes, as set above.
  return application.exec();
}
