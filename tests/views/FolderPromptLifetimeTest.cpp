// The folder prompt runs an event loop of its own, in which the window that
// opened it may be closed and destroyed: the dialogs it runs on stay until it
// returns, and go with the window after that.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>

#include "IntakeFixture.h"
#include "views/ContentView.h"
#include "views/FileDialogs.h"

namespace sketchloom::testing {
namespace {

struct Lifetime {
  bool alive = false;
  bool aliveWhenAnswering = false;
};

// Dialogs whose folder prompt sees its window destroyed while it is open,
// then answers with the folder it was asked about.
class WindowClosingDialogs : public FileDialogs {
 public:
  explicit WindowClosingDialogs(Lifetime& lifetime) : lifetime_(lifetime) {
    lifetime_.alive = true;
  }
  ~WindowClosingDialogs() override { lifetime_.alive = false; }

  void chooseImages(QWidget*, std::function<void(QList<QUrl>)>) override {}
  void chooseFolder(QWidget*, std::function<void(std::optional<QString>)>) override {}
  void chooseSaveLocation(QWidget*, const QString&, const QString&,
                          std::function<void(std::optional<QString>)>) override {}

  std::optional<QString> askForFolderAccess(QWidget* parent, const QString& folder) override {
    // Nothing of this object is touched once the window is gone, so that
    // the test can tell whether it was destroyed with it.
    Lifetime& lifetime = lifetime_;
    delete parent;
    lifetime.aliveWhenAnswering = lifetime.alive;
    return folder;
  }

 private:
  Lifetime& lifetime_;
};

class FolderPromptLifetimeTest : public IntakeFixture {};

TEST_F(FolderPromptLifetimeTest, TheDialogsOutliveAWindowClosedDuringThePrompt) {
  Lifetime lifetime;
  QPointer<ContentView> window =
      new ContentView(model, std::make_unique<WindowClosingDialogs>(lifetime));
  const QString folder = QDir(dir.path()).absolutePath();

  const std::optional<QString> granted = model.folderAccess().askForAccess(folder);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(lifetime.aliveWhenAnswering) << "destroyed with the window while still answering";
  EXPECT_FALSE(lifetime.alive) << "kept after the prompt returned";
  // The user's answer still counts.
  EXPECT_EQ(granted, folder);
  EXPECT_EQ(model.folderAccess().folders(), QStringList{folder});

  // With the window gone, nothing more is asked or granted.
  EXPECT_EQ(model.folderAccess().askForAccess(path(QStringLiteral("other"))), std::nullopt);
}

}  // namespace
}  // namespace sketchloom::testing
