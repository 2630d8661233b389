// Files handed to the application: queued until the window's content shows,
// then one batch; one call per request afterwards; a second launch hands its
// files over a local socket. The launch clean-up touches only our folder.
#include <sys/stat.h>
#include <unistd.h>

#include <latch>
#include <mutex>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "IntakeFixture.h"
#include "export/DragFolder.h"
#include "views/AppDelegate.h"
#include "views/ContentView.h"
#include "views/SingleInstance.h"
#include "views/SketchloomApp.h"

namespace sketchloom::testing {
namespace {

class AppDelegateTest : public IntakeFixture {
 protected:
  // The application as main() builds it, on this fixture's settings file.
  std::unique_ptr<SketchloomApp> makeApp() {
    auto app = std::make_unique<SketchloomApp>(ini.open());
    app->model().setTraceEngine(engine, &limiter);
    return app;
  }

  // A folder only this user may enter, for a socket.
  QString privateFolder(const QString& name) {
    QDir().mkpath(path(name));
    QFile::setPermissions(path(name),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path(name);
  }

  // A message as a launch sends it: "SKLM", the version and the length of the
  // rest (32-bit, big-endian), then one encoded URL per line.
  static QByteArray message(const QList<QUrl>& urls) {
    QByteArray lines;
    for (const QUrl& url : urls) lines += url.toEncoded() + '\n';
    return header(2, quint32(lines.size())) + lines;
  }

  static QByteArray header(quint32 version, quint32 length) {
    char numbers[8];
    qToBigEndian(version, numbers);
    qToBigEndian(length, numbers + 4);
    return QByteArray("SKLM") + QByteArray(numbers, 8);
  }

  // A client that connects and sends what the test says, when it says so.
  static std::unique_ptr<QLocalSocket> connectTo(const QString& socketName) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketName);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
  }

  static bool waitUntilDropped(QLocalSocket& socket) {
    return processEventsUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
  }

  static QStringList namesOf(const AppModel& model) {
    QStringList list;
    for (const auto& item : model.items()) list.append(item->name());
    return list;
  }
};

TEST_F(AppDelegateTest, FilesBeforeTheWindowShowsArriveInOneBatch) {
  auto app = makeApp();
  app->delegate().open({writePNG("b.png", 4)});
  app->delegate().open({writePNG("a.png", 5), writePNG("c.png", 6)});
  EXPECT_TRUE(app->model().items().empty()) << "queued while the window is not shown";

  app->showWindow();
  ASSERT_TRUE(processEventsUntil([&] { return app->window().isVisible(); }));
  ASSERT_TRUE(waitForIntake(app->model()));
  EXPECT_EQ(namesOf(app->model()), (QStringList{"b", "a", "c"}));
  UndoManager& undo = app->window().undoManager();
  EXPECT_EQ(undo.stack().count(), 1) << "one batch, undone on the window's stack";
  ASSERT_EQ(app->model().selectedItems().size(), 1u);
  EXPECT_EQ(app->model().selectedItems()[0]->name(), QStringLiteral("b"));
  EXPECT_TRUE(app->delegate().pending().isEmpty());

  // From now on every request is its own call.
  app->delegate().open({writePNG("d.png", 7)});
  app->delegate().open({writePNG("e.png", 8)});
  ASSERT_TRUE(waitForIntake(app->model()));
  EXPECT_EQ(namesOf(app->model()), (QStringList{"b", "a", "c", "d", "e"}));
  EXPECT_EQ(undo.stack().count(), 3);

  // Showing the content again changes nothing.
  app->window().hide();
  app->window().show();
  EXPECT_EQ(app->model().items().size(), 5u);
  app->window().close();
  settle();
}

TEST_F(AppDelegateTest, TheDelegateHoldsTheModelWeakly) {
  AppDelegate delegate;
  {
    AppModel shortLived(*ini.open());
    delegate.attach(shortLived);
  }
  delegate.open({writePNG("a.png")});
  EXPECT_EQ(delegate.pending().size(), 1) << "kept for a model attached later";
  delegate.attach(model);
  ASSERT_TRUE(waitForIntake(model));
  EXPECT_EQ(names(), QStringList{"a"});
}

TEST_F(AppDelegateTest, LaunchCleanUpEmptiesOnlyOurDragFolder) {
  DragFolder folder(path("cache/Drag"));
  writeBytes("cache/Drag/OLD1/logo.svg", "<svg/>");
  writeBytes("cache/Drag/OLD2/deep/icon.pdf", "%PDF");
  writeBytes("cache/Other/keep.txt", "mine");
  writeBytes("cache/Drag-sibling/keep.txt", "mine too");
  AppDelegate::cleanUpAtLaunch(folder);
  EXPECT_TRUE(QDir(path("cache/Drag")).exists());
  EXPECT_TRUE(QDir(path("cache/Drag"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .isEmpty());
  EXPECT_TRUE(QFile::exists(path("cache/Other/keep.txt")));
  EXPECT_TRUE(QFile::exists(path("cache/Drag-sibling/keep.txt")));

  // No folder from an earlier run: nothing to do, nothing said.
  DragFolder fresh(path("elsewhere/Drag"));
  AppDelegate::cleanUpAtLaunch(fresh);
  EXPECT_FALSE(model.alertMessage());
}

TEST_F(AppDelegateTest, ASecondLaunchHandsItsFilesToTheRunningOne) {
  const QString socketName = path("sketchloom-test.socket");
  EXPECT_FALSE(SingleInstance::forward(socketName, {}, 200)) << "nobody is running yet";

  SingleInstance running(socketName);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  const QList<QUrl> files = {QUrl::fromLocalFile(path("a b.png")),
                             QUrl::fromLocalFile(path("ü/c.png"))};
  EXPECT_TRUE(SingleInstance::forward(socketName, files));
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files);

  // A launch without files only asks the running window to show itself.
  EXPECT_TRUE(SingleInstance::forward(socketName, {}));
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 2; }));
  EXPECT_TRUE(received[1][0].value<QList<QUrl>>().isEmpty());
}

