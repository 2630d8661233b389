#include <algorithm>

#include "sketchloom/ColorLayers.h"

namespace sketchloom::ColorLayers {

bool paintsBefore(const LayerItem& a, const LayerItem& b) {
  if (a.weight != b.weight) return a.weight > b.weight;
  // Palette colours lie within 0...255, where limiting the channels changes
  // nothing and the text orders like the 24-bit colour value.
  const std::string ta = a.color.hexString();
  const std::string tb = b.color.hexString();
  if (ta != tb) return ta < tb;
  return a.opacity > b.opacity;
}

void sortForPainting(std::vector<LayerItem>& items) {
  std::stable_sort(items.begin(), items.end(), paintsBefore);
}

std::string layerID(const RGB& color, std::map<std::string, int>& used) {
  std::string base = color.hexString();
  const int count = ++used[base];
  return count == 1 ? base : base + "-" + std::to_string(count);
}

std::vector<std::string> layerIDs(const std::vector<RGB>& colors) {
  std::map<std::string, int> used;
  std::vector<std::string> ids;
  ids.reserve(colors.size());
  for (const RGB& color : colors) ids.push_back(layerID(color, used));
  return ids;
}

std::vector<TracedLayer> makeLayers(std::vector<std::string> ids, std::vector<LayerItem> items) {
  std::vector<TracedLayer> layers;
  const std::size_t count = std::min(ids.size(), items.size());
  layers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    layers.push_back(TracedLayer{std::move(ids[i]), items[i].color, std::move(items[i].contours),
                                 items[i].opacity, std::nullopt});
  }
  return layers;
}

}  // namespace sketchloom::ColorLayers
