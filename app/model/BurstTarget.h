#pragma once

// What an undoable change applies to; consecutive changes of one target made
// in quick succession share one undo step.

#include <QString>
#include <QUuid>

namespace sketchloom {

struct BurstTarget {
  enum class Kind {
    item,    // one image's own settings
    layer,   // the colour of one layer of one image
    global,  // the global trace and output options
  };

  Kind kind = Kind::global;
  QUuid item;     // item and layer targets
  QString layer;  // layer targets: the layer's id

  static BurstTarget global() { return {}; }
  static BurstTarget forItem(const QUuid& id) { return {Kind::item, id, {}}; }
  static BurstTarget forLayer(const QUuid& id, const QString& layerID) {
    return {Kind::layer, id, layerID};
  }

  friend bool operator==(const BurstTarget&, const BurstTarget&) = default;
};

}  // namespace sketchloom
