// Which commands apply, which are checked and what they are called, over a
// handful of model states: nothing open; one image selected before its first
// trace; one traced image with its own settings and a hidden layer; two traced
// pasted images; three images of which the first two are traced and selected.

#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

// Each setUp method builds one column of the table below. They run in the order of the states list
// in the test, and each one assumes the model starts at the defaults restored at the end of the
// loop.
class MenuRulesTest : public MenuFixture {
 protected:
  void setUpEmpty() {}

  // Before its first trace, the rows expect Customize and Zoom In enabled, with Overlay checked.
  void setUpOneUntraced() {
    const auto item = makeFileItem(QStringLiteral("acorn"));
    open({item});
    select({item});
    model.setCompareMode(CompareMode::overlay);
  }

  // The custom settings, the hidden blue layer, PDF export, an opacity of 1, outlines and a
  // viewport of 64 each flip a row in this column. Examples are Revert, the unchecked #0000ff row,
  // Increase Overlay Opacity disabled, Path Outlines checked and Zoom In disabled.
  void setUpOneTraced() {
    const auto first = traced(makeFileItem(QStringLiteral("acorn")));
    const auto second = traced(makeFileItem(QStringLiteral("birch")));
    open({first, second});
    select({second});
    ConversionSettings own;
    own.trace = builtinPresets()[2].trace;  // Pixel Art
    second->setCustomSettings(own);
    LayerEdit hidden;
    hidden.isHidden = true;
    second->setLayerEdits({{"#0000ff", hidden}});
    model.setExportFormat(ExportFormat::pdf);
    model.setCompareMode(CompareMode::overlay);
    model.setOverlayOpacity(1);
    model.setShowOutlines(true);
    model.setViewport(Viewport{64, {10, 0}});
  }

  // These are pasted images, not files, so Show in File Manager is disabled in this column. The
  // user preset "Mine" has default options and is found first, so it is checked instead of Icon,
  // and Delete Current Preset is enabled.
  void setUpTwoTraced() {
    const auto first = traced(makeItem(QStringLiteral("Pasted Image")));
    const auto second = traced(makeItem(QStringLiteral("Pasted Image 2")));
    open({first, second});
    select({first, second});
    model.setUserPresets(
        {Preset{QStringLiteral("A1"), QStringLiteral("Mine"), TraceOptions{}, {}}});
    model.setSaveNextToOriginals(true);
    model.setBackground(PreviewBackground::dark);
    model.setViewport(Viewport{2, {}});
    model.recentImages().setEntries(
        {{QStringLiteral("/pictures/acorn.png"), QByteArray("/pictures/acorn.png")}});
  }

  // The untraced third image sits after the selection, so Next Image is enabled. A canvas size of
  // 24 checks "24 × 24" and disables Square Canvas, leaving it unchecked.
  void setUpPartlyTraced() {
    const auto first = traced(makeFileItem(QStringLiteral("acorn")));
    const auto second = traced(makeFileItem(QStringLiteral("birch")));
    const auto third = makeFileItem(QStringLiteral("cedar"));
    open({first, second, third});
    select({first, second});
    OutputOptions output;
    output.frame.size = 24;
    model.setOutputOptions(output);
  }
};

// Per state, in the order above: '+' enabled, '-' disabled, 'x' enabled and
// checked, 'o' enabled and unchecked, '#' disabled and checked, '_' disabled
// and unchecked, '.' not in the menu.
struct Row {
  // Menu titles from the top-level menu down to the command.
  QStringList path;
  // One legend character per state, indexed by the state number, so it needs at least as many
  // characters as there are states.
  std::string states;
};

