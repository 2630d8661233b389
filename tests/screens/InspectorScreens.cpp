// The inspector's states: the global settings with images that have their
// own, one image's own settings, the pixel-exact style with its disabled
// controls and a fixed canvas, and the layers of a many-coloured logo.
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

const QSize tallWindow(1100, 860);

InspectorView& inspector(ScreenContext& s) { return *s.window.findChild<InspectorView*>(); }

void scrollInspectorTo(ScreenContext& s, QWidget* target) {
  auto* area = inspector(s).findChild<QScrollArea*>(QStringLiteral("inspectorScrollArea"));
  ScreenContext::settle(100);
  if (target)
    area->ensureWidgetVisible(target, 0, 0);
  else
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

void selectOnly(ScreenContext& s, int index) {
  s.model.setSelection({s.model.items()[std::size_t(index)]->id()});
}

ScreenRegistrar global("inspector-global", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("icon-cloud-128.png"), s.example("badge-curves-256.png"),
               s.example("logo-opaque-320x160.png")});
  s.waitForTraces();
  ConversionSettings own;
  own.trace.threshold = 0.4;
  s.model.items()[1]->setCustomSettings(own);
  s.model.items()[2]->setCustomSettings(own);
  s.model.setSelection({s.model.items()[0]->id()});
  ConversionSettings global;
  global.trace.cornerAngle = 45;
  global.trace.colorCount = 3;
  global.output.decimals = 1;
  s.model.setCurrentSettings(global);
});

ScreenRegistrar ownSettings("inspector-own-settings", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("badge-curves-256.png"), s.example("icon-cloud-128.png")});
  s.waitForTraces();
  selectOnly(s, 0);
  ConversionSettings own;
  own.trace = builtinPresets()[1].trace;
  own.output.fill = FillOption::currentColor;
  own.output.responsive = true;
  own.output.frame.trimToContent = true;
  own.output.frame.padding = 2.5;
  s.model.setCustomSettings(own, s.model.items()[0], QStringLiteral("Customize Image"), false);
});

ScreenRegistrar pixelExact("inspector-pixel-exact", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.example("pixelart-mushroom-32.png")});
  s.waitForTraces();
  ConversionSettings settings;
  settings.trace = builtinPresets()[2].trace;
  settings.output.fill = FillOption::custom;
  settings.output.customColor = RGB{214, 64, 52};
  settings.output.frame.size = 24;
  settings.output.frame.padding = 2;
  settings.output.frame.square = true;
  s.model.setCurrentSettings(settings);
});

ScreenRegistrar presetMenu("inspector-preset-menu", [](ScreenContext& s) {
  s.model.setUserPresets({Preset{QStringLiteral("A1"), QStringLiteral("Thin Outlines"),
                                 builtinPresets()[1].trace, std::nullopt}});
  s.model.applyPreset(s.model.userPresets()[0]);
  ScreenContext::settle(100);
  // Opened as a click would, without waiting in the menu's own loop.
  auto* actions = inspector(s).findChild<QToolButton*>(QStringLiteral("presetActions"));
  actions->menu()->popup(actions->mapToGlobal(actions->rect().bottomLeft()));
});

ScreenRegistrar layers("inspector-layers", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.corpus("logos/mirrormagic-classic-icon-128.png")});
  s.waitForTraces();
  const AppModel::ItemPointer item = s.model.items()[0];
  const auto& traced = item->result()->layers;
  if (traced.size() >= 3) {
    const std::string top = traced[traced.size() - 1].id;
    const std::string second = traced[traced.size() - 2].id;
    const std::string third = traced[traced.size() - 3].id;
    s.model.updateLayer(top, item, QStringLiteral("Rename Layer"),
                        [](LayerEdit& e) { e.name = "Outline"; });
    s.model.toggleLayerHidden(second, item, QStringLiteral("Hide Layer"), false);
    s.model.updateLayer(third, item, QStringLiteral("Delete Layer"),
                        [](LayerEdit& e) { e.isDeleted = true; });
  }
  scrollInspectorTo(s, inspector(s).layersSection());
});

ScreenRegistrar layersCurrentColor("inspector-layers-current-color", [](ScreenContext& s) {
  s.resizeWindow(tallWindow);
  s.addImages({s.corpus("logos/simple-icons-gimp-256.png")});
  s.waitForTraces();
  ConversionSettings settings;
  settings.output.fill = FillOption::currentColor;
  s.model.setCurrentSettings(settings);
  scrollInspectorTo(s, nullptr);
});

}  // namespace

}  // namespace sketchloom::screens
