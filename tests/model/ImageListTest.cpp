// Inserting, removing, restoring and clearing images: where the selection
// goes, what undo and redo bring back, and which images are traced again.

#include "IntakeFixture.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;
using testing::processEventsUntil;

class ImageListTest : public IntakeFixture {
 protected:
  // Images "1" … "n", inserted as one step with the first selected.
  void open(int count) {
    AppModel::ItemList list;
    for (int i = 1; i <= count; ++i) list.push_back(makeItem(QString::number(i)));
    model.insertItems(list, "Add Images");
  }

  AppModel::ItemPointer makeItem(const QString& name) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return AppModel::ItemPointer(
        TraceItem::create(image, name, std::nullopt, model.traceEngine(), limiter));
  }

  AppModel::ItemPointer named(const QString& name) const {
    for (const AppModel::ItemPointer& item : model.items())
      if (item->name() == name) return item;
    return nullptr;
  }

  QSet<QUuid> ids(const QStringList& itemNames) const {
    QSet<QUuid> set;
    for (const QString& name : itemNames) set.insert(named(name)->id());
    return set;
  }
};

TEST_F(ImageListTest, RemovalRepairsTheSelection) {
  const struct {
    QStringList selected;
    QStringList removed;
    QStringList remaining;
    QStringList selectedAfter;
  } cases[] = {
      // The image that followed the removed block takes the selection.
      {{"2"}, {"2", "3"}, {"1", "4"}, {"4"}},
      // Nothing follows: the new last image does.
      {{"4"}, {"3", "4"}, {"1", "2"}, {"2"}},
      {{"1"}, {"1", "2", "3", "4"}, {}, {}},
      // An unselected image leaves the selection alone.
      {{"2"}, {"3"}, {"1", "2", "4"}, {"2"}},
      {{}, {"3"}, {"1", "2", "4"}, {}},
      // One of two selected images goes; the other stays, alone.
      {{"1", "3"}, {"3"}, {"1", "2", "4"}, {"1"}},
      // Removed from the middle of a wider selection.
      {{"1", "2", "3"}, {"1", "2", "3"}, {"4"}, {"4"}},
  };
  for (const auto& row : cases) {
    model.clearImages();
    open(4);
    model.setSelection(ids(row.selected));
    model.removeItems(ids(row.removed));
    EXPECT_EQ(names(), row.remaining) << row.removed.join(",").toStdString();
    EXPECT_EQ(selectedNames(), row.selectedAfter) << row.removed.join(",").toStdString();
  }
}

