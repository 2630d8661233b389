// The Trace menu: its rows, presets and settings over the current settings.

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

using MenuTraceTest = MenuFixture;

// Converts from UTF-8 so that titles with "×" and "…" compare equal to the menu's QString titles.
QStringList list(std::initializer_list<const char*> titles) {
  QStringList result;
  for (const char* title : titles) result << QString::fromUtf8(title);
  return result;
}

// Separators read as "-". The count-based rows switch to the singular only for one.
TEST_F(MenuTraceTest, PickerRowsUseSingularTitlesForOne) {
  EXPECT_EQ(titles({"Trace", "Colors"}),
            list({"Auto", "-", "1 Color", "2 Colors", "3 Colors", "4 Colors", "5 Colors",
                  "6 Colors", "7 Colors", "8 Colors"}));
  EXPECT_EQ(titles({"Trace", "Decimals"}),
            list({"0 Decimals", "1 Decimal", "2 Decimals", "3 Decimals"}));
  EXPECT_EQ(titles({"Trace", "Canvas", "Canvas Size"}),
            list({"Original Size", "-", "16 × 16", "20 × 20", "24 × 24", "32 × 32", "48 × 48",
                  "64 × 64", "128 × 128"}));
  EXPECT_EQ(titles({"Trace", "Fill"}), list({"Original Colors", "currentColor", "Custom Color"}));
  EXPECT_EQ(titles({"Trace"}),
            list({"Preset", "-", "Style", "Colors", "Threshold", "Corners", "Precision",
                  "Remove Specks", "-", "Fill", "Responsive Size", "Decimals", "Optimize Paths",
                  "-", "Canvas", "-", "Reset Settings to Defaults"}));
}

// User presets sit between the built-in ones and the commands, with a divider on each side. Once
// there are no user presets, their extra divider goes too.
TEST_F(MenuTraceTest, UserPresetsComeAndGoWithTheirDivider) {
  const QStringList withoutUserPresets =
      list({"Icon", "Logo", "Pixel Art", "-", "Save Current Settings as Preset…",
            "Delete Current Preset"});
  EXPECT_EQ(titles({"Trace", "Preset"}), withoutUserPresets);

  model.setUserPresets(
      {Preset{QStringLiteral("U1"), QStringLiteral("Mine & Yours"), TraceOptions{}, {}},
       Preset{QStringLiteral("U2"), QStringLiteral("Coarse"), builtinPresets()[1].trace, {}}});
  EXPECT_EQ(titles({"Trace", "Preset"}),
            list({"Icon", "Logo", "Pixel Art", "-", "Mine & Yours", "Coarse", "-",
                  "Save Current Settings as Preset…", "Delete Current Preset"}));
  // The user's preset is searched first, so only it is checked.
  EXPECT_TRUE(action({"Trace", "Preset", "Mine & Yours"})->isChecked());
  EXPECT_FALSE(action({"Trace", "Preset", "Icon"})->isChecked());

  // This deletes the checked user preset. Icon then matches the default options and becomes
  // checked, and Delete is disabled because the current preset is a built-in one.
  trigger({"Trace", "Preset", "Delete Current Preset"});
  ASSERT_EQ(model.userPresets().size(), 1u);
  EXPECT_EQ(model.userPresets()[0].name, QStringLiteral("Coarse"));
  EXPECT_TRUE(action({"Trace", "Preset", "Icon"})->isChecked());
  EXPECT_FALSE(action({"Trace", "Preset", "Delete Current Preset"})->isEnabled());

  model.setUserPresets({});
  EXPECT_EQ(titles({"Trace", "Preset"}), withoutUserPresets);
}

