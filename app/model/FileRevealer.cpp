/*
 * Shows paths in the desktop file manager through the session bus's FileManager1 ShowItems call
 * when D-Bus support is built in and the bus is connected; otherwise, or when that call fails, it
 * opens the first path's folder with the default handler. FileRevealer::standard hands out one
 * shared instance.
 */
#include "model/FileRevealer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef SKETCHLOOM_HAVE_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace sketchloom {

namespace {

// A directory opens itself and a file opens its parent; only the first path's folder is shown.
void openContainingFolder(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QFileInfo first(paths.first());
  const QString folder = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

class DesktopFileRevealer final : public FileRevealer {
 public:
  void reveal(const QStringList& paths) override {
    if (paths.isEmpty()) return;
#ifdef SKETCHLOOM_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      QStringList uris;
      for (const QString& path : paths) uris.append(QUrl::fromLocalFile(path).toString());
      QDBusMessage call = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.FileManager1"),
          QStringLiteral("/org/freedesktop/FileManager1"),
          QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
      // The empty string fills the call's startup-id argument.
      call << uris << QString();
      // Asynchronous, so a file manager that is slow to start never holds up
      // the window; without one the call fails and the folder is opened.
      auto* watcher =
          new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
      // Parented to the application object, the watcher outlives this call until the reply comes,
      // then deletes itself; the paths are copied in for the fallback.
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, paths] {
        if (watcher->isError()) openContainingFolder(paths);
        watcher->deleteLater();
      });
      return;
    }
#endif
    openContainingFolder(paths);
  }
};

}  // namespace

std::shared_ptr<FileRevealer> FileRevealer::standard() {
  static const std::shared_ptr<FileRevealer> revealer = std::make_shared<DesktopFileRevealer>();
  return revealer;
}

}  // namespace sketchloom
