#pragma once

// A user's change to one traced layer, kept beside the trace rather than in
// it, so a retrace keeps the user's names, colours and hidden layers.

#include <map>
#include <optional>
#include <string>

#include "sketchloom/Geometry.h"

namespace sketchloom {

struct LayerEdit {
  std::optional<std::string> name;  // the user's name for the layer; absent = none
  std::optional<RGB> color;         // replaces the traced colour; absent = traced colour
  bool isHidden = false;
  bool isDeleted = false;

  friend bool operator==(const LayerEdit&, const LayerEdit&) = default;
};

// An image's edits keyed by TracedLayer::id. Ordered, so that two maps with
// the same entries compare equal and iterate alike.
using LayerEdits = std::map<std::string, LayerEdit>;

// The result as the user sees it: hidden and deleted layers left out, edited
// names and colours given, the order kept. Entries for ids the result lacks
// are ignored.
TraceResult applying(const TraceResult& result, const LayerEdits& edits);

}  // namespace sketchloom