// Choosing the preset that is already checked adds no undo step. Pixel Art turns on pixel-exact
// tracing, which disables the Corners and Precision submenus but not Threshold.
TEST_F(MenuTraceTest, ChoosingTheCheckedPresetKeepsItCheckedAndChangesNothing) {
  const int steps = undo().stack().count();
  trigger({"Trace", "Preset", "Icon"});
  EXPECT_TRUE(action({"Trace", "Preset", "Icon"})->isChecked());
  EXPECT_EQ(undo().stack().count(), steps);

  trigger({"Trace", "Preset", "Pixel Art"});
  EXPECT_TRUE(model.traceOptions().pixelExact);
  EXPECT_TRUE(action({"Trace", "Preset", "Pixel Art"})->isChecked());
  EXPECT_FALSE(action({"Trace", "Preset", "Icon"})->isChecked());
  EXPECT_FALSE(action({"Trace", "Corners"})->isEnabled());
  EXPECT_FALSE(action({"Trace", "Precision"})->isEnabled());
  EXPECT_TRUE(action({"Trace", "Threshold"})->isEnabled());

  // Settings that match no preset leave every row unchecked.
  trigger({"Trace", "Colors", "3 Colors"});
  for (const char* name : {"Icon", "Logo", "Pixel Art"})
    EXPECT_FALSE(action({"Trace", "Preset", name})->isChecked()) << name;
}

// A fixed canvas size makes Square Canvas not apply, yet its stored value stays true and still
// shows as checked.
TEST_F(MenuTraceTest, AFixedCanvasSizeDisablesSquareCanvasAndKeepsItsCheckMark) {
  trigger({"Trace", "Canvas", "Square Canvas"});
  EXPECT_TRUE(model.outputOptions().frame.square);
  trigger({"Trace", "Canvas", "Canvas Size", "48 × 48"});
  EXPECT_EQ(model.outputOptions().frame.size, 48);
  QAction* square = action({"Trace", "Canvas", "Square Canvas"});
  EXPECT_FALSE(square->isEnabled());
  EXPECT_TRUE(square->isChecked());
  trigger({"Trace", "Canvas", "Canvas Size", "Original Size"});
  // The size becomes empty again, which enables Square Canvas once more.
  EXPECT_FALSE(model.outputOptions().frame.size);
  EXPECT_TRUE(square->isEnabled());
}

// With one selected image that has its own settings, these commands change only that image and
// leave the global options at their defaults.
TEST_F(MenuTraceTest, SettingsGoToTheSelectedImageWhenItHasItsOwn) {
  const auto item = makeItem(QStringLiteral("acorn"));
  const auto other = makeItem(QStringLiteral("birch"));
  open({item, other});
  select({item});
  item->setCustomSettings(ConversionSettings{});

  trigger({"Trace", "Style", "Pixel Exact"});
  trigger({"Trace", "Decimals", "1 Decimal"});
  trigger({"Trace", "Responsive Size"});
  EXPECT_TRUE(item->customSettings()->trace.pixelExact);
  EXPECT_EQ(item->customSettings()->output.decimals, 1);
  EXPECT_TRUE(item->customSettings()->output.responsive);
  EXPECT_EQ(model.traceOptions(), TraceOptions{});
  EXPECT_EQ(model.outputOptions(), OutputOptions{});

  // Two selected: the menu shows and changes the global settings.
  select({item, other});
  // Smooth is checked here because the global options, not the item's pixel-exact ones, are what
  // the menu shows.
  EXPECT_TRUE(action({"Trace", "Style", "Smooth"})->isChecked());
  trigger({"Trace", "Fill", "currentColor"});
  EXPECT_EQ(model.outputOptions().fill, FillOption::currentColor);
  EXPECT_EQ(item->customSettings()->output.fill, FillOption::detected);
}

// Reset is enabled whenever any output field differs from its default, the custom colour alone
// included. After resetting, it disables itself.
TEST_F(MenuTraceTest, ResetFollowsEveryFieldTheCustomColourIncluded) {
  QAction* reset = action({"Trace", "Reset Settings to Defaults"});
  EXPECT_FALSE(reset->isEnabled());
  OutputOptions output;
  output.customColor = RGB{10, 20, 30};
  model.setOutputOptions(output);
  EXPECT_TRUE(reset->isEnabled());
  reset->trigger();
  EXPECT_EQ(model.outputOptions(), OutputOptions{});
  EXPECT_EQ(undo().undoText(), QStringLiteral("Reset Settings"));
  EXPECT_FALSE(reset->isEnabled());
}

// The prompt opens even with no image open, since only the model's current settings are saved.
TEST_F(MenuTraceTest, SavePresetOpensThePromptWithNoImageOpen) {
  trigger({"Trace", "Preset", "Save Current Settings as Preset…"});
  EXPECT_TRUE(model.showingSavePreset());
}

}  // namespace
}  // namespace sketchloom::testing
