#pragma once

// A named set of tracing options, optionally with output options, and its
// stored JSON form. The user's presets are kept as one JSON array.

#include <optional>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

#include "sketchloom/Options.h"

namespace sketchloom {

struct Preset {
  QString id;    // "builtin.<word>" for built-in presets, an upper-case UUID for the user's
  QString name;  // shown in lists and in the undo step of applying it
  TraceOptions trace;
  std::optional<OutputOptions> output;  // absent: the preset leaves output options alone

  bool isBuiltin() const { return id.startsWith(QLatin1String("builtin.")); }

  friend bool operator==(const Preset&, const Preset&) = default;
};

// Icon, Logo and Pixel Art, in that order; none carries output options.
const std::vector<Preset>& builtinPresets();

// Keys "id", "name", "trace" and, when present, "output". Throws
// EncodingError on a number JSON cannot hold.
nlohmann::json toJSON(const Preset& preset);
nlohmann::json toJSON(const std::vector<Preset>& presets);

// Throws DecodingError on a missing required key, a value of the wrong type or
// malformed options; other keys are ignored.
Preset decodePreset(const nlohmann::json& json);

// One malformed element makes the whole list an error.
std::vector<Preset> decodePresets(const nlohmann::json& json);

// The user's presets as the model takes them from the store: a preset whose
// id is reserved for the built-in ones ("builtin.…") or was taken by an
// earlier preset of the list is left out, and the options of the others are
// kept within their limits.
std::vector<Preset> storedUserPresets(std::vector<Preset> presets);

}  // namespace sketchloom
