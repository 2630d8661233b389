/*
 * Builds the trace the user sees by walking the result's layers in order and looking each id up in
 * the edits: layers without an entry copy through unchanged, and edited ones are dropped or
 * renamed and recoloured.
 */
#include "model/LayerEdit.h"

namespace sketchloom {

TraceResult applying(const TraceResult& result, const LayerEdits& edits) {
  if (edits.empty()) return result;
  TraceResult edited{result.width, result.height, {}};
  edited.layers.reserve(result.layers.size());
  for (const TracedLayer& layer : result.layers) {
    const auto entry = edits.find(layer.id);
    if (entry == edits.end()) {
      edited.layers.push_back(layer);
      continue;
    }
    const LayerEdit& edit = entry->second;
    // Hidden and deleted are treated alike here: either one leaves the layer out.
    if (edit.isHidden || edit.isDeleted) continue;
    TracedLayer& kept = edited.layers.emplace_back(layer);
    // An entry's absent name clears a name the layer may carry.
    kept.name = edit.name;
    if (edit.color) kept.color = *edit.color;
  }
  return edited;
}

}  // namespace sketchloom