// A path that does not resolve must be marked '.'. For example, "Copy as Xcode Image Set" is
// absent in every state, and layer rows exist only where a traced image with those layers is
// selected.
const std::vector<Row> rows = {
    {{"File", "Add Images…"}, "+++++"},
    {{"File", "Open Recent"}, "---+-"},
    {{"File", "Export…"}, "--+++"},
    {{"File", "Export As"}, "--+++"},
    {{"File", "Export As", "Export as Xcode Image Set…"}, "+++++"},
    {{"File", "Export All…"}, "--++-"},
    {{"File", "Export All As"}, "--++-"},
    {{"File", "Default Export Format", "SVG"}, "xxoxx"},
    {{"File", "Default Export Format", "PDF"}, "ooxoo"},
    {{"File", "Save Next to Originals"}, "oooxo"},
    {{"File", "Show in File Manager"}, "-++-+"},
    {{"File", "Close Window"}, "+++++"},
    {{"File", "Quit Sketchloom"}, "+++++"},
    {{"Edit", "Cut"}, "+++++"},
    {{"Edit", "Copy"}, "+++++"},
    {{"Edit", "Paste"}, "+++++"},
    {{"Edit", "Delete"}, "+++++"},
    {{"Edit", "Select All"}, "+++++"},
    {{"Edit", "Deselect All"}, "-++++"},
    {{"Edit", "Copy Output"}, "--+--"},
    {{"Edit", "Copy As"}, "--+--"},
    {{"Edit", "Copy As", "Copy as React Component"}, "+++++"},
    {{"Edit", "Copy As", "Copy as Xcode Image Set"}, "....."},
    {{"Edit", "Copy As", "Copy as Data URI"}, "+++++"},
    {{"Edit", "Settings…"}, "+++++"},
    {{"View", "Side by Side"}, "xooxx"},
    {{"View", "Overlay"}, "oxxoo"},
    {{"View", "Difference"}, "ooooo"},
    {{"View", "Overlay Opacity"}, "-++--"},
    {{"View", "Overlay Opacity", "Increase Overlay Opacity"}, "++-++"},
    {{"View", "Overlay Opacity", "Decrease Overlay Opacity"}, "+++++"},
    {{"View", "Overlay Opacity", "Reset Overlay Opacity"}, "--+--"},
    {{"View", "Preview Background", "Transparent"}, "xxxox"},
    {{"View", "Preview Background", "Dark"}, "oooxo"},
    {{"View", "Path Outlines"}, "ooxoo"},
    {{"View", "Small Sizes"}, "xxxxx"},
    {{"View", "View SVG Code"}, "--+--"},
    {{"View", "Zoom In"}, "-+---"},
    {{"View", "Zoom Out"}, "--+--"},
    {{"View", "Zoom to Fit"}, "--+--"},
    {{"View", "Inspector"}, "xxxxx"},
    {{"Image", "Previous Image"}, "--+--"},
    {{"Image", "Next Image"}, "----+"},
    {{"Image", "Customize This Image"}, "-+---"},
    {{"Image", "Revert to Global Settings"}, "--+--"},
    {{"Image", "Layers"}, "+++++"},
    {{"Image", "Layers", "#0000ff"}, "..o.."},
    {{"Image", "Layers", "#ff0000"}, "..x.."},
    {{"Image", "Layers", "Show All Layers"}, "--+--"},
    {{"Image", "Layers", "Restore Deleted Layers"}, "-----"},
    {{"Image", "Layers", "Reset Layer Edits"}, "--+--"},
    {{"Image", "Remove Selected Images"}, "-++++"},
    {{"Image", "Clear All Images"}, "-++++"},
    {{"Trace", "Preset", "Icon"}, "xxoox"},
    {{"Trace", "Preset", "Pixel Art"}, "ooxoo"},
    {{"Trace", "Preset", "Mine"}, "...x."},
    {{"Trace", "Preset", "Save Current Settings as Preset…"}, "+++++"},
    {{"Trace", "Preset", "Delete Current Preset"}, "---+-"},
    {{"Trace", "Style", "Smooth"}, "xxoxx"},
    {{"Trace", "Style", "Pixel Exact"}, "ooxoo"},
    {{"Trace", "Colors", "Auto"}, "xxxxx"},
    {{"Trace", "Colors", "1 Color"}, "ooooo"},
    {{"Trace", "Colors", "8 Colors"}, "ooooo"},
    {{"Trace", "Threshold"}, "+++++"},
    {{"Trace", "Corners"}, "++-++"},
    {{"Trace", "Precision"}, "++-++"},
    {{"Trace", "Remove Specks"}, "+++++"},
    {{"Trace", "Remove Specks", "Turn Off Speck Removal"}, "++-++"},
    {{"Trace", "Remove Specks", "Reset Speck Removal"}, "--+--"},
    {{"Trace", "Fill", "Original Colors"}, "xxxxx"},
    {{"Trace", "Fill", "currentColor"}, "ooooo"},
    {{"Trace", "Responsive Size"}, "ooooo"},
    {{"Trace", "Decimals", "0 Decimals"}, "ooooo"},
    {{"Trace", "Decimals", "1 Decimal"}, "ooooo"},
    {{"Trace", "Decimals", "2 Decimals"}, "xxxxx"},
    {{"Trace", "Optimize Paths"}, "xxxxx"},
    {{"Trace", "Canvas", "Trim to Content"}, "ooooo"},
    {{"Trace", "Canvas", "Square Canvas"}, "oooo_"},
    {{"Trace", "Canvas", "Canvas Size", "Original Size"}, "xxxxo"},
    {{"Trace", "Canvas", "Canvas Size", "24 × 24"}, "oooox"},
    {{"Trace", "Canvas", "Padding", "Remove Padding"}, "-----"},
    {{"Trace", "Reset Settings to Defaults"}, "--+-+"},
    {{"Help", "Convert Images with sketchloom-convert…"}, "+++++"},
};

