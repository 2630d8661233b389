// Presets through the model: matching, applying and resetting as one undo
// step, saving under a name and deleting.

#include <QRegularExpression>

#include "ModelFixture.h"

namespace sketchloom {
namespace {

using testing::ModelFixture;

class PresetsTest : public ModelFixture {
 protected:
  const Preset& icon() { return builtinPresets()[0]; }
  const Preset& logo() { return builtinPresets()[1]; }

  // The presets a fresh process reads.
  std::vector<Preset> storedPresets() {
    // Flushes to the INI file, then reads it through a second AppModel on a fresh QSettings, as a
    // restarted process would.
    settings->sync();
    const auto fresh = ini.open();
    return AppModel(*fresh).userPresets();
  }
};

// Icon's trace options are the defaults, so fresh settings match it.
TEST_F(PresetsTest, DefaultSettingsMatchIcon) {
  ASSERT_TRUE(model.matchingPreset());
  EXPECT_EQ(model.matchingPreset()->id, "builtin.icon");
  model.setNewPresetName("Leftover");
  model.beginSavePreset();
  // beginSavePreset clears the leftover name because the matching preset is built-in.
  EXPECT_EQ(model.newPresetName(), "");  // a built-in name is not proposed
  EXPECT_TRUE(model.showingSavePreset());

  model.setTraceOptions(withThreshold(0.33));
  EXPECT_FALSE(model.matchingPreset());
}

TEST_F(PresetsTest, ASavedPresetMatchesAndIsProposed) {
  model.savePreset("Sharp");
  ASSERT_EQ(model.userPresets().size(), 1u);
  const Preset& sharp = model.userPresets()[0];
  // The id is an upper-case UUID string.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(sharp.id)
                  .hasMatch())
      << sharp.id.toStdString();
  EXPECT_EQ(sharp.trace, TraceOptions{});
  EXPECT_EQ(sharp.output, OutputOptions{});  // a saved preset always carries output options
  EXPECT_EQ(storedPresets(), model.userPresets());

