// The inspector's layers: one row per shown layer, top first, each edit one
// named undo step, quick colour picks of one layer joined, names committed
// when typing ends, and never to an image that has been removed.

#include <QAction>
#include <QColorDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "InspectorFixture.h"
#include "views/ColorWell.h"
#include "views/LayerRow.h"
#include "views/LayersSection.h"

namespace sketchloom {
namespace {

using testing::FakeTraceEngine;
using testing::InspectorFixture;
using testing::processEventsUntil;

// The layer ids double as hex colours: each row's object name ends in its id, and a row with no
// name uses the id as its name field's placeholder.
const std::string red = "#ff0000";
const std::string blue = "#0000ff";

// Each test starts with one traced item, "Acorn", opened and selected, so its layer rows are
// already in the inspector.
class LayersSectionTest : public InspectorFixture {
 protected:
  LayersSectionTest() {
    open({item});
    select({item});
  }

  LayersSection* section() { return view.layersSection(); }
  // A row lookup gives null while the view has no layers section, so tests can ask for a row
  // without checking for the section first.
  LayerRow* row(const std::string& id) { return section() ? section()->row(id) : nullptr; }
  // A layer with no stored edit reads as a default LayerEdit, so absent edits compare as no name
  // and no colour.
  LayerEdit edit(const AppModel::ItemPointer& of, const std::string& id) {
    const auto found = of->layerEdits().find(id);
    return found == of->layerEdits().end() ? LayerEdit{} : found->second;
  }
  // Reads each row's layer id back from its object name, in the order the section lists the rows.
  std::vector<std::string> shownRows() {
    std::vector<std::string> ids;
    // The object name is the item's uuid in upper case, whose five groups are joined by dashes,
    // then "-" and the layer id; section('-', 5) keeps field five to the end, so "…-#ff0000" gives
    // "#ff0000".
    for (LayerRow* r : section()->rows())
      ids.push_back(r->objectName().section('-', 5).toStdString());
    return ids;
  }
  // Selecting everything first makes the typed text replace the shown name; without Return the
  // text stays an uncommitted draft in the field.
  void type(const std::string& id, const QString& name, bool pressReturn) {
    QLineEdit* field = row(id)->nameField();
    field->selectAll();
    QTest::keyClicks(field, name);
    if (pressReturn) QTest::keyClick(field, Qt::Key_Return);
  }

