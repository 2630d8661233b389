// Global, own and current settings: which one a change reaches, what is
// written to the settings file, and the undo steps of each change.

#include "ModelFixture.h"

namespace sketchloom {
namespace {

using testing::ModelFixture;

// Fixture on ModelFixture, whose model, settings store, ini file and undo stack these tests use;
// the helpers below read back what actually reached the file.
class SettingsTest : public ModelFixture {
 protected:
  // The text of the settings file, once the model's store has written it.
  QByteArray fileText() {
    // Flushes pending changes before reading the bytes, so a check that a key is absent cannot
    // pass only because nothing was written yet.
    settings->sync();
    return ini.contents();
  }

  // The settings a fresh process reads from the file.
  ConversionSettings stored() {
    // A second store opened on the synced file and a separate AppModel reading it give the options
    // as a new process would load them, not the values still held in memory.
    settings->sync();
    const auto fresh = ini.open();
    AppModel reader(*fresh);
    return ConversionSettings{reader.traceOptions(), reader.outputOptions()};
  }

  // Both helpers take the settings by value and return the changed copy, so cases chain:
  // withDecimals(withThresholdOf(ConversionSettings{}, 0.3), 3) gives the defaults with threshold
  // 0.3 and 3 decimals.
  static ConversionSettings withDecimals(ConversionSettings settings, int decimals) {
    settings.output.decimals = decimals;
    return settings;
  }
  static ConversionSettings withThresholdOf(ConversionSettings settings, double threshold) {
    settings.trace.threshold = threshold;
    return settings;
  }
};

TEST_F(SettingsTest, TheCurrentSettingsFollowTheSelection) {
  const auto plain = makeItem("Plain");
  const auto own = makeItem("Own");
  const auto otherOwn = makeItem("OtherOwn");
  open({plain, own, otherOwn});
  const ConversionSettings global{withThreshold(0.3), {}};
  model.setCurrentSettings(global);
  own->setCustomSettings(ConversionSettings{withThreshold(0.7), {}});
  otherOwn->setCustomSettings(ConversionSettings{withThreshold(0.8), {}});

  // One row per selection: the image expected to receive edits (null when the global settings do)
  // and the threshold the current settings must then show.
  struct Case {
    AppModel::ItemList selected;
    TraceItem* customized;
    double threshold;
  };
  // The global threshold is 0.3, the two images with their own settings have 0.7 and 0.8, so each
  // row shows which source was picked.
  const std::vector<Case> table{
      {{}, nullptr, 0.3},
      {{plain}, nullptr, 0.3},
      {{own}, own.get(), 0.7},
      {{otherOwn}, otherOwn.get(), 0.8},
      // Several selected: the global settings, even when each has its own.
      {{own, otherOwn}, nullptr, 0.3},
  };
  for (const Case& c : table) {
    select(c.selected);
    EXPECT_EQ(model.customizedItem().get(), c.customized);
    EXPECT_EQ(model.currentSettings().trace.threshold, c.threshold);
  }

  // With several selected an edit reaches the global settings only.
  select({own, otherOwn});
  // The edit starts from the global settings shown for a multiple selection, so only the global
  // threshold moves to 0.4 and both own settings keep their values.
  model.setCurrentSettings(withThresholdOf(model.currentSettings(), 0.4));
  EXPECT_EQ(model.traceOptions().threshold, 0.4);
  EXPECT_EQ(own->customSettings()->trace.threshold, 0.7);
  EXPECT_EQ(otherOwn->customSettings()->trace.threshold, 0.8);
}

TEST_F(SettingsTest, AnUnchangedAssignmentWritesRegistersAndSchedulesNothing) {
  // Assigning the unchanged settings must touch nothing: no "Options" text in the file, no undo
  // step, no pending retrace and no open burst.
  model.setCurrentSettings(model.currentSettings());
  EXPECT_FALSE(fileText().contains("Options"));
  EXPECT_EQ(undo().stack().count(), 0);
  EXPECT_FALSE(model.isRetracePending());
  EXPECT_FALSE(model.settingsBurst());
}

TEST_F(SettingsTest, AGlobalChangeIsWrittenAndUndoneWhole) {
  const auto item = makeItem("Plain");
  open({item});
  select({item});  // one selected image without own settings: the global ones

  // Trace and output changed in one assignment: one step restoring both.
  ConversionSettings changed = withDecimals(withThresholdOf(ConversionSettings{}, 0.3), 3);
  model.setCurrentSettings(changed);
  // Reading the file right after the assignment shows the write happens at once and not only at
  // the end of a burst.
  EXPECT_EQ(stored(), changed);
  // 100 ms later the second change joins the same burst, so the stack still holds one step, and
  // undoing it goes back past both changes to the defaults.
  advance(100);
  model.setCurrentSettings(withThresholdOf(changed, 0.35));
  ASSERT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(undo().undoText(), "Change Settings");

  undo().undo();
  EXPECT_EQ(model.currentSettings(), ConversionSettings{});
  // The undo writes the restored settings to the file as well, not just to the model.
  EXPECT_EQ(stored(), ConversionSettings{});  // the re-applied settings persist
  EXPECT_EQ(undo().redoText(), "Change Settings");
  undo().redo();
  EXPECT_EQ(model.currentSettings(), withThresholdOf(changed, 0.35));
  EXPECT_EQ(undo().stack().count(), 1);
}

TEST_F(SettingsTest, OwnSettingsNeverReachTheSettingsFile) {
  const auto item = makeItem("Own");
  open({item});
  select({item});
  // Copying the current global settings as the image's own makes it the customized image, so the
  // edits below go to the image and not to the global settings.
  model.setCustomSettings(model.settings(std::nullopt), item, "Customize Image", false);
  ASSERT_EQ(model.customizedItem(), item);

  // Both trace and output parts change here, so the file must keep neither key name, checked
  // below.
  model.setCurrentSettings(withDecimals(withThresholdOf(ConversionSettings{}, 0.7), 0));
  advance(100);
  model.setCurrentSettings(withThresholdOf(model.currentSettings(), 0.75));
  EXPECT_EQ(item->customSettings()->trace.threshold, 0.75);
  EXPECT_EQ(model.traceOptions(), TraceOptions{});
  EXPECT_FALSE(fileText().contains("traceOptions"));
  EXPECT_FALSE(fileText().contains("outputOptions"));
  EXPECT_EQ(stored(), ConversionSettings{});

  // "Customize Image", then one "Change Settings" for the image's burst.
  ASSERT_EQ(undo().stack().count(), 2);
  // The two edits 100 ms apart form a single step on top of "Customize Image".
  EXPECT_EQ(undo().undoText(), "Change Settings");
  undo().undo();
  EXPECT_EQ(item->customSettings(), ConversionSettings{});
  EXPECT_EQ(undo().undoText(), "Customize Image");
  undo().undo();
  EXPECT_FALSE(item->customSettings());
  EXPECT_EQ(undo().redoText(), "Customize Image");
  undo().redo();
  EXPECT_EQ(item->customSettings(), ConversionSettings{});
}

// Customising must close any burst, otherwise the following edits could merge into the "Customize
// Image" step; here they form a separate "Change Settings" step.
TEST_F(SettingsTest, CustomisingEndsTheBurst) {
  const auto item = makeItem("Own");
  open({item});
  select({item});
  model.setCustomSettings(model.settings(std::nullopt), item, "Customize Image", false);
  EXPECT_FALSE(model.settingsBurst());
  advance(100);
  model.setCurrentSettings(withThresholdOf(model.currentSettings(), 0.3));
  advance(100);
  model.setCurrentSettings(withThresholdOf(model.currentSettings(), 0.4));
  EXPECT_EQ(undo().stack().count(), 2);
  EXPECT_EQ(undo().stack().text(0), "Customize Image");
  EXPECT_EQ(undo().stack().text(1), "Change Settings");
}

TEST_F(SettingsTest, UndoingARevertGivesTheOwnSettingsBack) {
  const auto item = makeItem("Own");
  open({item});
  const ConversionSettings own = withThresholdOf(ConversionSettings{}, 0.8);
  model.setCustomSettings(own, item, "Customize Image", false);
  // Passing no settings reverts the image to the global ones as an undoable step of its own.
  model.setCustomSettings(std::nullopt, item, "Revert to Global Settings", false);
  EXPECT_FALSE(item->customSettings());
  EXPECT_EQ(undo().undoText(), "Revert to Global Settings");

  undo().undo();
  EXPECT_EQ(item->customSettings(), own);
  EXPECT_EQ(undo().redoText(), "Revert to Global Settings");
  undo().redo();
  EXPECT_FALSE(item->customSettings());
  EXPECT_EQ(undo().stack().count(), 2);
}

TEST_F(SettingsTest, AnUndoStepKeepsAClosedImage) {
  auto item = makeItem("Own");
  open({item});
  model.setCustomSettings(withThresholdOf(ConversionSettings{}, 0.8), item, "Customize Image",
                          false);
  // The raw pointer outlives the fixture's shared pointer and the model's list; the undo below can
  // only act on it if the undo step keeps the image alive.
  TraceItem* raw = item.get();
  model.setItems({});
  item.reset();
  undo().undo();  // changes the image that is no longer shown
  EXPECT_FALSE(raw->customSettings());
}

TEST_F(SettingsTest, OnlyTraceChangesRetrace) {
  const auto item = makeItem("Own");
  open({item});
  // A change of the output part only leaves no retrace pending; adding a threshold change
  // schedules one.
  model.setCurrentSettings(withDecimals(ConversionSettings{}, 0));
  EXPECT_FALSE(model.isRetracePending());
  model.setCurrentSettings(withThresholdOf(withDecimals(ConversionSettings{}, 0), 0.3));
  EXPECT_TRUE(model.isRetracePending());
  // 200 ms outlasts the retrace wait, so each following check starts with nothing pending.
  advance(200);

  // Own settings: adding or removing them, or a change of their trace part.
  model.setCustomSettings(model.settings(std::nullopt), item, "Customize Image", false);
  EXPECT_TRUE(model.isRetracePending());
  advance(200);
  // A decimals-only change of the image's own settings schedules nothing, while the threshold
  // change next does.
  model.setCustomSettings(withDecimals(*item->customSettings(), 3), item, "Change Settings", true);
  EXPECT_FALSE(model.isRetracePending());
  model.setCustomSettings(withThresholdOf(*item->customSettings(), 0.6), item, "Change Settings",
                          true);
  EXPECT_TRUE(model.isRetracePending());
  advance(200);
  model.setCustomSettings(std::nullopt, item, "Revert to Global Settings", false);
  EXPECT_TRUE(model.isRetracePending());
}

TEST_F(SettingsTest, APresetsSettingsFallBackToTheGlobalOutput) {
  OutputOptions global;
  global.decimals = 0;
  model.setOutputOptions(global);
  model.setTraceOptions(withThreshold(0.3));

  EXPECT_EQ(model.settings(std::nullopt), (ConversionSettings{withThreshold(0.3), global}));
  // A built-in preset without output options takes the global output; a preset carrying its own
  // OutputOptions uses them instead, as the last check shows.
  const Preset& logo = builtinPresets()[1];
  EXPECT_EQ(model.settings(logo), (ConversionSettings{logo.trace, global}));
  OutputOptions own;
  own.responsive = true;
  const Preset withOutput{"A", "A", withThreshold(0.9), own};
  EXPECT_EQ(model.settings(withOutput), (ConversionSettings{withThreshold(0.9), own}));
}

}  // namespace
}  // namespace sketchloom
