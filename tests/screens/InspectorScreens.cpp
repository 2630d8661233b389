// The inspector's states: the global settings with images that have their
// own, one image's own settings, the pixel-exact style with its disabled
// controls and a fixed canvas, the preset menu, and the layers of a
// many-coloured badge and of a one-colour icon.
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "ScreenRegistry.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/ContentView.h"
#include "views/InspectorView.h"
#include "views/LayersSection.h"

namespace sketchloom::screens {

namespace {

// Taller than the 1100 × 680 the main window opens at, so more of the inspector shows at once;
// every state here except the preset menu resizes to it.
const QSize tallWindow(1100, 860);

// Ends the state, through `child`, when the main window holds no InspectorView.
InspectorView& inspector(ScreenContext& s) { return ScreenContext::child<InspectorView>(s.window); }

// With a target, scrolls the inspector just far enough that the target is in view, with no extra
// margin; with null, scrolls to the very bottom.
void scrollInspectorTo(ScreenContext& s, QWidget* target) {
  auto& area =
      ScreenContext::child<QScrollArea>(inspector(s), QStringLiteral("inspectorScrollArea"));
  // Runs the event loop first, so layout from the settings just applied has run before the scroll
  // range or the target's position is read.
  ScreenContext::settle(100);
  if (target)
    area.ensureWidgetVisible(target, 0, 0);
  else
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
}

// The trace options of the built-in preset at `index`.
TraceOptions presetTrace(qsizetype index) {
  // Held by reference; only the options of the chosen preset are copied out.
  const auto& presets = builtinPresets();
  // Ends the state instead of reading past the end: presetTrace(2), for example, needs at least
  // three built-in presets.
  ScreenContext::require(index < qsizetype(presets.size()),
                         QStringLiteral("no built-in preset at position %1").arg(index));
  return presets[std::size_t(index)].trace;
}

// Three traced images, where items 1 and 2 carry their own settings and item 0 is selected; the
// global settings are changed last so they differ from the defaults.
ScreenRegistrar global("inspector-global", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png"),
               s.example("logo-opaque-320x160.png")});
  s.waitForTraces();
  ConversionSettings own;
  own.trace.threshold = 0.4;
  // Set on the items directly, not through the model with an undo label as the other states here
  // do.
  s.item(1)->setCustomSettings(own);
  s.item(2)->setCustomSettings(own);
  // Selects item 0, the only one given no settings of its own.
  s.model.setSelection({s.item(0)->id()});
  ConversionSettings global;
  global.trace.cornerAngle = 45;
  global.trace.colorCount = 3;
  global.output.decimals = 1;
  // Applied after the selection, so the selected image shows these changed global values.
  s.model.setCurrentSettings(global);
});

ScreenRegistrar ownSettings("inspector-own-settings", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("badge-curves-256.png"), s.example("icon-cloud-128.png")});
  s.waitForTraces();
  const auto item = s.item(0);
  s.model.setSelection({item->id()});
  ConversionSettings own;
  // The whole trace part comes from the built-in preset at position 1; the output part is set
  // field by field below.
  own.trace = presetTrace(1);
  own.output.fill = FillOption::currentColor;
  own.output.responsive = true;
  own.output.frame.trimToContent = true;
  own.output.frame.padding = 2.5;
  // Through the model with the label "Customize Image", unlike the direct item calls in the global
  // state.
  s.model.setCustomSettings(own, item, QStringLiteral("Customize Image"), false);
});

ScreenRegistrar pixelExact("inspector-pixel-exact", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("pixelart-mushroom-32.png")});
  s.waitForTraces();
  ConversionSettings settings;
  // Requires at least three built-in presets; the output below adds a custom fill colour and a
  // square 24-unit frame with padding 2.
  settings.trace = presetTrace(2);
  settings.output.fill = FillOption::custom;
  settings.output.customColor = RGB{214, 64, 52};
  settings.output.frame.size = 24;
  settings.output.frame.padding = 2;
  settings.output.frame.square = true;
  s.model.setCurrentSettings(settings);
});

// Runs on the empty window at its opening size, with no images.
ScreenRegistrar presetMenu("inspector-preset-menu", [](ScreenContext& s) {
  // A user preset whose trace options copy built-in preset 1.
  s.model.setUserPresets({Preset{QStringLiteral("A1"), QStringLiteral("Thin Outlines"),
                                 presetTrace(1), std::nullopt}});
  // Checks that the model kept the list before indexing element 0.
  ScreenContext::require(!s.model.userPresets().empty(), QStringLiteral("the preset was not kept"));
  // Applies the copy the model holds, not the local Preset built above.
  s.model.applyPreset(s.model.userPresets()[0]);
  // Lets the inspector catch up with the applied preset before its button's menu opens.
  ScreenContext::settle(100);
  // Opened as a click would, without waiting in the menu's own loop.
  auto& actions = ScreenContext::child<QToolButton>(inspector(s), QStringLiteral("presetActions"));
  // Without a menu there would be nothing to pop up, so the state ends here instead.
  ScreenContext::require(actions.menu() != nullptr, QStringLiteral("presetActions has no menu"));
  // popup returns at once, unlike exec, so the state can return with the menu still open below the
  // button's bottom-left corner.
  actions.menu()->popup(actions.mapToGlobal(actions.rect().bottomLeft()));
});

// A many-coloured badge with a renamed, a hidden and a deleted layer.
ScreenRegistrar layers("inspector-layers", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("badge-curves-256.png")});
  s.waitForTraces();
  const auto item = s.item(0);
  // Every later line reads the trace result, so a missing trace ends the state here.
  ScreenContext::require(item->result().has_value(), QStringLiteral("the badge has no trace"));
  const auto& traced = item->result()->layers;
  // Three layers are edited below; with fewer, the indices would run below zero.
  ScreenContext::require(
      traced.size() >= 3,
      QStringLiteral("the badge traced into %1 layers, not three or more").arg(traced.size()));
  // Counts from the end: with five layers, top, second and third are ids 4, 3 and 2.
  const std::string top = traced[traced.size() - 1].id;
  const std::string second = traced[traced.size() - 2].id;
  const std::string third = traced[traced.size() - 3].id;
  s.model.updateLayer(top, item, QStringLiteral("Rename Layer"),
                      [](LayerEdit& e) { e.name = "Outline"; });
  s.model.toggleLayerHidden(second, item, QStringLiteral("Hide Layer"), false);
  s.model.updateLayer(third, item, QStringLiteral("Delete Layer"),
                      [](LayerEdit& e) { e.isDeleted = true; });
  // Asked for by accessor, not found with `child`, so null is checked by hand.
  LayersSection* section = inspector(s).layersSection();
  ScreenContext::require(section != nullptr, QStringLiteral("the inspector has no layers section"));
  scrollInspectorTo(s, section);
});

// A one-colour symbolic icon filled with the current colour.
ScreenRegistrar layersCurrentColor("inspector-layers-current-color", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.fixture("symbolic-house-48.png")});
  s.waitForTraces();
  ConversionSettings settings;
  settings.output.fill = FillOption::currentColor;
  s.model.setCurrentSettings(settings);
  // Null scrolls to the bottom of the inspector.
  scrollInspectorTo(s, nullptr);
});

}  // namespace

}  // namespace sketchloom::screens