  AppModel::ItemPointer item = tracedItem("Acorn");
};

// An item with no result, and one whose result has an empty layer list, both leave the section
// built but hidden.
TEST_F(LayersSectionTest, NoResultOrNoLayersShowNoSection) {
  const auto untraced = makeItem("Untraced");
  const auto empty = makeItem("Empty");
  empty->setResult(TraceResult{4, 4, {}});
  open({untraced, empty});
  for (const auto& shown : {untraced, empty}) {
    select({shown});
    ASSERT_NE(section(), nullptr);
    EXPECT_FALSE(section()->isVisibleTo(&view));
  }
  // The first result brings the rows.
  untraced->setResult(FakeTraceEngine::resultFor(untraced->bitmap(), TraceOptions{}));
  select({untraced});
  EXPECT_TRUE(section()->isVisibleTo(&view));
}

TEST_F(LayersSectionTest, RowsListTheTopLayerFirst) {
  ASSERT_TRUE(section()->isVisibleTo(&view));
  // Blue is listed before red because the rows put the top layer first.
  EXPECT_EQ(shownRows(), (std::vector<std::string>{blue, red}));
  EXPECT_EQ(row(red)->objectName(),
            item->id().toString(QUuid::WithoutBraces).toUpper() + "-#ff0000");
  EXPECT_EQ(row(red)->nameField()->placeholderText(), "#ff0000");
  EXPECT_EQ(row(red)->colorWell()->color(), QColor(255, 0, 0));
  EXPECT_FALSE(section()->restoreButton()->isVisibleTo(&view));
  EXPECT_FALSE(section()->footer()->isVisibleTo(&view));
}

TEST_F(LayersSectionTest, DeletingAndRestoring) {
  click(row(red)->deleteButton());
  EXPECT_TRUE(edit(item, red).isDeleted);
  EXPECT_EQ(undo().undoText(), "Delete Layer");
  // Removing the row waits on queued events, hence polling until only one row is left.
  processEventsUntil([&] { return section()->rows().size() == 1; });
  EXPECT_EQ(shownRows(), std::vector<std::string>{blue});
  EXPECT_EQ(section()->restoreButton()->text(), "Restore 1 Deleted Layer");
  EXPECT_TRUE(section()->restoreButton()->isVisibleTo(&view));

  click(row(blue)->deleteButton());
  EXPECT_TRUE(section()->rows().empty());
  EXPECT_EQ(section()->restoreButton()->text(), "Restore 2 Deleted Layers");
  // The count after two deletions lets the test check that restoring both adds exactly one step.
  const int steps = undo().stack().count();

  click(section()->restoreButton());
  EXPECT_EQ(shownRows(), (std::vector<std::string>{blue, red}));
  EXPECT_EQ(undo().undoText(), "Restore Deleted Layers");
  EXPECT_EQ(undo().stack().count(), steps + 1);
  EXPECT_FALSE(section()->restoreButton()->isVisibleTo(&view));
}

TEST_F(LayersSectionTest, HidingAndShowing) {
  QToolButton* visibility = row(red)->visibilityButton();
  EXPECT_EQ(visibility->accessibleName(), "Hide layer");
  EXPECT_EQ(visibility->toolTip(), "Hide this layer from the preview and export");
  click(visibility);
  EXPECT_TRUE(edit(item, red).isHidden);
  EXPECT_EQ(undo().undoText(), "Hide Layer");
  EXPECT_EQ(visibility->accessibleName(), "Show layer");
  EXPECT_EQ(visibility->toolTip(), "Show this layer");
  auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(row(red)->graphicsEffect());
  ASSERT_NE(dimmed, nullptr);
  // A hidden layer's row is dimmed to half opacity; showing the layer removes the effect entirely.
  EXPECT_EQ(dimmed->opacity(), 0.5);

  click(visibility);
  EXPECT_FALSE(edit(item, red).isHidden);
  EXPECT_EQ(undo().undoText(), "Show Layer");
  EXPECT_EQ(row(red)->graphicsEffect(), nullptr);
}

TEST_F(LayersSectionTest, NamesAreTrimmedAndCommittedOnReturn) {
  type(red, "  Sky  ", true);
  EXPECT_EQ(edit(item, red).name, "Sky");
  EXPECT_EQ(undo().undoText(), "Rename Layer");
  const int steps = undo().stack().count();
  // Pressing Return again on an unchanged name must not push another step.
  QTest::keyClick(row(red)->nameField(), Qt::Key_Return);
  EXPECT_EQ(undo().stack().count(), steps);

  // A name of only spaces trims to nothing and clears the stored name, as one more step.
  type(red, "   ", true);
  EXPECT_EQ(edit(item, red).name, std::nullopt);
  EXPECT_EQ(undo().stack().count(), steps + 1);
  row(red)->nameField()->clear();  // the draft keeps the spaces until the stored name changes
  EXPECT_EQ(row(red)->nameField()->placeholderText(), "#ff0000");

  // Undo brings the name back into the field.
  undo().undo();
  EXPECT_EQ(row(red)->nameField()->text(), "Sky");
}

TEST_F(LayersSectionTest, ADraftGoesToTheImageItWasTypedFor) {
  // Both items have the same layer ids, so only the item the draft belongs to can tell them apart.
  const auto other = tracedItem("Birch");  // the same layer ids
  open({other});
  type(red, "Sky", false);
  // Changing the selection ends the typing, and the draft is committed to "Acorn", not to the
  // newly selected item.
  select({other});
  EXPECT_EQ(edit(item, red).name, "Sky");
  EXPECT_EQ(undo().undoText(), "Rename Layer");
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(edit(other, red).name, std::nullopt);
  // Once committed, the row holds no draft any more.
  EXPECT_EQ(row(red)->draftName(), "");
}

TEST_F(LayersSectionTest, ADraftForARemovedImageIsDropped) {
  type(red, "Sky", false);
  QPointer<LayerRow> typedInto = row(red);
  // The item is removed while "Sky" is still an uncommitted draft in its row.
  model.removeItems({item->id()});
  // The rows of the removed image go with their section.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(processEventsUntil([&] { return typedInto.isNull(); }));
  // Only the removal is on the stack: the draft was dropped, and undoing the removal brings the
  // image back without the name.
  EXPECT_EQ(undo().undoText(), "Remove Image");
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(edit(item, red).name, std::nullopt);
  undo().undo();
  EXPECT_EQ(model.items().size(), 1u);
  EXPECT_EQ(edit(item, red).name, std::nullopt);
}

TEST_F(LayersSectionTest, QuickColorPicksOfOneLayerAreOneStep) {
  ColorWell* well = row(red)->colorWell();
  click(well);
  QColorDialog* dialog = well->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  // Four picks 300 ms apart: the last is 4 × 50 = 200 green, and all four join into a single undo
  // step.
  for (int i = 1; i <= 4; ++i) {
    dialog->setCurrentColor(QColor(0, i * 50, 0));
    advance(300);
  }
  EXPECT_EQ(edit(item, red).color, (RGB{0, 200, 0}));
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(undo().undoText(), "Change Layer Color");
  // After 700 ms idle, the next pick on the same layer opens a second step.
  advance(700);
  dialog->setCurrentColor(QColor(0, 0, 10));
  EXPECT_EQ(undo().stack().count(), 2);

  // Another layer's colour starts a step of its own.
  click(row(blue)->colorWell());
  row(blue)->colorWell()->dialog()->setCurrentColor(QColor(9, 9, 9));
  advance(100);
  dialog->setCurrentColor(QColor(0, 0, 20));
  EXPECT_EQ(undo().stack().count(), 4);
}

TEST_F(LayersSectionTest, ColoursWaitForTheOriginalColorsFill) {
  // Red gets a colour edit first so that there is something to reset once the wells are disabled.
  model.updateLayer(red, item, "Change Layer Color", [](LayerEdit& e) { e.color = RGB{0, 0, 0}; });
  ConversionSettings settings;
  settings.output.fill = FillOption::currentColor;
  model.setCurrentSettings(settings);
  EXPECT_FALSE(section()->colorsEditable());
  EXPECT_FALSE(row(red)->colorWell()->isEnabled());
  // A disabled well still shows the layer's colour, here blue's original one.
  EXPECT_EQ(row(blue)->colorWell()->color(), QColor(0, 0, 255));
  EXPECT_TRUE(section()->footer()->isVisibleTo(&view));
  EXPECT_EQ(section()->footer()->text(), "Layer colors apply when Fill is set to Original colors.");

  // Resetting a colour still works, and only where there is one.
  EXPECT_FALSE(row(blue)->resetColorAction()->isEnabled());
  ASSERT_TRUE(row(red)->resetColorAction()->isEnabled());
  row(red)->resetColorAction()->trigger();
  EXPECT_EQ(edit(item, red).color, std::nullopt);
  EXPECT_EQ(undo().undoText(), "Reset Layer Color");
  EXPECT_EQ(row(red)->colorWell()->color(), QColor(255, 0, 0));

  // The image's own fill counts, not the global one.
  item->setCustomSettings(ConversionSettings{});
  EXPECT_TRUE(row(red)->colorWell()->isEnabled());
  EXPECT_FALSE(section()->footer()->isVisibleTo(&view));
}

TEST_F(LayersSectionTest, ResetNameWhereThereIsOne) {
  EXPECT_FALSE(row(red)->resetNameAction()->isEnabled());
  type(red, "Sky", true);
  ASSERT_TRUE(row(red)->resetNameAction()->isEnabled());
  row(red)->resetNameAction()->trigger();
  EXPECT_EQ(edit(item, red).name, std::nullopt);
  EXPECT_EQ(undo().undoText(), "Rename Layer");
  // Resetting the name also empties the field, leaving the placeholder to show.
  EXPECT_EQ(row(red)->nameField()->text(), "");
}

TEST_F(LayersSectionTest, TheRowsMenuIsReachedFromAnyPointOfTheRow) {
  // Both a name and a colour edit are set so that both row actions are enabled in every menu.
  type(red, "Sky", true);
  model.updateLayer(red, item, "Change Layer Color", [](LayerEdit& e) { e.color = RGB{0, 0, 0}; });
  LayerRow* r = row(red);
  ASSERT_NE(r, nullptr);
  QCoreApplication::processEvents();

  // A right-click at the middle of `target`, as the window delivers it.
  const auto rightClick = [&](QWidget* target) {
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return r->contextMenu();
  };
  // Every menu on the row ends with these two actions, in this order, whichever part of the row
  // was clicked.
  const QStringList rowActions{"Reset Color", "Reset Name"};
  struct Case {
    const char* where;
    QWidget* target;
  } cases[] = {
      {"name field", r->nameField()},  {"visibility button", r->visibilityButton()},
      {"colour well", r->colorWell()}, {"delete button", r->deleteButton()},
      {"between the controls", r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QMenu* menu = rightClick(c.target);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ((QStringList{actions[actions.size() - 2]->text(), actions.last()->text()}),
              rowActions);
    for (QAction* action : actions.mid(actions.size() - 2)) EXPECT_TRUE(action->isEnabled());
    // Only the name field adds commands of its own; every other target shows just the two row
    // actions.
    if (c.target == r->nameField()) {
      // The field's own commands come first, then a divider.
      ASSERT_GT(actions.size(), 3);
      EXPECT_TRUE(actions[actions.size() - 3]->isSeparator());
      EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                              [](QAction* a) { return a->text().remove('&').startsWith("Copy"); }));
    } else {
      EXPECT_EQ(actions.size(), 2);
    }
    // Each menu is closed and events are run before the next case, so every right-click opens its
    // own menu.
    menu->close();
    QCoreApplication::processEvents();
  }

  // From the name field, both act on the layer.
  rightClick(r->nameField())->actions().last()->trigger();
  EXPECT_EQ(edit(item, red).name, std::nullopt);
  EXPECT_EQ(undo().undoText(), "Rename Layer");

  // A disabled well still leads to Reset Color.
  ConversionSettings settings;
  settings.output.fill = FillOption::currentColor;
  model.setCurrentSettings(settings);
  ASSERT_FALSE(row(red)->colorWell()->isEnabled());
  // The row is looked up again after the settings change, so the menu comes from the row shown
  // now.
  r = row(red);
  QMenu* menu = rightClick(r->colorWell());
  ASSERT_NE(menu, nullptr);
  // The second-to-last action is Reset Color, and it works even though the well itself is
  // disabled.
  menu->actions()[menu->actions().size() - 2]->trigger();
  EXPECT_EQ(edit(item, red).color, std::nullopt);
  EXPECT_EQ(undo().undoText(), "Reset Layer Color");
}

}  // namespace
}  // namespace sketchloom
