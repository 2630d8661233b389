// Clearing the list while a batch is still being decoded: the batch is
// dropped as if it had been in the list already, as it was when files were
// decoded on the GUI thread.

#include <QThreadPool>

#include "IntakeFixture.h"
#include "SignalCounter.h"
#include "export/RecentImages.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;
using testing::SignalCounter;

class IntakeClearTest : public IntakeFixture {
 protected:
  // Lets every decode that was started come back to the GUI thread.
  void drainIntake() {
    AppModel::intakePool().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  QStringList recentPaths() {
    QStringList paths;
    for (const RecentImages::Entry& entry : model.recentImages().entries())
      paths.append(entry.path);
    return paths;
  }
};

enum class Clearing { clearAll, removeEveryImage };

class IntakeClearing : public IntakeClearTest, public ::testing::WithParamInterface<Clearing> {};

TEST_P(IntakeClearing, DropsTheBatchStillOnItsWay) {
  addAndWait({writePNG("kept.png")});
  const QUrl late = writePNG("late.png", 6);
  const QUrl unreadable = writeBytes("broken.png", "not a picture");
  SignalCounter alerts(&model, &AppModel::alertMessageChanged);

  // No event is processed in between: the decodes cannot have arrived yet.
  model.addImages({late, unreadable});
  ASSERT_TRUE(model.isAddingImages());
  if (GetParam() == Clearing::clearAll)
    model.clearImages();
  else
    model.removeItems({model.items().front()->id()});
  EXPECT_FALSE(model.isAddingImages());

  drainIntake();
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(alerts.count(), 0) << "the unreadable file went with the batch";
  EXPECT_FALSE(recentPaths().contains(path("late.png")));

  // Undoing the clear brings back what was in the list, and only that.
  undo().undo();
  drainIntake();
  EXPECT_EQ(names(), QStringList{"kept"});

  // The dropped file no longer counts as open: it can be added again.
  addAndWait({late});
  EXPECT_EQ(names(), (QStringList{"kept", "late"}));
  EXPECT_TRUE(recentPaths().contains(path("late.png")));
}

INSTANTIATE_TEST_SUITE_P(Clearing, IntakeClearing,
                         ::testing::Values(Clearing::clearAll, Clearing::removeEveryImage));

TEST_F(IntakeClearTest, ClearingAnEmptyListStillDropsTheBatch) {
  model.addImages({writePNG("first.png")});
  model.clearImages();
  drainIntake();
  EXPECT_TRUE(model.items().empty());
  EXPECT_FALSE(model.isAddingImages());
  EXPECT_TRUE(recentPaths().isEmpty());
}

TEST_F(IntakeClearTest, ABatchAskedForAfterTheClearArrives) {
  addAndWait({writePNG("old.png")});
  model.addImages({writePNG("dropped.png")});
  model.clearImages();
  model.addImages({writePNG("after.png")});
  ASSERT_TRUE(waitForIntake(model));
  drainIntake();
  EXPECT_EQ(names(), QStringList{"after"});
  EXPECT_EQ(selectedNames(), QStringList{"after"});
}

}  // namespace
}  // namespace sketchloom
