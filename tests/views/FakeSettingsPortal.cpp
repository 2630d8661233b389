/*
 * Runs a private D-Bus daemon and a fake desktop settings portal on it for the tests. PrivateBus
 * writes a daemon config into its temporary folder, starts the daemon and reads the bus address
 * the daemon prints. FakeSettingsPortal connects to that address and exports SettingsPortalObject
 * at the portal's path and service name. The object lives on its own thread, so it can answer
 * while the test thread blocks on a call. ReadOne can be held back until letAnswersGo, Read adds
 * an extra variant layer around the answer, and both answer only the appearance colour-scheme key.
 */
#include "FakeSettingsPortal.h"

#include <gtest/gtest.h>

#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace sketchloom::testing {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

// When no dbus-daemon is found, the test is marked failed and address_ stays empty.
PrivateBus::PrivateBus() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (program.isEmpty()) {
    ADD_FAILURE() << "dbus-daemon is missing (scripts/install-deps.sh installs it)";
    return;
  }
  // The config and the socket both sit in dir_, a QTemporaryDir, so they are removed along with
  // the PrivateBus.
  const QString config = dir_.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("<busconfig>\n"
                            "  <type>session</type>\n"
                            "  <listen>unix:path=%1</listen>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n")
                 .arg(dir_.filePath(QStringLiteral("socket")))
                 .toUtf8());
  file.close();
  // --nofork keeps the daemon a child of daemon_, so terminate() and kill() reach it.
  // --print-address writes the bus address as one line on standard output.
  daemon_.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--nosyslog"), QStringLiteral("--print-address")});
  // The daemon prints its address once it listens.
  QDeadlineTimer deadline(20000);
  // The loop ends on a complete line, after 20 seconds, or when the daemon exits. Each wait lasts
  // at most 100 ms, so an exit is seen promptly.
  while (!daemon_.canReadLine() && !deadline.hasExpired() &&
         daemon_.state() != QProcess::NotRunning)
    daemon_.waitForReadyRead(100);
  // If no line arrived, readLine gives nothing and address_ is empty. The expectation then shows
  // the daemon's error output.
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  EXPECT_FALSE(address_.isEmpty()) << daemon_.readAllStandardError().toStdString();
}

// Asks the daemon to stop, forces it after 10 seconds, then waits again so the killed process is
// reaped.
PrivateBus::~PrivateBus() {
  daemon_.terminate();
  if (!daemon_.waitForFinished(10000)) daemon_.kill();
  daemon_.waitForFinished(10000);
}

void SettingsPortalObject::holdAnswers() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void SettingsPortalObject::letAnswersGo() {
  std::lock_guard lock(mutex_);
  held_ = false;
  released_.notify_all();
}

// The lock covers only the wait, so it is released before the reply. Because the hold comes first,
// an unknown-method error is delayed as well. Read has no hold.
QDBusVariant SettingsPortalObject::ReadOne(const QString& nameSpace, const QString& key) {
  {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_; });
  }
  if (!hasReadOne) {
    // Once sendErrorReply from QDBusContext is used, Qt sends that error and drops the returned
    // value.
    sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
    return {};
  }
  return value(nameSpace, key);
}

QDBusVariant SettingsPortalObject::Read(const QString& nameSpace, const QString& key) {
  const QDBusVariant inner = value(nameSpace, key);
  // With colourScheme 1, the reply is a variant that holds a variant holding uint 1.
  return QDBusVariant(QVariant::fromValue(inner));
}

QDBusVariant SettingsPortalObject::value(const QString& nameSpace, const QString& key) {
  // Any other namespace or key, or knowsColorScheme set to false, gets the portal's NotFound
  // error.
  if (nameSpace != appearanceNamespace || key != colorSchemeKey || !knowsColorScheme) {
    sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                   QStringLiteral("Requested setting not found"));
    return {};
  }
  return QDBusVariant(QVariant(uint(colorScheme.load())));
}

// Each instance gets its own connection name from a fresh UUID, so two fakes never share Qt's
// named connection.
FakeSettingsPortal::FakeSettingsPortal(const QString& busAddress)
    : bus_(QDBusConnection::connectToBus(
          busAddress, QStringLiteral("fake-portal-") + QUuid::createUuid().toString())) {
  // The object moves to thread_ before the thread starts, so D-Bus calls to its slots run there
  // and not on the test thread.
  object_.moveToThread(&thread_);
  thread_.start();
  EXPECT_TRUE(bus_.registerObject(portalPath, &object_, QDBusConnection::ExportAllSlots));
  // The service name is claimed only after the object is exported. A client that sees the name
  // therefore finds the object.
  EXPECT_TRUE(bus_.registerService(portalService)) << bus_.lastError().message().toStdString();
}

FakeSettingsPortal::~FakeSettingsPortal() {
  // Releases a ReadOne that is still held. Otherwise the portal thread would stay blocked and
  // thread_.wait() would never return.
  object_.letAnswersGo();
  bus_.unregisterService(portalService);
  bus_.unregisterObject(portalPath);
  // The name is read before bus_ is replaced by an empty connection, because disconnectFromBus
  // needs it.
  const QString name = bus_.name();
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name);
  thread_.quit();
  thread_.wait();
}

void FakeSettingsPortal::announce(const QString& nameSpace, const QString& key, uint value) {
  QDBusMessage signal =
      QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
  // Arguments follow SettingChanged: namespace, key, then the value wrapped as a D-Bus variant.
  signal << nameSpace << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
  EXPECT_TRUE(bus_.send(signal));
}

void FakeSettingsPortal::changeColorScheme(uint value) {
  // The value is stored before the signal is sent. A client that reads the setting on receiving it
  // then gets the new value.
  object_.colorScheme = int(value);
  announce(appearanceNamespace, colorSchemeKey, value);
}

}  // namespace sketchloom::testing
