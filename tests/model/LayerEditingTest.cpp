// Editing layers through the model: each change one named undo step, quick
// colour changes of one layer joined.

#include "ModelFixture.h"

namespace sketchloom {
namespace {

using testing::FakeTraceEngine;
using testing::ModelFixture;

// Layer keys in the item's edits. The fixture's images are filled with red, so red names a layer
// of the traced result, which the queries test relies on; blue serves as a second key.
const std::string red = "#ff0000";
const std::string blue = "#0000ff";

class LayerEditingTest : public ModelFixture {
 protected:
  LayerEditingTest() {
    open({item});
    // The fake engine's result is set directly, so the item has layers to query without running or
    // waiting for a trace.
    item->setResult(FakeTraceEngine::resultFor(item->bitmap(), TraceOptions{}));
  }

  // Returns LayerEdit{} for a key with no entry, so a missing entry and a default one compare the
  // same; use layerEdits().count to tell them apart.
  LayerEdit edit(const std::string& key) {
    const auto found = item->layerEdits().find(key);
    return found == item->layerEdits().end() ? LayerEdit{} : found->second;
  }

  // Every recolour uses the same undo name; whether it joins the previous step depends on the
  // layer and the time since the last change, as the next two tests show.
  void recolor(const std::string& key, RGB color) {
    model.updateLayer(key, item, "Change Layer Color", [color](LayerEdit& e) { e.color = color; });
  }

