// Files handed to the application: queued until the window's content shows,
// then one batch; one call per request afterwards; a second launch hands its
// files over a local socket. The launch clean-up touches only our folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>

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
  const DragFolder folder(path("cache/Drag"));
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
  const DragFolder fresh(path("elsewhere/Drag"));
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

}  // namespace
}  // namespace sketchloom::testing
