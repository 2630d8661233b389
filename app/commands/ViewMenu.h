#pragma once

#include <array>

#include "commands/CommandMenu.h"

namespace sketchloom {

// The comparison mode, the overlay's opacity, the preview background, path
// outlines, the small sizes, the SVG code, zoom and the inspector: view
// properties of the model, written without an undo step.
class ViewMenu : public CommandMenu {
  Q_OBJECT

 public:
  ViewMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);
  void refresh() override;

 private:
  std::array<QAction*, 3> compareChoices_{};
  Stepper overlayOpacity_;
  std::array<QAction*, 3> backgroundChoices_{};
  QAction* pathOutlines_ = nullptr;
  QAction* smallSizes_ = nullptr;
  QAction* viewSVGCode_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* zoomToFit_ = nullptr;
  QAction* inspector_ = nullptr;
};

}  // namespace sketchloom