  AppModel::ItemPointer item = makeItem("Layers");
};

// Trace: changes at 0, 200 and 400 ms to one layer join into one step; after a 700 ms pause the
// fourth change opens a second step. Undoing that step leaves the burst's last colour, RGB{2,0,0},
// and undoing the burst restores the state before it.
TEST_F(LayerEditingTest, ColourChangesOfOneLayerShareAStep) {
  for (int i = 0; i < 3; ++i) {
    if (i > 0) advance(200);
    recolor(red, RGB{double(i), 0, 0});
  }
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(undo().undoText(), "Change Layer Color");
  advance(700);
  recolor(red, RGB{9, 0, 0});
  EXPECT_EQ(undo().stack().count(), 2);

  undo().undo();
  EXPECT_EQ(edit(red).color, (RGB{2, 0, 0}));
  undo().undo();
  EXPECT_EQ(edit(red), LayerEdit{});  // the colour from before the first change
  // Undo removes the entry rather than leaving a default one behind.
  EXPECT_TRUE(item->layerEdits().empty());
}

// Steps: red colour, blue colour (another layer), rename (another kind of edit), blue colour
// again, four in all.
TEST_F(LayerEditingTest, OtherLayersAndOtherEditsEndTheColourBurst) {
  recolor(red, RGB{1, 0, 0});
  advance(100);
  recolor(blue, RGB{2, 0, 0});  // another layer
  advance(100);
  model.updateLayer(blue, item, "Rename Layer", [](LayerEdit& e) { e.name = "Sky"; });
  advance(100);
  recolor(blue, RGB{3, 0, 0});  // the rename ended the burst
  EXPECT_EQ(undo().stack().count(), 4);
  // An undo ends it too.
  undo().undo();
  advance(100);
  recolor(blue, RGB{4, 0, 0});
  // After the undo the new colour is pushed as its own step in place of the undone one, so the
  // count is back to 4 and there is nothing to redo.
  EXPECT_EQ(undo().stack().count(), 4);
  EXPECT_FALSE(undo().canRedo());
}

// Each call finds nothing to change: the name is already absent, the layer already shown, nothing
// is hidden or deleted, and the edits are already empty; none moves outputRevision or pushes a
// step.
TEST_F(LayerEditingTest, AnUnchangedEntryIsNoStep) {
  const auto revision = item->outputRevision();
  model.updateLayer(red, item, "Rename Layer", [](LayerEdit& e) { e.name.reset(); });
  model.toggleLayerHidden(red, item, "Show Layer", true);  // already shown
  model.showAllLayers(item);
  model.restoreDeletedLayers(item);
  model.setLayerEdits({}, item, "Reset Layer Edits", std::nullopt);
  EXPECT_EQ(item->outputRevision(), revision);
  EXPECT_EQ(undo().stack().count(), 0);
}

TEST_F(LayerEditingTest, ARemovedNameKeepsTheEntry) {
  model.updateLayer(red, item, "Rename Layer", [](LayerEdit& e) { e.name = "Sun"; });
  model.updateLayer(red, item, "Rename Layer", [](LayerEdit& e) { e.name.reset(); });
  // The emptied entry stays in the map; updateLayer does not prune it, and the two renames are two
  // steps.
  ASSERT_EQ(item->layerEdits().count(red), 1u);
  EXPECT_FALSE(edit(red).name);
  EXPECT_EQ(undo().stack().count(), 2);
  undo().undo();
  EXPECT_EQ(edit(red).name, "Sun");
}

TEST_F(LayerEditingTest, DeletingIsUndoneAndRedoneUnderItsName) {
  model.updateLayer(red, item, "Delete Layer", [](LayerEdit& e) { e.isDeleted = true; });
  EXPECT_TRUE(AppModel::hasDeletedLayers(item.get()));
  undo().undo();
  EXPECT_FALSE(edit(red).isDeleted);
  EXPECT_EQ(undo().redoText(), "Delete Layer");
  undo().redo();
  EXPECT_TRUE(edit(red).isDeleted);
  EXPECT_EQ(undo().undoText(), "Delete Layer");
}

// The flag passed is the hidden state the caller displayed, and the toggle sets its opposite; a
// repeat with the same stale value therefore changes nothing.
TEST_F(LayerEditingTest, TogglingSetsTheOppositeOfWhatTheCallerSaw) {
  model.toggleLayerHidden(red, item, "Hide Layer", false);
  EXPECT_TRUE(edit(red).isHidden);
  // A stale view that still shows the layer asks to hide it again: no change.
  model.toggleLayerHidden(red, item, "Hide Layer", false);
  EXPECT_EQ(undo().stack().count(), 1);
  model.toggleLayerHidden(red, item, "Show Layer", true);
  EXPECT_FALSE(edit(red).isHidden);
  EXPECT_EQ(undo().undoText(), "Show Layer");
}

TEST_F(LayerEditingTest, RestoringAllTouchesOneFlagOnly) {
  LayerEdits edits;
  // LayerEdit fields in order: name, color, isHidden, isDeleted.
  edits[red] = LayerEdit{"Sun", RGB{1, 2, 3}, true, true};
  edits[blue] = LayerEdit{std::nullopt, std::nullopt, true, false};
  model.setLayerEdits(edits, item, "Test", std::nullopt);

  // showAllLayers clears isHidden alone; red keeps its name, colour and deletion.
  model.showAllLayers(item);
  EXPECT_EQ(edit(red), (LayerEdit{"Sun", RGB{1, 2, 3}, false, true}));  // still deleted
  EXPECT_FALSE(edit(blue).isHidden);
  EXPECT_EQ(undo().undoText(), "Show All Layers");

  model.updateLayer(blue, item, "Hide Layer", [](LayerEdit& e) { e.isHidden = true; });
  // restoreDeletedLayers clears isDeleted alone, leaving the hide that blue got in the step
  // before.
  model.restoreDeletedLayers(item);
  EXPECT_FALSE(edit(red).isDeleted);
  EXPECT_TRUE(edit(blue).isHidden);  // still hidden
  EXPECT_EQ(undo().undoText(), "Restore Deleted Layers");
}

TEST_F(LayerEditingTest, ResettingTheEditsIsOneStep) {
  recolor(red, RGB{1, 0, 0});
  model.updateLayer(blue, item, "Delete Layer", [](LayerEdit& e) { e.isDeleted = true; });
  const LayerEdits before = item->layerEdits();
  model.setLayerEdits({}, item, "Reset Layer Edits", std::nullopt);
  EXPECT_TRUE(item->layerEdits().empty());
  // Three steps: the colour, the delete and the reset, which undoes as a whole.
  EXPECT_EQ(undo().stack().count(), 3);
  undo().undo();
  EXPECT_EQ(item->layerEdits(), before);
  EXPECT_EQ(undo().redoText(), "Reset Layer Edits");
}

TEST_F(LayerEditingTest, QueriesCountOnlyLayersOfTheCurrentResult) {
  EXPECT_FALSE(AppModel::hasHiddenLayers(nullptr));
  EXPECT_FALSE(AppModel::hasDeletedLayers(nullptr));

  LayerEdits edits;
  edits[red] = LayerEdit{std::nullopt, std::nullopt, true, true};  // hidden and deleted
  model.setLayerEdits(edits, item, "Test", std::nullopt);
  // Red is hidden but also deleted; it is not counted as hidden here, while it is counted as
  // deleted.
  EXPECT_FALSE(AppModel::hasHiddenLayers(item.get()));
  EXPECT_TRUE(AppModel::hasDeletedLayers(item.get()));

  edits.clear();
  // A key that no layer of the result has is not counted.
  edits["#00ff00"] = LayerEdit{std::nullopt, std::nullopt, true, false};  // no such layer
  model.setLayerEdits(edits, item, "Test", std::nullopt);
  EXPECT_FALSE(AppModel::hasHiddenLayers(item.get()));

  // An item with no result has no layers, so neither query counts its edits.
  const auto untraced = makeItem("Untraced");
  model.setLayerEdits(LayerEdits{{red, LayerEdit{{}, {}, true, true}}}, untraced, "Test",
                      std::nullopt);
  EXPECT_FALSE(AppModel::hasHiddenLayers(untraced.get()));
  EXPECT_FALSE(AppModel::hasDeletedLayers(untraced.get()));
}

TEST_F(LayerEditingTest, WithoutAnUndoManagerTheEditsStillApply) {
  // With no undo manager the edits are applied directly, and both land on the same entry.
  model.setUndoManager(nullptr);
  recolor(red, RGB{1, 0, 0});
  model.updateLayer(red, item, "Delete Layer", [](LayerEdit& e) { e.isDeleted = true; });
  EXPECT_EQ(edit(red), (LayerEdit{std::nullopt, RGB{1, 0, 0}, false, true}));
}

}  // namespace
}  // namespace sketchloom
