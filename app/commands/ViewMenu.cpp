/*
 * Builds the View menu's actions, each writing one view property of the model through a lambda,
 * and keeps their check marks and enabled states matched to the model. The constructor creates the
 * actions in menu order and keeps them in fields. refresh reads the model back into those fields,
 * and the constructor calls it last, so the menu starts out matching the model. Comparison modes
 * and backgrounds are radio choices whose array slots match their positions in allCompareModes and
 * allPreviewBackgrounds.
 */
#include "commands/ViewMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "commands/CommandRules.h"
#include "model/AppModel.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

ViewMenu::ViewMenu(AppModel& model, QMenu& menu, QObject* parent)
    : CommandMenu(model, menu, parent) {
  // The comparison modes stand in the menu itself, Ctrl+1 to Ctrl+3 by
  // position.
  QActionGroup* modes = addChoiceGroup();
  for (std::size_t i = 0; i < allCompareModes.size(); ++i) {
    const CompareMode mode = allCompareModes[i];
    // Qt's digit key codes are consecutive, so Key_1 + i gives Key_3 when i is 2.
    compareChoices_[i] = addChoice(menu, *modes, menuText(displayTitle(mode)),
                                   [this, mode] { model_.setCompareMode(mode); },
                                   {QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i)))});
  }
  overlayOpacity_ = addStepper(
      menu, overlayOpacityStepper(), [this] { return model_.overlayOpacity(); },
      [this](double opacity) { model_.setOverlayOpacity(opacity); });

  menu.addSeparator();
  // Backgrounds go into a submenu of their own, unlike the comparison modes.
  QMenu* background = menu.addMenu(t::previewBackground());
  QActionGroup* backgrounds = addChoiceGroup();
  for (std::size_t i = 0; i < allPreviewBackgrounds.size(); ++i) {
    const PreviewBackground value = allPreviewBackgrounds[i];
    backgroundChoices_[i] = addChoice(*background, *backgrounds, menuText(displayTitle(value)),
                                      [this, value] { model_.setBackground(value); });
  }
  pathOutlines_ =
      addToggle(menu, t::pathOutlines(), [this](bool on) { model_.setShowOutlines(on); },
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
  smallSizes_ = addToggle(menu, t::smallSizes(), [this](bool on) { model_.setShowSizeStrip(on); },
                          {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
  // This is a plain command, not a toggle: each trigger reads showingCode and writes its opposite,
  // so refresh sets no check mark for it.
  viewSVGCode_ =
      addCommand(menu, t::viewSVGCode(), [this] { model_.setShowingCode(!model_.showingCode()); },
                 {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U)});

  menu.addSeparator();
  // Ctrl+= as well: on most keyboards "+" needs Shift.
  zoomIn_ =
      addCommand(menu, t::zoomIn(), [this] { model_.setViewport(model_.viewport().zoomedBy(2)); },
                 {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  // The factor 0.5 mirrors zoom in's factor of 2.
  zoomOut_ = addCommand(menu, t::zoomOut(),
                        [this] { model_.setViewport(model_.viewport().zoomedBy(0.5)); },
                        {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  zoomToFit_ = addCommand(menu, t::zoomToFit(), [this] { model_.setViewport(Viewport::fit()); },
                          {QKeySequence(Qt::CTRL | Qt::Key_0)});

  menu.addSeparator();
  inspector_ = addToggle(menu, t::inspector(), [this](bool on) { model_.setShowInspector(on); },
                         {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)});

  // Without this call, the check marks and enabled states would stay at their defaults until the
  // first outside refresh.
  refresh();
}

void ViewMenu::refresh() {
  for (std::size_t i = 0; i < allCompareModes.size(); ++i)
    setChecked(compareChoices_[i], model_.compareMode() == allCompareModes[i]);
  // Computed once here and shared by the opacity stepper and the three zoom commands.
  const bool oneImage = rules::oneSelectedImage(model_);
  // Disabling the submenu's own menuAction greys out the whole opacity entry. It is enabled only
  // in overlay mode while rules::oneSelectedImage holds.
  overlayOpacity_.menu->menuAction()->setEnabled(model_.compareMode() == CompareMode::overlay &&
                                                 oneImage);
  refreshStepper(overlayOpacity_);

  for (std::size_t i = 0; i < allPreviewBackgrounds.size(); ++i)
    setChecked(backgroundChoices_[i], model_.background() == allPreviewBackgrounds[i]);
  setChecked(pathOutlines_, model_.showOutlines());
  setChecked(smallSizes_, model_.showSizeStrip());
  viewSVGCode_->setEnabled(rules::oneTracedImage(model_));

  const Viewport& viewport = model_.viewport();
  zoomIn_->setEnabled(oneImage && viewport.zoom < Viewport::maxZoom);
  zoomOut_->setEnabled(oneImage && viewport.zoom > Viewport::minZoom);
  // Zoom to fit stays disabled while the viewport already equals Viewport::fit().
  zoomToFit_->setEnabled(oneImage && viewport != Viewport::fit());

  setChecked(inspector_, model_.showInspector());
}

}  // namespace sketchloom
