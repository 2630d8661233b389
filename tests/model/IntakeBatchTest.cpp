// The intake's batches while their files are decoded on the pool: the list
// receives each batch whole, in the order of its files and of the calls,
// whichever decode finishes first; files on their way in count as open; a
// model that goes away meanwhile takes nothing in.

#include <QThreadPool>

#include "IntakeFixture.h"
#include "SignalCounter.h"
#include "export/FilePaths.h"
#include "export/RecentImages.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;
using testing::SignalCounter;

class IntakeBatchTest : public IntakeFixture {
 protected:
  IntakeBatchTest() {
    QObject::connect(&model, &AppModel::itemsChanged, &model, [this] { lists.append(names()); });
  }

  // A picture large enough that the small files handed after it are decoded
  // first.
  QUrl writeLargePNG(const QString& relative) const {
    QImage image(1600, 1200, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 200));
    const QString file = path(relative);
    // Stored uncompressed: quick to write, and still long to decode.
    EXPECT_TRUE(image.save(file, "PNG", 100));
    return QUrl::fromLocalFile(file);
  }

  // The list after each of its changes.
  QList<QStringList> lists;
};

TEST_F(IntakeBatchTest, TheBatchKeepsTheOrderOfItsFiles) {
  const QList<QUrl> files = {writeLargePNG("large.png"), writePNG("a.png"),
                             writeBytes("bad.png", "x"), writePNG("b.png"),
                             writeBytes("worse.png", "y")};
  SignalCounter alerts(&model, &AppModel::alertMessageChanged);

  model.addImages(files);
  ASSERT_TRUE(waitForIntake(model));

  EXPECT_EQ(lists, QList<QStringList>{(QStringList{"large", "a", "b"})}) << "one insertion";
  EXPECT_EQ(selectedNames(), QStringList{"large"});
  EXPECT_EQ(alerts.count(), 1);
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read bad.png and worse.png."));
  EXPECT_EQ(model.items()[0]->bitmap().width(), 1600);

  EXPECT_EQ(undo().undoText(), "Add Images");
  undo().undo();
  EXPECT_TRUE(model.items().empty());
  EXPECT_TRUE(model.selection().isEmpty());
}

TEST_F(IntakeBatchTest, ALaterBatchWaitsForTheOneBefore) {
  const QUrl large = writeLargePNG("large.png");
  const QUrl one = writePNG("one.png");
  const QUrl two = writePNG("two.png");
  SignalCounter adding(&model, &AppModel::isAddingImagesChanged);

  model.addImages({large, one});
  model.addImages({two});
  EXPECT_TRUE(model.isAddingImages());
  ASSERT_TRUE(waitForIntake(model));

  EXPECT_EQ(lists, (QList<QStringList>{{"large", "one"}, {"large", "one", "two"}}));
  EXPECT_EQ(adding.count(), 2) << "busy once, from the first call to the last insertion";
  EXPECT_EQ(selectedNames(), QStringList{"two"});
  ASSERT_EQ(undo().stack().count(), 2);
  EXPECT_EQ(undo().undoText(), "Add Image");
  undo().undo();
  EXPECT_EQ(names(), (QStringList{"large", "one"}));
  EXPECT_EQ(selectedNames(), QStringList{"large"});
  undo().undo();
  EXPECT_TRUE(model.items().empty());

  // The recent list follows the order of the insertions: the last on top.
  const QList<RecentImages::Entry>& recent = model.recentImages().entries();
  ASSERT_EQ(recent.size(), 3);
  EXPECT_EQ(recent[0].path, standardizedPath(two.toLocalFile()));
  EXPECT_EQ(recent[2].path, standardizedPath(large.toLocalFile()));
}

TEST_F(IntakeBatchTest, AFileHandedAgainWhileOnItsWayIsTakenOnce) {
  const QUrl image = writeLargePNG("large.png");
  const QUrl broken = writeBytes("broken.png", "no png");
  SignalCounter alerts(&model, &AppModel::alertMessageChanged);

  model.addImages({image, broken});
  // Dropped again before the first drop is in, directly and through its
  // folder.
  model.addImages({broken, image});
  model.addImages({url("")});
  ASSERT_TRUE(waitForIntake(model));

  EXPECT_EQ(names(), QStringList{"large"});
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(alerts.count(), 1);
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read broken.png."));

  // Once in, the file is open; once reported, a broken file may be tried
  // again.
  model.setAlertMessage(std::nullopt);
  addAndWait({image, broken});
  EXPECT_EQ(names(), QStringList{"large"});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read broken.png."));
}

TEST_F(IntakeBatchTest, AModelGoneMidBatchTakesNothingIn) {
  QList<QUrl> files;
  for (int i = 0; i < 6; ++i) files.append(writeLargePNG(QStringLiteral("large%1.png").arg(i)));
  {
    const std::unique_ptr<QSettings> store = ini.open();
    AppModel shortLived(*store);
    shortLived.setTraceEngine(engine, &limiter);
    shortLived.addImages(files);
    EXPECT_TRUE(shortLived.isAddingImages());
  }
  // Every decode answers for a model that is no more.
  ASSERT_TRUE(AppModel::intakePool().waitForDone(10000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(ini.open()->contains(RecentImages::storeKey)) << "nothing was recorded";
  EXPECT_EQ(engine->traceGate.arrived(), 0) << "nothing was traced";

  // The same files come in whole through a model that stays.
  addAndWait(files);
  EXPECT_EQ(names().size(), 6);
}

}  // namespace
}  // namespace sketchloom
