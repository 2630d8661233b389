/*
 * Defines the three built-in presets and converts presets to and from JSON. Encoding nests the
 * trace and output options through their own toJSON. Decoding checks the keys required here and
 * leaves the options' checks to decodeTraceOptions and decodeOutputOptions, stopping with a
 * DecodingError at the first fault. storedUserPresets then filters and clamps a decoded list
 * before the model takes it.
 */
#include "model/Preset.h"

#include <QSet>

#include "model/StoredValues.h"

namespace sketchloom {

using nlohmann::json;

namespace {

// Every built-in preset shares the 0.5 threshold; only corner angle, tolerance, minimum area and
// pixel exactness differ.
Preset builtin(const char* id, const char* name, double cornerAngle, double tolerance,
               double minArea, bool pixelExact) {
  Preset preset;
  preset.id = QLatin1String(id);
  preset.name = QLatin1String(name);
  preset.trace.threshold = 0.5;
  preset.trace.cornerAngle = cornerAngle;
  preset.trace.tolerance = tolerance;
  preset.trace.minArea = minArea;
  preset.trace.pixelExact = pixelExact;
  return preset;
}

// A key whose value is JSON null counts as missing, so {"id": null} reports "id" missing rather
// than "expected text".
QString requiredText(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null())
    throw DecodingError(std::string("\"") + key + "\": missing");
  if (!it->is_string()) throw DecodingError(std::string("\"") + key + "\": expected text");
  return QString::fromStdString(it->get_ref<const std::string&>());
}

}  // namespace

const std::vector<Preset>& builtinPresets() {
  // Built once on the first call and then shared by reference; C++ makes this initialisation of a
  // function-local static thread-safe.
  static const std::vector<Preset> presets{
      builtin("builtin.icon", "Icon", 70, 0.2, 1.0, false),
      builtin("builtin.logo", "Logo", 60, 0.1, 4.0, false),
      builtin("builtin.pixel-art", "Pixel Art", 70, 0.2, 0, true),
  };
  return presets;
}

json toJSON(const Preset& preset) {
  json j = {{"id", preset.id.toStdString()},
            {"name", preset.name.toStdString()},
            {"trace", toJSON(preset.trace)}};
  if (preset.output) j["output"] = toJSON(*preset.output);
  return j;
}

json toJSON(const std::vector<Preset>& presets) {
  json array = json::array();
  for (const Preset& preset : presets) array.push_back(toJSON(preset));
  return array;
}

Preset decodePreset(const json& j) {
  if (!j.is_object()) throw DecodingError("Preset: expected an object");
  Preset preset;
  preset.id = requiredText(j, "id");
  preset.name = requiredText(j, "name");
  const auto trace = j.find("trace");
  if (trace == j.end() || trace->is_null()) throw DecodingError("\"trace\": missing");
  preset.trace = decodeTraceOptions(*trace);
  // An absent or null "output" leaves the preset without output options, which mirrors toJSON
  // leaving the key out.
  if (const auto output = j.find("output"); output != j.end() && !output->is_null())
    preset.output = decodeOutputOptions(*output);
  return preset;
}

std::vector<Preset> decodePresets(const json& j) {
  if (!j.is_array()) throw DecodingError("presets: expected an array");
  std::vector<Preset> presets;
  presets.reserve(j.size());
  for (const json& element : j) presets.push_back(decodePreset(element));
  return presets;
}

std::vector<Preset> storedUserPresets(std::vector<Preset> presets) {
  std::vector<Preset> kept;
  kept.reserve(presets.size());
  QSet<QString> ids;
  for (Preset& preset : presets) {
    // The first preset with an id wins: for ids A, B, A the result holds A and B, and the later A
    // is neither clamped nor kept.
    if (preset.isBuiltin() || ids.contains(preset.id)) continue;
    ids.insert(preset.id);
    preset.trace = withinLimits(preset.trace);
    if (preset.output) preset.output = withinLimits(*preset.output);
    kept.push_back(std::move(preset));
  }
  return kept;
}

}  // namespace sketchloom
