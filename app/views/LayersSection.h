#pragma once

// The inspector's list of the selected image's layers, top layer first, with
// a button that brings deleted layers back. Shown only while the image has a
// trace result with layers. Every edit is one named change of the image's
// layer edits through the model; the section keeps nothing but its rows.

#include <map>
#include <string>
#include <vector>

#include <QMetaObject>

#include "model/AppModel.h"
#include "views/InspectorControls.h"

class QPushButton;

namespace sketchloom {

class LayerRow;

class LayersSection : public InspectorSection {
  Q_OBJECT

 public:
  LayersSection(AppModel& model, AppModel::ItemPointer item, QWidget* parent = nullptr);
  ~LayersSection() override;

  const AppModel::ItemPointer& item() const { return item_; }

  // The section is going away: each row commits the name being typed to the
  // image, as a row does when it disappears, and the section stops following
  // the model.
  void finish();

  // Whether layer colours reach the outputs: the image's effective fill is
  // the layers' own colours.
  bool colorsEditable() const;
  // Layers of the current result whose edit marks them deleted.
  int deletedCount() const;

  // The rows in the order shown, top layer first.
  std::vector<LayerRow*> rows() const;
  LayerRow* row(const std::string& layerID) const;
  QPushButton* restoreButton() const { return restoreButton_; }

 private:
  void refresh();
  void rebuild();
  LayerRow* makeRow(const TracedLayer& layer, const LayerEdit& edit, bool colorsEditable);

  AppModel& model_;
  const AppModel::ItemPointer item_;
  std::map<std::string, LayerRow*> rows_;
  std::vector<LayerRow*> order_;
  QWidget* restoreRow_;
  QPushButton* restoreButton_;
  std::vector<QMetaObject::Connection> connections_;
  bool closed_ = false;
  bool updating_ = false;
  bool again_ = false;
};

}  // namespace sketchloom
