// The Image menu: moving through the images, own settings, the layer toggles
// and removing images.

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

using MenuImageTest = MenuFixture;

// Builds a layer with only its id and colour set; the Layers menu titles a row by this id unless a
// layer edit gives it a name.
TracedLayer layer(const std::string& id, RGB color) {
  TracedLayer result;
  result.id = id;
  result.color = color;
  return result;
}

// Going by the expectations here, an empty selection makes Previous pick the last image and Next
// the first, and a selection makes them step from its first and last selected images.
TEST_F(MenuImageTest, PreviousAndNextMoveFromTheEdgesOfTheSelection) {
  const auto a = makeItem(QStringLiteral("a")), b = makeItem(QStringLiteral("b")),
             c = makeItem(QStringLiteral("c")), d = makeItem(QStringLiteral("d"));
  open({a, b, c});
  trigger({"Image", "Previous Image"});
  EXPECT_EQ(model.selection(), QSet<QUuid>{c->id()});
  model.setSelection({});
  trigger({"Image", "Next Image"});
  EXPECT_EQ(model.selection(), QSet<QUuid>{a->id()});

  // Here d is added after c, since Next from the selection of b and c lands on d.
  open({d});
  select({b, c});
  trigger({"Image", "Previous Image"});
  EXPECT_EQ(model.selection(), QSet<QUuid>{a->id()});
  select({b, c});
  trigger({"Image", "Next Image"});
  EXPECT_EQ(model.selection(), QSet<QUuid>{d->id()});
  // The last image, d, is in the selection, so Next has nowhere to go and is disabled.
  select({a, d});
  EXPECT_FALSE(action({"Image", "Next Image"})->isEnabled());
}

// The item's own settings start as a copy of the global ones: the global threshold of 0.3 must
// reappear in them.
TEST_F(MenuImageTest, CustomizingCopiesTheGlobalSettingsAndRevertingDropsThem) {
  TraceOptions global;
  global.threshold = 0.3;
  model.setTraceOptions(global);
  const auto item = makeItem(QStringLiteral("acorn"));
  open({item});
  select({item});

  trigger({"Image", "Customize This Image"});
  // This is an ASSERT because the next line dereferences the custom settings.
  ASSERT_TRUE(item->customSettings());
  EXPECT_EQ(item->customSettings()->trace.threshold, 0.3);
  EXPECT_EQ(undo().undoText(), QStringLiteral("Customize Image"));
  // Once the image has its own settings, Customize no longer applies.
  EXPECT_FALSE(action({"Image", "Customize This Image"})->isEnabled());

  trigger({"Image", "Revert to Global Settings"});
  EXPECT_FALSE(item->customSettings());
  EXPECT_EQ(undo().undoText(), QStringLiteral("Revert to Global Settings"));
}

TEST_F(MenuImageTest, LayerTogglesListTheLayersTopFirstWithoutTheDeletedOnes) {
  const auto item = makeItem(QStringLiteral("acorn"));
  open({item});
  select({item});
  EXPECT_EQ(titles({"Image", "Layers"}),
            (QStringList{"Show All Layers", "Restore Deleted Layers", "Reset Layer Edits"}));

  // The menu lists these layers in reverse of this order. That is why blue comes first and white
  // last among the rows.
  item->setResult(TraceResult{4,
                              4,
                              {layer("#ffffff", {255, 255, 255}), layer("#ff0000", {255, 0, 0}),
                               layer("#00ff00", {0, 255, 0}), layer("#0000ff", {0, 0, 255})}});
  // The red layer is deleted and leaves the menu, the green one is hidden and shows unchecked, and
  // the blue one is renamed, so its row uses the name with the "&" kept as written.
  LayerEdit deleted, hidden, named;
  deleted.isDeleted = true;
  hidden.isHidden = true;
  named.name = "Sky & Sea";
  item->setLayerEdits({{"#ff0000", deleted}, {"#00ff00", hidden}, {"#0000ff", named}});

  EXPECT_EQ(titles({"Image", "Layers"}),
            (QStringList{"Sky & Sea", "#00ff00", "#ffffff", "-", "Show All Layers",
                         "Restore Deleted Layers", "Reset Layer Edits"}));
  EXPECT_TRUE(action({"Image", "Layers", "Sky & Sea"})->isChecked());
  EXPECT_FALSE(action({"Image", "Layers", "#00ff00"})->isChecked());
  EXPECT_TRUE(action({"Image", "Layers", "Show All Layers"})->isEnabled());
  EXPECT_TRUE(action({"Image", "Layers", "Restore Deleted Layers"})->isEnabled());

  // Triggering a checked row creates an edit for a layer that had none, marking it hidden, and
  // records one undo step.
  trigger({"Image", "Layers", "#ffffff"});
  EXPECT_TRUE(item->layerEdits().at("#ffffff").isHidden);
  EXPECT_EQ(undo().undoText(), QStringLiteral("Hide Layer"));
  EXPECT_FALSE(action({"Image", "Layers", "#ffffff"})->isChecked());

  trigger({"Image", "Layers", "#00ff00"});
  EXPECT_FALSE(item->layerEdits().at("#00ff00").isHidden);
  EXPECT_EQ(undo().undoText(), QStringLiteral("Show Layer"));

  // Removing the name brings back the colour as the title.
  LayerEdits edits = item->layerEdits();
  edits["#0000ff"].name.reset();
  item->setLayerEdits(edits);
  EXPECT_NE(find({"Image", "Layers", "#0000ff"}), nullptr);

  // Reset drops every edit at once; with none left, the command disables itself.
  trigger({"Image", "Layers", "Reset Layer Edits"});
  EXPECT_TRUE(item->layerEdits().empty());
  EXPECT_EQ(undo().undoText(), QStringLiteral("Reset Layer Edits"));
  EXPECT_FALSE(action({"Image", "Layers", "Reset Layer Edits"})->isEnabled());
}

TEST_F(MenuImageTest, RemovingAndClearing) {
  const auto a = makeItem(QStringLiteral("a")), b = makeItem(QStringLiteral("b")),
             c = makeItem(QStringLiteral("c"));
  open({a, b, c});
  select({a, b});
  trigger({"Image", "Remove Selected Images"});
  ASSERT_EQ(model.items().size(), 1u);
  EXPECT_EQ(undo().undoText(), QStringLiteral("Remove Images"));

  // The selection is emptied first to show that Clear All does not depend on it.
  model.setSelection({});
  trigger({"Image", "Clear All Images"});
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(undo().undoText(), QStringLiteral("Clear Images"));
  EXPECT_FALSE(action({"Image", "Clear All Images"})->isEnabled());
}

}  // namespace
}  // namespace sketchloom::testing
