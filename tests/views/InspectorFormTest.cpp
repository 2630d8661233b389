// The inspector form as a whole: whose settings it edits, customising and
// reverting one image, the preset picker and its actions, resetting, and the
// rule that showing settings never writes them.

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "InspectorFixture.h"
#include "SignalCounter.h"
#include "views/InspectorControls.h"
#include "views/LayersSection.h"

namespace sketchloom {
namespace {

using testing::InspectorFixture;
using testing::processEventsUntil;
using testing::SignalCounter;

class InspectorFormTest : public InspectorFixture {
 protected:
  // Text of the header line naming whose settings the controls edit.
  QString scopeTitle() { return find<QLabel>("scopeTitle")->text(); }
  // Returns an empty string while the count label is hidden, so cases can expect "" instead of
  // stale text left in a hidden label.
  QString countLine() {
    QLabel* count = find<QLabel>("scopeCount");
    return count->isVisibleTo(&view) ? count->text() : QString();
  }
  bool shown(const char* name) { return find<QWidget>(name)->isVisibleTo(&view); }
  QComboBox* picker() { return find<QComboBox>("presetPicker"); }
  // Hidden actions are skipped, so the list holds only the entries the menu shows at that moment,
  // such as a Delete entry that appears only when one applies.
  QStringList menuTitles() {
    QStringList titles;
    for (QAction* action : find<QToolButton>("presetActions")->menu()->actions())
      if (action->isVisible()) titles << action->text();
    return titles;
  }
  // Gives nullptr when no visible action has exactly that title; callers dereference it only where
  // the test expects a match.
  QAction* menuAction(const QString& title) {
    for (QAction* action : find<QToolButton>("presetActions")->menu()->actions())
      if (action->isVisible() && action->text() == title) return action;
    return nullptr;
  }
  // Default settings with only threshold changed, so equality checks turn on that one field.
  static ConversionSettings withThresholdOf(double threshold) {
    ConversionSettings settings;
    settings.trace.threshold = threshold;
    return settings;
  }
};

// The count line counts open images with their own settings that the edited settings leave alone.
// Customize shows only for one selected plain image, and revert only for one selected image with
// its own settings. Several images selected edit the global settings.
TEST_F(InspectorFormTest, TheHeaderSaysWhoseSettingsAreEdited) {
  const auto a = makeItem("Acorn");
  const auto b = makeItem("Birch");
  const auto c = makeItem("Cedar");
  struct Case {
    const char* what;
    AppModel::ItemList open, own, selected;
    QString title, count;
    bool customize, revert;
  };
  const QString global = "Settings for all images";
  const QString custom = "Custom settings for this image";
  const std::vector<Case> cases{
      {"no image", {}, {}, {}, global, "", false, false},
      {"nothing selected", {a, b}, {}, {}, global, "", false, false},
      {"one own, several selected",
       {a, b},
       {a},
       {a, b},
       global,
       "1 image with custom settings not affected",
       false,
       false},
      {"two own",
       {a, b, c},
       {a, b},
       {},
       global,
       "2 images with custom settings not affected",
       false,
       false},
      {"one plain selected",
       {a, b},
       {b},
       {a},
       global,
       "1 image with custom settings not affected",
       true,
       false},
      {"one own selected", {a, b}, {a}, {a}, custom, "", false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Clears the selection, replaces the open items and resets all three images' own settings, so
    // no case inherits another's state.
    model.setSelection({});
    model.setItems(test.open);
    for (const auto& item : {a, b, c}) item->setCustomSettings(std::nullopt);
    for (const auto& item : test.own) item->setCustomSettings(ConversionSettings{});
    // Selection comes last, so the header is checked for the final state of each case.
    select(test.selected);
    EXPECT_EQ(scopeTitle(), test.title);
    EXPECT_EQ(countLine(), test.count);
    EXPECT_EQ(shown("customizeButton"), test.customize);
    EXPECT_EQ(shown("revertButton"), test.revert);
  }
}

TEST_F(InspectorFormTest, TheHeaderButtonSitsBesideTheTitleWhileThereIsRoom) {
  const auto plain = makeItem("Acorn");
  const auto own = makeItem("Birch");
  const auto other = makeItem("Cedar");
  // Two images with their own settings make the count line appear while the plain one is selected,
  // and not while Birch is.
  open({plain, own, other});
  own->setCustomSettings(ConversionSettings{});
  other->setCustomSettings(ConversionSettings{});
  QWidget* header = find<QWidget>("scopeHeader");
  QLabel* title = find<QLabel>("scopeTitle");
  QLabel* count = find<QLabel>("scopeCount");
  struct Case {
    const char* what;
    AppModel::ItemPointer selected;
    const char* button;
    bool counted;  // the count line is shown
  };
  const Case cases[] = {
      {"customize, with the count line", plain, "customizeButton", true},
      {"revert", own, "revertButton", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select({c.selected});
    QPushButton* button = find<QPushButton>(c.button);
    ASSERT_TRUE(button->isVisibleTo(&view));
    EXPECT_EQ(count->isVisibleTo(&view), c.counted);
    // Every part whole and inside the header; the count line closes it.
    auto expectWhole = [&] {
      EXPECT_TRUE(header->rect().contains(title->geometry()));
      EXPECT_GE(title->height(), title->heightForWidth(title->width()));
      EXPECT_TRUE(header->rect().contains(button->geometry()));
      EXPECT_EQ(button->size(), button->sizeHint());
      if (!c.counted) return;
      EXPECT_TRUE(header->rect().contains(count->geometry()));
      EXPECT_GE(count->height(), count->heightForWidth(count->width()));
      EXPECT_GT(count->y(), std::max(title->geometry().bottom(), button->geometry().bottom()));
    };

    // A pane with room for the title on one line beside its button.
    ASSERT_TRUE(processEventsUntil([&] {
      const int missing = header->sizeHint().width() - header->width();
      if (missing <= 0) return true;
      view.resize(view.width() + missing, view.height());
      return false;
    }));
    // The button overlaps the title's height and lies to its right, which is "beside".
    EXPECT_LT(button->y(), title->geometry().bottom());
    EXPECT_GT(button->geometry().bottom(), title->y());
    EXPECT_GT(button->x(), title->geometry().right());
    expectWhole();
    const int wide = header->width();

    // Too narrow for that: the button goes below the title, still on the
    // trailing side.
    const int narrow = header->minimumSizeHint().width();
    header->resize(narrow, header->heightForWidth(narrow));
    EXPECT_GT(button->y(), title->geometry().bottom());
    EXPECT_EQ(button->geometry().right(), header->rect().right());
    expectWhole();

    // In between, the title beside the button wraps into two lines at most:
    // rather than a column of a word or two a line, the button goes below.
    const auto linesOfTitle = [&] {
      return qRound(double(title->height()) / title->fontMetrics().lineSpacing());
    };
    // Sweeps every second width from narrowest to widest. Whenever the button still sits beside
    // the title, the title may take at most two lines.
    for (int width = narrow; width <= wide; width += 2) {
      header->resize(width, header->heightForWidth(width));
      if (button->y() < title->geometry().bottom())
        EXPECT_LE(linesOfTitle(), 2) << "beside the button at a width of " << width;
      expectWhole();
    }

    // Restores the fixture's size so the next case starts from the same layout.
    view.resize(320, 1200);
    QCoreApplication::processEvents();
  }
}

// Customize, one edit and revert make three undo steps: "Customize Image", the threshold change
// and "Revert to Global Settings".
TEST_F(InspectorFormTest, CustomizingAndRevertingAreStepsOfTheirOwn) {
  const auto item = makeItem("Acorn");
  open({item});
  // Sets the global threshold to 0.3, the settings that customizing copies into the image.
  model.setCurrentSettings(withThresholdOf(0.3));
  select({item});
  advance(1000);
  const int before = undo().stack().count();
  EXPECT_EQ(find<QPushButton>("customizeButton")->toolTip(),
            "Give Acorn its own settings, starting from these.");

  QTest::mouseClick(find<QPushButton>("customizeButton"), Qt::LeftButton);
  ASSERT_TRUE(item->customSettings());
  EXPECT_EQ(*item->customSettings(), withThresholdOf(0.3));
  EXPECT_EQ(undo().undoText(), "Customize Image");
  EXPECT_EQ(scopeTitle(), "Custom settings for this image");
  EXPECT_EQ(find<QWidget>("scopeHeader")->toolTip(), "Only Acorn uses these settings.");

  // Edits now reach the image alone.
  find<SliderRow>("threshold")->slider()->setValue(70);
  EXPECT_EQ(item->customSettings()->trace.threshold, 0.7);
  EXPECT_EQ(model.traceOptions().threshold, 0.3);

  // Reverting drops the image's own settings, and the slider reads the global 30% again.
  QTest::mouseClick(find<QPushButton>("revertButton"), Qt::LeftButton);
  EXPECT_FALSE(item->customSettings());
  EXPECT_EQ(undo().undoText(), "Revert to Global Settings");
  EXPECT_EQ(undo().stack().count(), before + 3);
  EXPECT_EQ(scopeTitle(), "Settings for all images");
  EXPECT_EQ(find<SliderRow>("threshold")->valueLabel()->text(), "30%");
}

// Switches through seven selections, including single images, a pair, none and repeats, and
// reassigns the same item list each time. No signal, undo step or byte of the INI file may change.
TEST_F(InspectorFormTest, ShowingAnotherImageWritesNothing) {
  const auto plain = tracedItem("Plain");
  const auto own = tracedItem("Own");
  const auto other = tracedItem("Other");
  open({plain, own, other});
  own->setCustomSettings(withThresholdOf(0.8));
  ConversionSettings pixelExact;
  pixelExact.trace.pixelExact = true;
  pixelExact.output.fill = FillOption::custom;
  pixelExact.output.frame.size = 24;
  other->setCustomSettings(pixelExact);
  // Flushes the settings to the INI file, so the bytes compared at the end are what was stored
  // before any switching.
  settings->sync();
  const QByteArray stored = ini.contents();

  SignalCounter traceWrites(&model, &AppModel::traceOptionsChanged);
  SignalCounter outputWrites(&model, &AppModel::outputOptionsChanged);
  SignalCounter ownWrites(own.get(), &TraceItem::customSettingsChanged);
  SignalCounter otherWrites(other.get(), &TraceItem::customSettingsChanged);
  // Layer edits on the plain image count as writes too.
  SignalCounter editWrites(plain.get(), &TraceItem::layerEditsChanged);
  for (const auto& selection :
       std::vector<AppModel::ItemList>{{own}, {other}, {plain}, {own, other}, {}, {other}, {own}}) {
    select(selection);
    model.setItems(model.items());
  }
  EXPECT_EQ(undo().stack().count(), 0);
  EXPECT_EQ(traceWrites.count() + outputWrites.count(), 0);
  EXPECT_EQ(ownWrites.count() + otherWrites.count() + editWrites.count(), 0);
  settings->sync();
  EXPECT_EQ(ini.contents(), stored);
  // ...while the controls follow: the last image shown is Own.
  EXPECT_EQ(find<SliderRow>("threshold")->valueLabel()->text(), "80%");
}

// While the defaults match the built-in Icon, only the three built-in rows show. Changed settings
// add a separator and a "Custom" row.
TEST_F(InspectorFormTest, PresetRowsFollowTheMatch) {
  EXPECT_EQ(rowTitles(picker()), (QStringList{"Icon", "Logo", "Pixel Art"}));
  EXPECT_EQ(view.selectedPresetID(), "builtin.icon");
  EXPECT_EQ(picker()->currentText(), "Icon");
  EXPECT_EQ(menuTitles(), QStringList{"Save Current Settings as Preset…"});

  model.setCurrentSettings(withThresholdOf(0.3));
  EXPECT_EQ(rowTitles(picker()), (QStringList{"Icon", "Logo", "Pixel Art", "---", "Custom"}));
  EXPECT_EQ(picker()->currentText(), "Custom");
  // Choosing "Custom" changes nothing.
  const int steps = undo().stack().count();
  // "Custom" only names settings matching no preset, so choosing it applies nothing.
  choose(picker(), "Custom");
  EXPECT_EQ(undo().stack().count(), steps);
  EXPECT_EQ(model.currentSettings(), withThresholdOf(0.3));

  // A user preset holding the built-in Logo's settings is preferred to it.
  const Preset& logo = builtinPresets()[1];
  // Mine holds Logo's exact trace options, and Theirs differs only in threshold. User rows come
  // after a separator, with "Custom" last behind another.
  model.setUserPresets({Preset{"A1", "Mine", logo.trace, std::nullopt},
                        Preset{"B2", "Theirs", withThresholdOf(0.2).trace, std::nullopt}});
  EXPECT_EQ(rowTitles(picker()),
            (QStringList{"Icon", "Logo", "Pixel Art", "---", "Mine", "Theirs", "---", "Custom"}));
  // Applying Logo is one undo step named after it. The picker then shows Mine, the user preset the
  // same settings match.
  choose(picker(), "Logo");
  EXPECT_EQ(model.traceOptions(), logo.trace);
  EXPECT_EQ(undo().undoText(), "Apply “Logo”");
  EXPECT_EQ(picker()->currentText(), "Mine");
  // Logo once more changes nothing; the picker still shows what matches,
  // as the Trace menu's check does.
  const int applied = undo().stack().count();
  // Choosing Logo again, with the settings already equal to it, adds no step, and the Delete entry
  // for Mine stays.
  choose(picker(), "Logo");
  EXPECT_EQ(undo().stack().count(), applied);
  EXPECT_EQ(picker()->currentText(), "Mine");
  EXPECT_EQ(view.selectedPresetID(), "A1");
  EXPECT_EQ(menuTitles(), (QStringList{"Save Current Settings as Preset…", "Delete “Mine”"}));

  // Deleting the matching preset leaves the built-in one matching.
  menuAction("Delete “Mine”")->trigger();
  ASSERT_EQ(model.userPresets().size(), 1u);
  EXPECT_EQ(model.userPresets()[0].name, "Theirs");
  EXPECT_EQ(picker()->currentText(), "Logo");
  EXPECT_EQ(menuTitles(), QStringList{"Save Current Settings as Preset…"});
}

TEST_F(InspectorFormTest, PresetNamesAreShownAsTheyAreAndShortened) {
  // An "&" is shown, not taken for a mnemonic.
  model.setUserPresets({Preset{"A1", "Pixel & Art", withThresholdOf(0.3).trace, std::nullopt}});
  model.setCurrentSettings(withThresholdOf(0.3));
  QAction* remove = menuAction("Delete “Pixel && Art”");
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->iconText(), "Delete “Pixel & Art”");
  EXPECT_TRUE(QKeySequence::mnemonic(remove->text()).isEmpty());
  EXPECT_EQ(picker()->currentText(), "Pixel & Art");
  auto* menu = find<QToolButton>("presetActions")->menu();
  // Widths with a short name, kept for comparison once a very long name is set.
  const int usualMenuWidth = menu->sizeHint().width();
  const int usualPickerWidth = picker()->minimumSizeHint().width();

  // A name of 2000 characters: shortened in the middle in the menu and the
  // picker, which keep to the pane; the stored name stays whole.
  const QString longName = "Start " + QString(2000, QLatin1Char('w')) + " end";
  // Replacing the user presets keeps ID A1, and the settings still match, so A1's row stays
  // current.
  model.setUserPresets({Preset{"A1", longName, withThresholdOf(0.3).trace, std::nullopt}});
  const QStringList titles = menuTitles();
  ASSERT_EQ(titles.size(), 2);
  EXPECT_TRUE(titles[1].startsWith("Delete “Start www")) << titles[1].toStdString();
  EXPECT_TRUE(titles[1].endsWith("www end”"));
  EXPECT_TRUE(titles[1].contains("…"));
  EXPECT_LT(titles[1].size(), 200);
  // The menu may grow with the shortened name but stays under twice its usual width.
  EXPECT_LT(menu->sizeHint().width(), 2 * usualMenuWidth);

  const int row = picker()->currentIndex();
  // The row's data holds the preset ID, and its tooltip holds the whole name.
  EXPECT_EQ(picker()->itemData(row).toString(), "A1");
  EXPECT_TRUE(picker()->itemText(row).startsWith("Start www"));
  EXPECT_TRUE(picker()->itemText(row).contains("…"));
  EXPECT_EQ(picker()->itemData(row, Qt::ToolTipRole).toString(), longName);
  // The long name must not raise the picker's minimum width, so the form can keep to the pane.
  EXPECT_EQ(picker()->minimumSizeHint().width(), usualPickerWidth);
  // At 280 px wide, the form still fits and the picker's right edge stays inside it.
  view.resize(280, view.height());
  QCoreApplication::processEvents();
  QWidget* form = find<QWidget>("inspectorForm");
  EXPECT_LE(form->minimumSizeHint().width(), view.width());
  EXPECT_LE(picker()->geometry().right(), form->width());
  // The box itself shows the choice shortened to its width.
  auto* box = dynamic_cast<FocusWheelComboBox*>(picker());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->shownText().startsWith("Start"));
  EXPECT_TRUE(box->shownText().endsWith("end"));
  EXPECT_LE(box->fontMetrics().horizontalAdvance(box->shownText()), box->width());
  EXPECT_EQ(model.userPresets().front().name, longName);
}

TEST_F(InspectorFormTest, SavingAPresetOpensThePrompt) {
  model.setUserPresets({Preset{"A1", "Mine", withThresholdOf(0.3).trace, std::nullopt}});
  model.setCurrentSettings(withThresholdOf(0.3));
  // Triggering Save while the settings match Mine opens the prompt with Mine's name suggested.
  // Opening the prompt adds no undo step.
  menuAction("Save Current Settings as Preset…")->trigger();
  EXPECT_TRUE(model.showingSavePreset());
  EXPECT_EQ(model.newPresetName(), "Mine");
  EXPECT_EQ(undo().stack().count(), 1);  // only the threshold change
}

// Any difference enables Reset, even one colour channel off by 1 in a field used only with the
// custom fill. Reset is one named step, and the picker returns to Icon.
TEST_F(InspectorFormTest, ResetIsEnabledByAnyDifference) {
  auto* reset = find<QPushButton>("resetButton");
  EXPECT_FALSE(reset->isEnabled());
  ConversionSettings tinted;
  tinted.output.customColor = RGB{0, 0, 1};
  model.setCurrentSettings(tinted);
  EXPECT_TRUE(reset->isEnabled());

  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(model.currentSettings(), ConversionSettings{});
  EXPECT_EQ(undo().undoText(), "Reset Settings");
  EXPECT_FALSE(reset->isEnabled());
  EXPECT_EQ(picker()->currentText(), "Icon");

  // The same for an image's own settings.
  const auto item = makeItem("Acorn");
  open({item});
  item->setCustomSettings(ConversionSettings{});
  select({item});
  EXPECT_FALSE(reset->isEnabled());
  find<SliderRow>("removeSpecks")->slider()->setValue(3);
  EXPECT_TRUE(reset->isEnabled());
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(*item->customSettings(), ConversionSettings{});
}

// The layers section exists only while exactly one image is selected, and it follows which one.
TEST_F(InspectorFormTest, TheLayersSectionBelongsToOneSelectedImage) {
  const auto a = tracedItem("Acorn");
  const auto b = tracedItem("Birch");
  open({a, b});
  EXPECT_EQ(view.layersSection(), nullptr);
  select({a});
  ASSERT_NE(view.layersSection(), nullptr);
  EXPECT_EQ(view.layersSection()->item(), a);
  select({a, b});
  EXPECT_EQ(view.layersSection(), nullptr);
  select({b});
  ASSERT_NE(view.layersSection(), nullptr);
  EXPECT_EQ(view.layersSection()->item(), b);
}

}  // namespace
}  // namespace sketchloom
