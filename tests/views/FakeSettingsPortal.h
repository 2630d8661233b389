#pragma once

// The desktop's settings portal as the tests play it: a D-Bus daemon of the
// test's own, and on it a stand-in portal that answers the colour-scheme
// setting and announces its changes.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace sketchloom::testing {

inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
inline const QString colorSchemeKey = QStringLiteral("color-scheme");

// A session bus of the test's own: no desktop's portal can answer on it, and
// none is started on demand.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();

  const QString& address() const { return address_; }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

// What the portal answers. It is called on the portal's own thread, while the
// test's thread may be waiting for the answer.
class SettingsPortalObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // The value of color-scheme: 0 no preference, 1 dark, 2 light.
  std::atomic<int> colorScheme{0};
  // Without it, the portal does not know the key.
  std::atomic<bool> knowsColorScheme{true};
  // Portals before version 2 offer only Read.
  std::atomic<bool> hasReadOne{true};

  // A portal still starting: answers wait until let go.
  void holdAnswers();
  void letAnswersGo();

 public slots:
  QDBusVariant ReadOne(const QString& nameSpace, const QString& key);
  // Wraps the value in one variant more, as the portal does.
  QDBusVariant Read(const QString& nameSpace, const QString& key);

 private:
  QDBusVariant value(const QString& nameSpace, const QString& key);

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// The portal on the bus, on a thread of its own so that it answers while the
// application's start-up waits for it.
class FakeSettingsPortal {
 public:
  explicit FakeSettingsPortal(const QString& busAddress);
  ~FakeSettingsPortal();

  SettingsPortalObject& object() { return object_; }

  // The portal's announcement of a changed setting.
  void announce(const QString& nameSpace, const QString& key, uint value);
  // The user chose another colour scheme.
  void changeColorScheme(uint value);

 private:
  QDBusConnection bus_;
  QThread thread_;
  SettingsPortalObject object_;
};

}  // namespace sketchloom::testing
