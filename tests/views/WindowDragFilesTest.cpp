// The window's drag-out files land in the test's own temporary folders, never
// in the cache of the user running the tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "WindowFixture.h"
#include "export/DragFolder.h"
#include "export/DragPreparationKey.h"

namespace sketchloom::testing {
namespace {

using WindowDragFilesTest = WindowFixture;

TEST_F(WindowDragFilesTest, DragOutFilesStayInTheTestsTemporaryFolders) {
  const QString temporary = QDir::tempPath() + QLatin1Char('/');
  EXPECT_NE(&model.dragFolder(), &DragFolder::standard()) << "the window has a folder of its own";

  show();
  const AppModel::ItemList items = addTraced({QStringLiteral("a")});
  ASSERT_EQ(items.size(), 1u);
  TraceItem& item = *items.front();
  ASSERT_TRUE(processEventsUntil([&] { return item.preparedDrag().canConvert<PreparedDrag>(); }));
  const QString prepared = item.preparedDrag().value<PreparedDrag>().path;
  EXPECT_TRUE(prepared.startsWith(model.dragFolder().path() + QLatin1Char('/')))
      << prepared.toStdString();
  EXPECT_TRUE(prepared.startsWith(temporary)) << prepared.toStdString();

  // A window whose test gives it no folder uses the standard one, which in a
  // test run lies in a temporary cache.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  EXPECT_TRUE(cache.startsWith(temporary)) << cache.toStdString();
  EXPECT_TRUE(DragFolder::standard().path().startsWith(cache + QLatin1Char('/')));
}

}  // namespace
}  // namespace sketchloom::testing