TEST_F(AppDelegateTest, ASocketLeftByACrashedRunIsTakenOver) {
  const QString socketName = path("stale.socket");
  writeBytes("stale.socket", "");  // the name is taken, nobody answers
  SingleInstance running(socketName);
  EXPECT_TRUE(running.listen());

  SingleInstance second(socketName);
  EXPECT_FALSE(second.listen()) << "a live instance is never replaced";
}

TEST_F(AppDelegateTest, AMessageSentInPiecesIsReadAsItArrives) {
  const QString socketName = privateFolder("run") + "/sketchloom.socket";
  SingleInstance running(socketName);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  const QList<QUrl> files = {QUrl::fromLocalFile(path("line\nbreak.png")),
                             QUrl::fromLocalFile(path("ü/c d.png"))};
  const QByteArray bytes = message(files);
  auto client = connectTo(socketName);
  for (char byte : bytes) {
    client->write(&byte, 1);
    client->flush();
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files);
  EXPECT_TRUE(waitUntilDropped(*client)) << "one message per connection";
}

// Junk is turned away at its header, before any of the rest is read or room
// is made for it; a connection that never completes its message is dropped.
TEST_F(AppDelegateTest, JunkOversizeOrUnfinishedMessagesAreDropped) {
  const QString socketName = privateFolder("run") + "/sketchloom.socket";
  SingleInstance::Limits limits;
  limits.receiveTimeout = std::chrono::minutes(10);  // only rejection drops these
  SingleInstance running(socketName, limits);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  const QByteArray url = QUrl::fromLocalFile(path("a.png")).toEncoded();
  const QByteArray cases[] = {
      QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff", 8),
      header(1, 4) + "a\nb\n",
      header(2, 0xffffffff),
      header(2, quint32(limits.maxMessageBytes + 1)),
      header(2, quint32(url.size() + 1)) + url + "x",  // no line feed at the end
      header(2, 3) + "%\n\n",                          // not a URL
  };
  for (const QByteArray& bytes : cases) {
    auto client = connectTo(socketName);
    client->write(bytes);
    client->flush();
    EXPECT_TRUE(waitUntilDropped(*client)) << bytes.toHex().constData();
  }
  EXPECT_EQ(received.size(), 0);

  // Half a header, then nothing: dropped once its time is up.
  limits.receiveTimeout = std::chrono::milliseconds(50);
  SingleInstance impatient(privateFolder("run2") + "/sketchloom.socket", limits);
  ASSERT_TRUE(impatient.listen());
  auto idle = connectTo(path("run2/sketchloom.socket"));
  idle->write("SKL");
  EXPECT_TRUE(waitUntilDropped(*idle));
}