  // The user's presets are searched before the built-in ones.
  EXPECT_EQ(model.matchingPreset()->id, sharp.id);
  // Proposes the matching user preset's name, so saving would overwrite it.
  model.beginSavePreset();
  EXPECT_EQ(model.newPresetName(), "Sharp");
  // Saving and deleting are not undoable.
  EXPECT_EQ(undo().stack().count(), 0);
}

TEST_F(PresetsTest, SavingAnExistingNameUpdatesItInPlace) {
  model.savePreset("Sharp");
  model.savePreset("Other");
  const QString id = model.userPresets()[0].id;
  model.setTraceOptions(withThreshold(0.7));
  OutputOptions output;
  output.decimals = 0;
  model.setOutputOptions(output);

  // Surrounding whitespace is trimmed and the name is matched regardless of case, so this
  // overwrites Sharp: same id, same stored name, same position, new options.
  model.savePreset(QString::fromUtf8("  sharp\n"));
  ASSERT_EQ(model.userPresets().size(), 2u);
  const Preset& sharp = model.userPresets()[0];
  EXPECT_EQ(sharp.id, id);
  EXPECT_EQ(sharp.name, "Sharp");
  EXPECT_EQ(sharp.trace, withThreshold(0.7));
  EXPECT_EQ(sharp.output, output);
  EXPECT_EQ(storedPresets(), model.userPresets());
}

TEST_F(PresetsTest, ABlankNameSavesNothing) {
  // All whitespace, including an em space, counts as blank.
  model.savePreset(QString::fromUtf8(" \t\n\u2003"));
  EXPECT_TRUE(model.userPresets().empty());
  // A user preset may share a built-in name.
  model.savePreset("Icon");
  ASSERT_EQ(model.userPresets().size(), 1u);
  // A user preset named Icon is still not built-in.
  EXPECT_FALSE(model.userPresets()[0].isBuiltin());
}

TEST_F(PresetsTest, ApplyingAPresetIsOneNamedStep) {
  OutputOptions output;
  output.decimals = 3;
  model.setOutputOptions(output);
  const int before = undo().stack().count();

  model.applyPreset(logo());
  EXPECT_EQ(model.traceOptions(), logo().trace);
  EXPECT_EQ(model.outputOptions(), output);  // Logo leaves the output alone
  EXPECT_EQ(undo().stack().count(), before + 1);
  EXPECT_EQ(undo().undoText(), QString::fromUtf8("Apply “Logo”"));
  // The applied preset ends any settings burst, so a slider move after it starts a new step.
  EXPECT_FALSE(model.settingsBurst());

  model.applyPreset(logo());  // the same preset again at once: nothing
  EXPECT_EQ(undo().stack().count(), before + 1);

  undo().undo();
  // Undo restores the trace options alone; the output was never touched.
  EXPECT_EQ(model.traceOptions(), TraceOptions{});
  EXPECT_EQ(model.outputOptions(), output);
  undo().redo();
  EXPECT_EQ(model.traceOptions(), logo().trace);
}

TEST_F(PresetsTest, APresetWithOutputOptionsChangesBothInOneStep) {
  OutputOptions output;
  output.fill = FillOption::currentColor;
  // Aggregate order: id, name, trace, output.
  const Preset both{"A", "Both", withThreshold(0.8), output};
  model.applyPreset(both);
  EXPECT_EQ(model.currentSettings(), (ConversionSettings{withThreshold(0.8), output}));
  EXPECT_EQ(undo().stack().count(), 1);
  undo().undo();
  EXPECT_EQ(model.currentSettings(), ConversionSettings{});
}

// The preset sits between two slider changes 100 ms apart, and neither change joins it: three
// steps.
TEST_F(PresetsTest, APresetNeverJoinsTheSlidersSteps) {
  model.setTraceOptions(withThreshold(0.3));  // a slider
  advance(100);
  model.applyPreset(logo());
  advance(100);
  TraceOptions moved = logo().trace;
  moved.tolerance = 0.5;
  model.setTraceOptions(moved);  // the slider again
  ASSERT_EQ(undo().stack().count(), 3);
  EXPECT_EQ(undo().stack().text(0), "Change Settings");
  EXPECT_EQ(undo().stack().text(1), QString::fromUtf8("Apply “Logo”"));
  EXPECT_EQ(undo().stack().text(2), "Change Settings");
}

// With a selected image that has its own settings, reset clears those and leaves both the global
// threshold and the stored file alone.
TEST_F(PresetsTest, ResettingACustomisedImageLeavesTheGlobalSettings) {
  model.setTraceOptions(withThreshold(0.3));
  const auto item = makeItem("Own");
  open({item});
  select({item});
  model.setCustomSettings(ConversionSettings{withThreshold(0.8), {}}, item, "Customize Image",
                          false);
  settings->sync();
  const QByteArray fileBefore = ini.contents();

  model.resetSettings();
  EXPECT_EQ(item->customSettings(), ConversionSettings{});
  EXPECT_EQ(model.traceOptions(), withThreshold(0.3));
  settings->sync();
  EXPECT_EQ(ini.contents(), fileBefore);
  EXPECT_EQ(undo().undoText(), "Reset Settings");

  undo().undo();
  EXPECT_EQ(item->customSettings(), (ConversionSettings{withThreshold(0.8), {}}));
  model.resetSettings();
  model.resetSettings();  // already the defaults: no empty step
  EXPECT_EQ(undo().undoText(), "Reset Settings");
  // Steps: the global threshold, the customisation, and the second reset, which replaced the
  // undone first one.
  EXPECT_EQ(undo().stack().count(), 3);
}

TEST_F(PresetsTest, DeletingRemovesEveryPresetWithTheId) {
  const Preset a{"SAME", "A", withThreshold(0.2), {}};
  const Preset b{"OTHER", "B", withThreshold(0.3), {}};
  const Preset c{"SAME", "C", withThreshold(0.4), {}};
  model.setUserPresets({a, b, c});  // possible only in hand-edited data
  // Both entries with id SAME go, whatever their names.
  model.deletePreset(a);
  EXPECT_EQ(model.userPresets(), std::vector<Preset>{b});
  EXPECT_EQ(storedPresets(), std::vector<Preset>{b});
  model.deletePreset(icon());  // never in the user's list: nothing to remove
  EXPECT_EQ(model.userPresets(), std::vector<Preset>{b});
}

}  // namespace
}  // namespace sketchloom
