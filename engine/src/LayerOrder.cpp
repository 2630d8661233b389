/*
 * Orders layer items for painting and builds named traced layers from them. paintsBefore and
 * sortForPainting give one order: higher weight first, then smaller colour text, then higher
 * opacity. layerIDs names each colour by its text and counts repeats in one map, so later copies
 * get a numeric suffix. makeLayers pairs the names with the items by position.
 */
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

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
  // paintsBefore with each colour's text made once instead of at every
  // comparison: the same answers, so the same order.
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const LayerItem& item : items) texts.push_back(item.color.hexString());
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Sorting indices rather than items keeps the sort stable while moving each item only once, in
  // the loop below. Items equal on all three keys keep their input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    const LayerItem& a = items[i];
    const LayerItem& b = items[j];
    if (a.weight != b.weight) return a.weight > b.weight;
    if (texts[i] != texts[j]) return texts[i] < texts[j];
    return a.opacity > b.opacity;
  });
  std::vector<LayerItem> sorted;
  sorted.reserve(items.size());
  for (const std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

std::string layerID(const RGB& color, std::map<std::string, int>& used) {
  std::string base = color.hexString();
  // The map carries counts across calls. The first colour with a given text gets count 1 and the
  // bare text, the second gets the text plus "-2", and the third gets "-3".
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
  // Ids or items past the end of the shorter list are dropped without error.
  const std::size_t count = std::min(ids.size(), items.size());
  layers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    layers.push_back(TracedLayer{std::move(ids[i]), items[i].color, std::move(items[i].contours),
                                 items[i].opacity, std::nullopt});
  }
  return layers;
}

}  // namespace sketchloom::ColorLayers