TEST_F(ImageListTest, UndoRestoresIndicesAndSelectionAndRedoRemovesAgain) {
  open(5);
  model.setSelection(ids({"2", "4"}));
  const AppModel::ItemPointer two = named("2");
  model.removeItems(ids({"2", "4"}));
  EXPECT_EQ(names(), (QStringList{"1", "3", "5"}));
  EXPECT_EQ(selectedNames(), QStringList{"3"});
  EXPECT_EQ(undo().undoText(), "Remove Images");

  undo().undo();
  EXPECT_EQ(names(), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(selectedNames(), (QStringList{"2", "4"}));
  // The very same image, with everything it held.
  EXPECT_EQ(named("2"), two);
  EXPECT_EQ(undo().redoText(), "Remove Images");

  // Redo applies the selection rule afresh, from the selection of now: the
  // image after the first removed one.
  model.setSelection(ids({"4"}));
  undo().redo();
  EXPECT_EQ(names(), (QStringList{"1", "3", "5"}));
  EXPECT_EQ(selectedNames(), QStringList{"3"});

  undo().undo();
  EXPECT_EQ(selectedNames(), (QStringList{"4"}));
  EXPECT_EQ(names(), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(ImageListTest, RemovalOfOneIsNamedInTheSingular) {
  open(2);
  model.removeItems(ids({"1"}));
  EXPECT_EQ(undo().undoText(), "Remove Image");
  model.removeItems(ids({"2"}), QString("Cut"));
  EXPECT_EQ(undo().undoText(), "Cut");
  undo().undo();
  EXPECT_EQ(undo().redoText(), "Cut");
}

TEST_F(ImageListTest, UndoOfAnInsertionRemovesExactlyTheNewImages) {
  open(2);
  model.setSelection(ids({"1", "2"}));
  model.insertItems({makeItem("3"), makeItem("4")}, "Add Images");
  EXPECT_EQ(selectedNames(), QStringList{"3"});
  // Image 2 leaves in between, outside the undo history.
  UndoManager* manager = model.undoManager();
  model.setUndoManager(nullptr);
  model.removeItems(ids({"2"}));
  model.setUndoManager(manager);
  model.setSelection(ids({"4"}));

  // The selection from before the insertion comes back, less image 2.
  undo().undo();
  EXPECT_EQ(names(), QStringList{"1"});
  EXPECT_EQ(selectedNames(), QStringList{"1"});

  // Redo brings the images back with the selection in force when undo ran.
  undo().redo();
  EXPECT_EQ(names(), (QStringList{"1", "3", "4"}));
  EXPECT_EQ(selectedNames(), QStringList{"4"});
  EXPECT_EQ(undo().undoText(), "Add Images");
}

TEST_F(ImageListTest, ClearingIsOneStepAndNothingToClearIsNone) {
  model.clearImages();
  EXPECT_FALSE(undo().canUndo());
  model.removeItems({QUuid::createUuid()});
  EXPECT_FALSE(undo().canUndo());
  model.insertItems({}, "Add Images");
  EXPECT_FALSE(undo().canUndo());

  open(3);
  model.setSelection(ids({"2"}));
  model.clearImages();
  EXPECT_TRUE(model.items().empty());
  EXPECT_TRUE(model.selection().isEmpty());
  EXPECT_EQ(undo().undoText(), "Clear Images");
  undo().undo();
  EXPECT_EQ(names(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(selectedNames(), QStringList{"2"});
  undo().redo();
  EXPECT_TRUE(model.items().empty());
}

TEST_F(ImageListTest, WithoutAnUndoManagerChangesRegisterNothing) {
  UndoManager window;
  model.setUndoManager(nullptr);
  open(2);
  model.removeItems(ids({"1"}));
  EXPECT_EQ(names(), QStringList{"2"});
  EXPECT_EQ(selectedNames(), QStringList{"2"});
  model.setUndoManager(&window);
  EXPECT_FALSE(window.canUndo());
  model.clearImages();
  EXPECT_EQ(window.undoText(), "Clear Images");
}

TEST_F(ImageListTest, AnInterruptedTraceIsRedoneAfterUndo) {
  engine->traceGate.latch();
  model.insertItems({makeItem("1")}, "Add Image");
  QCoreApplication::processEvents();
  ASSERT_TRUE(engine->traceGate.waitForArrivals(1));
  model.insertItems({makeItem("2")}, "Add Image");
  QCoreApplication::processEvents();
  ASSERT_TRUE(engine->traceGate.waitForArrivals(2));
  const AppModel::ItemPointer running = named("1");
  const AppModel::ItemPointer finished = named("2");
  engine->traceGate.release(1);  // image 2's trace
  ASSERT_TRUE(processEventsUntil([&] { return finished->result().has_value(); }));
  ASSERT_TRUE(running->isTracing());

  model.removeItems(ids({"1", "2"}));
  EXPECT_FALSE(running->isTracing());
  EXPECT_FALSE(running->requestedOptions());
  EXPECT_TRUE(finished->result());

  undo().undo();
  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return running->result().has_value(); }));
  EXPECT_EQ(running->tracedOptions(), model.traceOptions());
  settle();
  // Image 1 twice (stopped, then again); image 2 once.
  EXPECT_EQ(engine->traceGate.arrived(), 3);
}

TEST_F(ImageListTest, AnImageRemovedBeforeItsTaskRanIsNeverTraced) {
  open(2);
  model.removeItems(ids({"1"}));
  settle();
  EXPECT_EQ(engine->traceGate.arrived(), 1);
  EXPECT_TRUE(named("2")->result());
}

TEST_F(ImageListTest, NewImagesAreTracedWithTheirEffectiveSettings) {
  TraceOptions global;
  global.threshold = 0.25;
  model.setTraceOptions(global);
  const AppModel::ItemPointer own = makeItem("own");
  ConversionSettings custom{TraceOptions{}, OutputOptions{}};
  custom.trace.threshold = 0.75;
  own->setCustomSettings(custom);
  model.insertItems({makeItem("plain"), own}, "Add Images");
  settle();
  EXPECT_EQ(named("plain")->tracedOptions(), global);
  EXPECT_EQ(own->tracedOptions(), custom.trace);
}

TEST_F(ImageListTest, ContainsItemAsksTheOpenList) {
  open(1);
  const QUuid id = named("1")->id();
  EXPECT_TRUE(model.containsItem(id));
  model.removeItems({id});
  EXPECT_FALSE(model.containsItem(id));
}

}  // namespace
}  // namespace sketchloom
