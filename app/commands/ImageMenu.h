#pragma once

#include <string>
#include <vector>

#include <QUuid>

#include "commands/CommandMenu.h"

namespace sketchloom {

// Moving through the images, giving the one selected image settings of its
// own or taking them back, the visibility of its layers, and removing images.
class ImageMenu : public CommandMenu {
  Q_OBJECT

 public:
  ImageMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);
  void refresh() override;

 private:
  // One toggle per layer that is not deleted, the top layer first.
  struct LayerRow {
    std::string id;
    QString title;
    bool visible = true;
    friend bool operator==(const LayerRow&, const LayerRow&) = default;
  };
  std::vector<LayerRow> layerRows() const;
  void rebuildLayerRows();

  QAction* previous_ = nullptr;
  QAction* next_ = nullptr;
  QAction* customize_ = nullptr;
  QAction* revert_ = nullptr;
  QMenu* layers_ = nullptr;
  QAction* layersDivider_ = nullptr;
  QAction* showAll_ = nullptr;
  QAction* restoreDeleted_ = nullptr;
  QAction* resetLayerEdits_ = nullptr;
  std::vector<QAction*> layerToggles_;
  std::vector<LayerRow> shownRows_;
  QUuid shownItem_;
  QAction* removeSelected_ = nullptr;
  QAction* clearAll_ = nullptr;
};

}  // namespace sketchloom