// Maps an action onto the legend. A null from find gives '.', a plain command gives '+' or '-',
// and a checkable one gives one of four characters; for example, disabled and checked gives '#'.
char stateOf(const QAction* action) {
  if (action == nullptr) return '.';
  if (!action->isCheckable()) return action->isEnabled() ? '+' : '-';
  if (action->isEnabled()) return action->isChecked() ? 'x' : 'o';
  return action->isChecked() ? '#' : '_';
}

TEST_F(MenuRulesTest, EveryCommandFollowsTheModelInEveryState) {
  const std::vector<std::function<void()>> states = {
      [&] { setUpEmpty(); },     [&] { setUpOneUntraced(); },  [&] { setUpOneTraced(); },
      [&] { setUpTwoTraced(); }, [&] { setUpPartlyTraced(); },
  };
  for (std::size_t state = 0; state < states.size(); ++state) {
    // Names the state index so that a failure tells which column of the table disagrees.
    SCOPED_TRACE("state " + std::to_string(state));
    states[state]();
    for (const Row& row : rows) {
      EXPECT_EQ(stateOf(find(row.path)), row.states[state])
          << row.path.join(QStringLiteral(" > ")).toStdString();
    }
    // Back to a fresh start for the next state.
    model.setItems({});
    // Each setter here undoes what some setUp changes. A new state that touches any other model
    // value needs a matching reset, or the columns after it inherit that value.
    model.setSelection({});
    model.setTraceOptions({});
    model.setOutputOptions({});
    model.setUserPresets({});
    model.setExportFormat(ExportFormat::svg);
    model.setSaveNextToOriginals(false);
    model.setCompareMode(CompareMode::sideBySide);
    // An opacity of 0.6 is the value Reset Overlay Opacity compares against. It stays disabled in
    // every column except the one that sets 1.
    model.setOverlayOpacity(0.6);
    model.setBackground(PreviewBackground::checkerboard);
    model.setShowOutlines(false);
    model.setViewport(Viewport::fit());
    model.recentImages().setEntries({});
  }
}

}  // namespace
}  // namespace sketchloom::testing
