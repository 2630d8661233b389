// The questions the window and the model's operations ask many times: the
// selected images, the settings in force for an image, its framed artwork,
// the colour a layer is previewed in, and the names its exports get. None of
// them changes state.

#include "export/ExportNames.h"
#include "export/ExportRendering.h"
#include "model/AppModel.h"
#include "model/DisplayColor.h"
#include "model/TraceItem.h"

namespace sketchloom {

AppModel::ItemList AppModel::selectedItems() const {
  ItemList selected;
  if (selection_.isEmpty()) return selected;
  for (const ItemPointer& item : items_)
    if (selection_.contains(item->id())) selected.push_back(item);
  return selected;
}

AppModel::ItemPointer AppModel::singleSelectedItem() const {
  // Asked on every redraw: answered without walking the list unless exactly
  // one image is selected.
  if (selection_.size() != 1) return nullptr;
  const QUuid& id = *selection_.cbegin();
  for (const ItemPointer& item : items_)
    if (item->id() == id) return item;
  return nullptr;
}

ConversionSettings AppModel::effectiveSettings(const TraceItem& item) const {
  if (item.customSettings()) return *item.customSettings();
  return ConversionSettings{traceOptions_, outputOptions_};
}

std::optional<Artwork> AppModel::framedArtwork(const TraceItem& item) const {
  if (!item.result()) return std::nullopt;
  return sketchloom::framedArtwork(*item.result(), item.layerEdits(),
                                   effectiveSettings(item).output.frame);
}

QColor AppModel::previewColor(const TracedLayer& layer, const TraceItem& item,
                              ColorScheme colorScheme) const {
  static constexpr RGB white{255, 255, 255};
  static constexpr RGB black{0, 0, 0};
  const OutputOptions output = effectiveSettings(item).output;
  RGB base = layer.color;
  switch (output.fill) {
    case FillOption::detected:
      break;
    case FillOption::currentColor:
      switch (background_) {
        case PreviewBackground::dark:
          base = white;
          break;
        case PreviewBackground::light:
          base = black;
          break;
        case PreviewBackground::checkerboard:
          base = colorScheme == ColorScheme::dark ? white : black;
          break;
      }
      break;
    case FillOption::custom:
      base = output.customColor;
      break;
  }
  return displayColor(base, layer.opacity);
}

QString AppModel::exportBaseName(const TraceItem& item) const {
  return sketchloom::exportBaseName(filenamePrefix_, item.name(), filenameSuffix_);
}

QString AppModel::exportFileName(const TraceItem& item, ExportFormat format) const {
  return sketchloom::exportFileName(exportBaseName(item), format);
}

}  // namespace sketchloom
