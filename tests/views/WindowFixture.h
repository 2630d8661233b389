#pragma once

// The real main window over a model on a real settings file, with images
// written as real files, the fake engine, file dialogs the test answers and
// drag-out files in a temporary folder.

#include <memory>
#include <optional>

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include "IntakeFixture.h"
#include "export/DragFolder.h"
#include "model/GuiThread.h"
#include "views/ContentView.h"
#include "views/FileDialogs.h"

namespace sketchloom::testing {

// Records each dialog request; the test answers it (or leaves it open).
class FakeFileDialogs : public FileDialogs {
 public:
  struct SaveRequest {
    QString fileName;
    QString mimeType;
  };

  void chooseImages(QWidget*, std::function<void(QList<QUrl>)> done) override {
    ++imageRequests;
    imagesAnswer = std::move(done);
  }
  void chooseFolder(QWidget*, std::function<void(std::optional<QString>)> done) override {
    ++folderRequests;
    folderAnswer = std::move(done);
  }
  void chooseSaveLocation(QWidget*, const QString& fileName, const QString& mimeType,
                          std::function<void(std::optional<QString>)> done) override {
    saveRequests.push_back({fileName, mimeType});
    saveAnswer = std::move(done);
  }

  // The consent prompt answers at once, as the user would have: with
  // `accessAnswer`'s folder, or cancelled when there is none.
  std::optional<QString> askForFolderAccess(QWidget*, const QString& folder) override {
    accessRequests.append(folder);
    return accessAnswer ? accessAnswer(folder) : std::nullopt;
  }

  // Answers the open request once.
  void answerImages(const QList<QUrl>& urls) { std::exchange(imagesAnswer, {})(urls); }
  void answerFolder(std::optional<QString> folder) { std::exchange(folderAnswer, {})(folder); }
  void answerSave(std::optional<QString> path) { std::exchange(saveAnswer, {})(path); }

  int imageRequests = 0;
  int folderRequests = 0;
  std::vector<SaveRequest> saveRequests;
  std::function<void(QList<QUrl>)> imagesAnswer;
  std::function<void(std::optional<QString>)> folderAnswer;
  std::function<void(std::optional<QString>)> saveAnswer;
  QStringList accessRequests;
  std::function<std::optional<QString>(const QString& folder)> accessAnswer;
};

class WindowFixture : public IntakeFixture {
 protected:
  WindowFixture() {
    model.setDragFolder(dragFolder);
    auto fake = std::make_unique<FakeFileDialogs>();
    dialogs = fake.get();
    window = std::make_unique<ContentView>(model, std::move(fake));
  }

  void TearDown() override {
    window.reset();
    IntakeFixture::TearDown();
    // A drag-out file still being written must not outlive its folder.
    for (int round = 0; round < 3; ++round) {
      backgroundPool().waitForDone();
      QCoreApplication::processEvents();
    }
  }

  // Shows the window as the application does and waits until it is up.
  void show() {
    window->restoreRememberedGeometry();
    window->show();
    processEventsUntil([&] { return window->isVisible(); });
  }

  // Adds traced images named by their widths' order and waits for the traces.
  AppModel::ItemList addTraced(const QStringList& names) {
    QList<QUrl> urls;
    int width = 4;
    for (const QString& name : names) urls.append(writePNG(name + QStringLiteral(".png"), width++));
    addAndWait(urls);
    settle();
    return model.items();
  }

  // A file drag entering, moving over and dropping on `target`; the drop's
  // acceptance.
  static bool dragAndDrop(QWidget* target, QMimeData* data, bool drop = true) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!drop) return enter.isAccepted();
    QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropEvent);
    return dropEvent.isAccepted();
  }

  // Declared before the window, so the folder outlives it.
  QTemporaryDir dragRoot;
  DragFolder dragFolder{QDir(dragRoot.path()).filePath(QStringLiteral("Drag"))};
  FakeFileDialogs* dialogs = nullptr;
  std::unique_ptr<ContentView> window;
};

}  // namespace sketchloom::testing