// Held connections never use up the listener: beyond the cap the oldest goes,
// so the next launch still reaches the running window.
TEST_F(AppDelegateTest, HeldConnectionsNeverKeepALaunchOut) {
  const QString socketName = privateFolder("run") + "/sketchloom.socket";
  SingleInstance::Limits limits;
  limits.receiveTimeout = std::chrono::minutes(10);
  limits.maxConnections = 3;
  SingleInstance running(socketName, limits);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  std::vector<std::unique_ptr<QLocalSocket>> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(connectTo(socketName));
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(processEventsUntil([&] {
    return std::count_if(held.begin(), held.end(), [](const auto& socket) {
             return socket->state() == QLocalSocket::ConnectedState;
           }) == limits.maxConnections;
  }));
  EXPECT_EQ(held.back()->state(), QLocalSocket::ConnectedState) << "the newest stay";

  const QList<QUrl> files = {QUrl::fromLocalFile(path("a.png"))};
  EXPECT_TRUE(SingleInstance::forward(socketName, files));
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files);
  EXPECT_TRUE(running.isListening());
}

// Files go only to a listener proven to run as this user, in a folder no one
// else may enter; anything else makes the launch open its own window.
TEST_F(AppDelegateTest, OnlyAListenerOfThisUserIsHandedFiles) {
  const QString folder = privateFolder("run");
  const QString socketName = folder + "/sketchloom.socket";
  SingleInstance running(socketName);
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::filesReceived);
  const QList<QUrl> secret = {QUrl::fromLocalFile(path("secret.png"))};

  const uid_t otherUser = ::geteuid() + 4242;
  EXPECT_FALSE(SingleInstance::forward(socketName, secret, 2000, otherUser))
      << "a socket of another user's";

  // Folder and socket of the other user, the process listening is not: only
  // root can set that scene up.
  const QByteArray folderPath = QFile::encodeName(folder);
  const QByteArray socketPath = QFile::encodeName(socketName);
  if (::chown(folderPath, otherUser, -1) == 0 && ::chown(socketPath, otherUser, -1) == 0) {
    EXPECT_FALSE(SingleInstance::forward(socketName, secret, 2000, otherUser))
        << "a listener of another user's";
    ASSERT_EQ(::chown(folderPath, ::geteuid(), -1), 0);
    ASSERT_EQ(::chown(socketPath, ::geteuid(), -1), 0);
  }

  // A folder others may enter proves nothing: no forwarding, no listening.
  ASSERT_EQ(::chmod(folderPath, 0755), 0);
  EXPECT_FALSE(SingleInstance::forward(socketName, secret));
  SingleInstance another(folder + "/another.socket");
  EXPECT_FALSE(another.listen());
  EXPECT_FALSE(another.handOverOrListen(secret)) << "this launch opens its own window";
  EXPECT_FALSE(another.isListening());
  ASSERT_EQ(::chmod(folderPath, 0700), 0);

  const QList<QUrl> files = {QUrl::fromLocalFile(path("a.png"))};
  EXPECT_TRUE(SingleInstance::forward(socketName, files));
  ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0][0].value<QList<QUrl>>(), files) << "the refused ones never arrived";
}

TEST_F(AppDelegateTest, LaunchesAtTheSameMomentGiveOneListener) {
  const QString socketName = privateFolder("run") + "/sketchloom.socket";
  constexpr int launches = 3;
  std::latch ready(launches);
  std::mutex mutex;
  int listeners = 0;
  int handedOver = 0;
  QList<QList<QUrl>> receivedByListener;
  std::vector<std::unique_ptr<QThread>> threads;
  for (int i = 0; i < launches; ++i) {
    const QList<QUrl> files = {QUrl::fromLocalFile(path(QStringLiteral("%1.png").arg(i)))};
    threads.emplace_back(QThread::create([&, files] {
      SingleInstance instance(socketName);
      QList<QList<QUrl>> received;
      QObject::connect(&instance, &SingleInstance::filesReceived,
                       [&](const QList<QUrl>& urls) { received.append(urls); });
      ready.arrive_and_wait();
      if (instance.handOverOrListen(files)) {
        std::lock_guard lock(mutex);
        ++handedOver;
        return;
      }
      // The window of this launch: it hears from the others.
      QEventLoop loop;
      QObject::connect(&instance, &SingleInstance::filesReceived, &loop, [&] {
        if (received.size() == launches - 1) loop.quit();
      });
      QTimer::singleShot(20000, &loop, &QEventLoop::quit);
      loop.exec();
      std::lock_guard lock(mutex);
      if (instance.isListening()) ++listeners;
      receivedByListener = received;
    }));
  }
  for (auto& thread : threads) thread->start();
  for (auto& thread : threads) ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
  EXPECT_EQ(listeners, 1);
  EXPECT_EQ(handedOver, launches - 1);
  EXPECT_EQ(receivedByListener.size(), launches - 1);
}

}  // namespace
}  // namespace sketchloom::testing
