// The application's own file dialogs, opened for real over a window: each
// opens at a size where the sizes, types and dates of a folder's files and
// the names of the places beside them show whole.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "FakeTraceEngine.h"
#include "views/FileDialogs.h"

namespace sketchloom {
namespace {

using testing::processEventsUntil;

class FileDialogsTest : public ::testing::Test {
 protected:
  FileDialogsTest() : folder(QDir::tempPath() + QStringLiteral("/Catalogue-XXXXXX")) {
    // Qt's dialogs remember their places and folders in the user's settings:
    // these go to a settings folder of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    // Pictures of some tens of kilobytes, whose sizes read in KiB, and a
    // folder.
    for (const QString& name : {QStringLiteral("badge-curves-256.png"),
                                QStringLiteral("large-landscape-1600x1200.png")}) {
      QImage noise(96, 96, QImage::Format_RGB32);
      for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
          noise.setPixel(x, y, QRandomGenerator::global()->generate());
      noise.save(QDir(folder.path()).filePath(name));
    }
    QDir(folder.path()).mkdir(QStringLiteral("Exported"));

    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    window.setGeometry(QRect(screen.topLeft() + QPoint(40, 40), screen.size() * 3 / 4));
    window.show();
  }

  // Looks at the open `dialog` showing the folder in detail: once the folder
  // is read, each of its `rows` shows its size, type and date whole, the
  // columns fit the list, and the places, the folder among them, show their
  // names whole.
  void expectRoomy(QFileDialog& dialog, int rows) const {
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(path())});
    dialog.setDirectory(path());
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(places, nullptr);
    QHeaderView* header = list->header();
    QString cut;
    auto cutAt = [&cut](const QString& what) {
      cut = what;
      return false;
    };
    const bool roomy = processEventsUntil([&] {
      const QModelIndex root = list->rootIndex();
      if (list->model()->rowCount(root) != rows) return cutAt(QStringLiteral("rows"));
      for (int row = 0; row < rows; ++row)
        for (int column = 1; column < header->count(); ++column) {
          const QModelIndex cell = list->model()->index(row, column, root);
          if (!header->isSectionHidden(column) &&
              list->sizeHintForIndex(cell).width() > header->sectionSize(column))
            return cutAt(cell.data().toString());
        }
      if (header->length() > list->viewport()->width()) return cutAt(QStringLiteral("columns"));
      if (places->viewport()->width() < places->sizeHintForColumn(0))
        return cutAt(QStringLiteral("places"));
      return true;
    });
    EXPECT_TRUE(roomy) << "cut: " << cut.toStdString();
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
  }

  ~FileDialogsTest() override {
    QSettings::setPath(
        QSettings::NativeFormat, QSettings::UserScope,
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")));
  }

  QString path() const { return QDir(folder.path()).absolutePath(); }

  QTemporaryDir qtSettings;
  QTemporaryDir folder;
  QWidget window;
};

TEST_F(FileDialogsTest, EachDialogShowsAFolderWhole) {
  QtFileDialogs dialogs;
  struct Case {
    const char* what;
    std::function<void()> open;
    int rows;  // what the dialog lists of the folder
  };
  const Case cases[] = {
      {"the image picker", [&] { dialogs.chooseImages(&window, [](QList<QUrl>) {}); }, 3},
      {"the folder picker", [&] { dialogs.chooseFolder(&window, [](std::optional<QString>) {}); },
       1},
      {"the save location",
       [&] {
         dialogs.chooseSaveLocation(&window, QStringLiteral("logo.png"),
                                    QStringLiteral("image/png"), [](std::optional<QString>) {});
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->isVisible(); }));
    expectRoomy(*dialog, c.rows);
    dialog->reject();
    ASSERT_TRUE(processEventsUntil([&] { return !window.findChild<QFileDialog*>(); }));
  }

  // The consent prompt waits for its answer, so it is looked at from there.
  SCOPED_TRACE("the consent prompt");
  bool looked = false;
  // The look ends with this test, even when no event loop ever ran it.
  QObject lookScope;
  QTimer::singleShot(0, &lookScope, [&] {
    processEventsUntil([&] { return window.findChild<QFileDialog*>() != nullptr; });
    if (auto* prompt = window.findChild<QFileDialog*>()) {
      processEventsUntil([&] { return prompt->isVisible(); });
      expectRoomy(*prompt, 1);
      prompt->reject();
    }
    looked = true;
  });
  EXPECT_EQ(dialogs.askForFolderAccess(&window, path()), std::nullopt);
  EXPECT_TRUE(looked);
}

}  // namespace
}  // namespace sketchloom
