#include "views/DesktopAppearance.h"

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#ifdef SKETCHLOOM_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QUuid>
#endif

#include "views/PreviewDrawing.h"
#include "views/SketchloomApp.h"

namespace sketchloom {

#ifdef SKETCHLOOM_HAVE_DBUS

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// How long the start-up waits for the portal before the window opens in the
// platform's appearance; a later answer still switches it.
constexpr int startUpWaitMs = 1000;

// The portal's value: 1 prefers dark, 2 light, 0 (or anything else) states no
// preference. `Read` wraps it in one variant more than `ReadOne` does.
std::optional<ColorScheme> preferenceOf(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  if (value.metaType() != QMetaType::fromType<uint>() &&
      value.metaType() != QMetaType::fromType<int>())
    return std::nullopt;
  switch (value.toUInt()) {
    case 1:
      return ColorScheme::dark;
    case 2:
      return ColorScheme::light;
    default:
      return std::nullopt;
  }
}

std::optional<ColorScheme> preferenceOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  return preferenceOf(reply.arguments().constFirst());
}

QDBusMessage readCall(const QString& method) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
  call << appearanceNamespace << colorSchemeKey;
  return call;
}

// Portals before version 2 have only `Read`.
bool lacksReadOne(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod);
}

bool timedOut(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
          reply.errorName() == QDBusError::errorString(QDBusError::Timeout));
}

}  // namespace

// The desktop's side: reads the colour-scheme preference and listens for its
// changes.
class SettingsPortal : public QObject {
  Q_OBJECT

 public:
  using Follow = std::function<void(std::optional<ColorScheme>)>;

  SettingsPortal(const QString& busAddress, Follow follow)
      : bus_(openBus(busAddress)), ownsBus_(!busAddress.isEmpty()), follow_(std::move(follow)) {}

  ~SettingsPortal() override {
    if (ownsBus_) {
      const QString name = bus_.name();
      bus_ = QDBusConnection(QString());
      QDBusConnection::disconnectFromBus(name);
    }
  }

  // Listens first, so no change between the answer and the listening is
  // lost; then waits a moment for the answer.
  std::optional<ColorScheme> start() {
    if (!bus_.isConnected()) return std::nullopt;
    // The slot's argument types are found by name, which Qt knows only once
    // the type is registered.
    qRegisterMetaType<QDBusVariant>();
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage reply =
        bus_.call(readCall(QStringLiteral("ReadOne")), QDBus::Block, startUpWaitMs);
    if (lacksReadOne(reply))
      reply = bus_.call(readCall(QStringLiteral("Read")), QDBus::Block, startUpWaitMs);
    if (timedOut(reply)) readLater(QStringLiteral("ReadOne"));
    return preferenceOf(reply);
  }

 public slots:
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) return;
    changed_ = true;
    follow_(preferenceOf(value.variant()));
  }

 private:
  static QDBusConnection openBus(const QString& busAddress) {
    if (busAddress.isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(
        busAddress, QStringLiteral("sketchloom-appearance-") + QUuid::createUuid().toString());
  }

  // A portal that was still starting: its answer counts unless the
  // preference has changed since.
  void readLater(const QString& method) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(readCall(method)), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
      watcher->deleteLater();
      const QDBusMessage reply = watcher->reply();
      if (lacksReadOne(reply) && method != QStringLiteral("Read")) {
        readLater(QStringLiteral("Read"));
        return;
      }
      if (reply.type() == QDBusMessage::ReplyMessage && !changed_) follow_(preferenceOf(reply));
    });
  }

  QDBusConnection bus_;
  const bool ownsBus_;
  const Follow follow_;
  bool changed_ = false;
};

#else

// Without D-Bus there is no portal to ask.
class SettingsPortal {
 public:
  SettingsPortal(const QString&, std::function<void(std::optional<ColorScheme>)>) {}
  std::optional<ColorScheme> start() { return std::nullopt; }
};

#endif

DesktopAppearance::DesktopAppearance(QApplication& application, const QString& busAddress,
                                     QObject* parent)
    : QObject(parent),
      application_(application),
      platformScheme_(colorSchemeOf(QApplication::palette())) {
  portal_ = std::make_unique<SettingsPortal>(
      busAddress, [this](std::optional<ColorScheme> preference) { follow(preference); });
  scheme_ = portal_->start().value_or(platformScheme_);
  SketchloomApp::applyStyle(application_, scheme_ == ColorScheme::dark);
}

DesktopAppearance::~DesktopAppearance() = default;

void DesktopAppearance::follow(std::optional<ColorScheme> preference) {
  const ColorScheme scheme = preference.value_or(platformScheme_);
  if (scheme == scheme_) return;
  scheme_ = scheme;
  SketchloomApp::applyPalette(application_, scheme == ColorScheme::dark);
  emit colorSchemeChanged(scheme);
}

namespace {

class PaletteFollower : public QObject {
 public:
  PaletteFollower(QWidget& widget, std::function<void()> apply)
      : QObject(&widget), apply_(std::move(apply)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // What `apply` changes in the palette must not call it again.
    if (event->type() == QEvent::PaletteChange && !applying_) {
      applying_ = true;
      apply_();
      applying_ = false;
    }
    return false;
  }

 private:
  const std::function<void()> apply_;
  bool applying_ = false;
};

}  // namespace

void followPalette(QWidget& widget, std::function<void()> apply) {
  apply();
  new PaletteFollower(widget, std::move(apply));
}

}  // namespace sketchloom

#ifdef SKETCHLOOM_HAVE_DBUS
#include "DesktopAppearance.moc"
#endif
