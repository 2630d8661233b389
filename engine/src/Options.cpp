/*
 * Converts the trace, frame and output option structs to and from nlohmann JSON. Encoding throws
 * EncodingError on any non-finite number rather than writing it. Decoding first requires an
 * object, then starts from each struct's own defaults. A missing or null key keeps the default,
 * and a wrongly typed value throws DecodingError. Some fields are clamped instead of rejected, and
 * output decoding falls back to defaults for a bad fill or frame. parseJSON and encodeJSONText
 * wrap the library's text conversion, so callers only ever see DecodingError or EncodingError.
 */
#include "sketchloom/Options.h"

#include <cmath>

namespace sketchloom {

using nlohmann::json;

namespace {

// The key names the field in the error, so a bad value can be traced to the setting it came from.
double finite(double v, const char* key) {
  if (!std::isfinite(v)) throw EncodingError(std::string("non-finite number for \"") + key + "\"");
  return v;
}

// A key that is missing or null counts as absent.
const json* present(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

void requireObject(const json& value, const char* what) {
  if (!value.is_object()) throw DecodingError(std::string(what) + ": expected an object");
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw DecodingError(std::string("\"") + key + "\": expected " + expected);
}

// An integer JSON value is also accepted here and read as a double.
double number(const json& object, const char* key, double fallback) {
  const json* v = present(object, key);
  if (!v) return fallback;
  if (!v->is_number()) wrongType(key, "a number");
  return v->get<double>();
}

bool boolean(const json& object, const char* key, bool fallback) {
  const json* v = present(object, key);
  if (!v) return fallback;
  if (!v->is_boolean()) wrongType(key, "a Boolean");
  return v->get<bool>();
}

// An integer key; a JSON number with a fraction is not an integer.
std::optional<long long> integer(const json& object, const char* key) {
  const json* v = present(object, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // Whole-valued floats such as 3.0 are taken as 3, while 3.5 falls through to the error. The
    // 9.2e18 bound keeps the cast inside the long long range.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return (long long)d;
  }
  // wrongType never returns, so the function needs no return after it.
  wrongType(key, "an integer");
}

// Clamps into [lower, upper] before narrowing, so the cast cannot overflow; for example, 5 with
// bounds 0 and 3 gives 3.
int clampToInt(long long v, long long lower, long long upper) {
  return int(v < lower ? lower : (v > upper ? upper : v));
}

}  // namespace

std::string_view rawValue(FillOption fill) {
  switch (fill) {
    case FillOption::detected:
      return "detected";
    case FillOption::currentColor:
      return "currentColor";
    case FillOption::custom:
      return "custom";
  }
  // Reached only for a value outside the listed enumerators.
  return "detected";
}

std::optional<FillOption> fillOptionFromRawValue(std::string_view raw) {
  // Matches against the same text rawValue produces, so encoding and decoding stay in step;
  // unknown text gives nullopt.
  for (FillOption fill : allFillOptions)
    if (rawValue(fill) == raw) return fill;
  return std::nullopt;
}

RGB OutputOptions::effectiveColor(const TracedLayer& layer) const {
  // custom uses the stored customColor, and the other fills keep the traced layer's own colour.
  return fill == FillOption::custom ? customColor : layer.color;
}

std::string OutputOptions::fillValue(const TracedLayer& layer) const {
  // Emits the CSS keyword so the output inherits its colour, instead of a fixed hex value.
  if (fill == FillOption::currentColor) return "currentColor";
  return effectiveColor(layer).hexString();
}

json toJSON(const TraceOptions& o) {
  json j = {{"threshold", finite(o.threshold, "threshold")},
            {"cornerAngle", finite(o.cornerAngle, "cornerAngle")},
            {"tolerance", finite(o.tolerance, "tolerance")},
            {"minArea", finite(o.minArea, "minArea")},
            {"pixelExact", o.pixelExact}};
  // Written only when a count is set, so an empty count produces no key at all.
  if (o.colorCount) j["colorCount"] = *o.colorCount;
  return j;
}

json toJSON(const FrameOptions& o) {
  json j = {{"trimToContent", o.trimToContent},
            {"padding", finite(o.padding, "padding")},
            {"square", o.square}};
  if (o.size) j["size"] = *o.size;
  return j;
}

json toJSON(const RGB& c) {
  return {{"r", finite(c.r, "r")}, {"g", finite(c.g, "g")}, {"b", finite(c.b, "b")}};
}

json toJSON(FillOption fill) { return std::string(rawValue(fill)); }

json toJSON(const OutputOptions& o) {
  return {{"fill", toJSON(o.fill)},           {"customColor", toJSON(o.customColor)},
          {"responsive", o.responsive},       {"decimals", o.decimals},
          {"optimizePaths", o.optimizePaths}, {"frame", toJSON(o.frame)}};
}

json toJSON(const ConversionSettings& s) {
  return {{"trace", toJSON(s.trace)}, {"output", toJSON(s.output)}};
}

TraceOptions decodeTraceOptions(const json& j) {
  requireObject(j, "TraceOptions");
  TraceOptions o;
  // Each number defaults to the value the freshly constructed struct already holds.
  o.threshold = number(j, "threshold", o.threshold);
  o.cornerAngle = number(j, "cornerAngle", o.cornerAngle);
  o.tolerance = number(j, "tolerance", o.tolerance);
  o.minArea = number(j, "minArea", o.minArea);
  if (auto count = integer(j, "colorCount")) {
    // Out-of-range counts are rejected instead of truncated; 3000000000, for example, throws.
    if (*count < INT32_MIN || *count > INT32_MAX) wrongType("colorCount", "a 32-bit integer");
    o.colorCount = int(*count);
  }
  o.pixelExact = boolean(j, "pixelExact", o.pixelExact);
  return o;
}

FrameOptions decodeFrameOptions(const json& j) {
  requireObject(j, "FrameOptions");
  FrameOptions o;
  o.trimToContent = boolean(j, "trimToContent", o.trimToContent);
  const double padding = number(j, "padding", o.padding);
  // Clamped rather than rejected: -2 becomes 0 and 100 becomes 64.
  o.padding = padding <= 0 ? 0 : (padding > 64 ? 64 : padding);
  o.square = boolean(j, "square", o.square);
  // A size of zero or less is ignored and the default is kept; a size above INT32_MAX is capped.
  if (auto size = integer(j, "size"); size && *size > 0) o.size = clampToInt(*size, 1, INT32_MAX);
  return o;
}

RGB decodeRGB(const json& j) {
  requireObject(j, "RGB");
  RGB c;
  // Unlike the other decoders, all three channels are required and none has a fallback.
  double* channels[3] = {&c.r, &c.g, &c.b};
  const char* keys[3] = {"r", "g", "b"};
  for (int i = 0; i < 3; ++i) {
    const json* v = present(j, keys[i]);
    if (!v) throw DecodingError(std::string("\"") + keys[i] + "\": missing");
    if (!v->is_number()) wrongType(keys[i], "a number");
    *channels[i] = v->get<double>();
  }
  return c;
}

FillOption decodeFillOption(const json& j) {
  // This decoder is strict, whereas decodeOutputOptions quietly tolerates a bad fill.
  if (!j.is_string()) throw DecodingError("FillOption: expected text");
  if (auto fill = fillOptionFromRawValue(j.get_ref<const std::string&>())) return *fill;
  throw DecodingError("FillOption: unknown value \"" + j.get<std::string>() + "\"");
}

OutputOptions decodeOutputOptions(const json& j) {
  requireObject(j, "OutputOptions");
  OutputOptions o;
  // A non-string fill keeps the default, and unknown text becomes detected instead of failing.
  if (const json* fill = present(j, "fill"); fill && fill->is_string())
    o.fill =
        fillOptionFromRawValue(fill->get_ref<const std::string&>()).value_or(FillOption::detected);
  // A present customColor must be complete; its errors propagate.
  if (const json* color = present(j, "customColor")) o.customColor = decodeRGB(*color);
  o.responsive = boolean(j, "responsive", o.responsive);
  if (auto decimals = integer(j, "decimals")) o.decimals = clampToInt(*decimals, 0, 3);
  o.optimizePaths = boolean(j, "optimizePaths", o.optimizePaths);
  if (const json* frame = present(j, "frame")) {
    // An invalid frame resets to the default frame rather than rejecting the whole output section.
    try {
      o.frame = decodeFrameOptions(*frame);
    } catch (const DecodingError&) {
      o.frame = FrameOptions{};
    }
  }
  return o;
}

ConversionSettings decodeConversionSettings(const json& j) {
  requireObject(j, "ConversionSettings");
  const json* trace = present(j, "trace");
  const json* output = present(j, "output");
  // Both sections must be present, unlike the fields inside them.
  if (!trace) throw DecodingError("\"trace\": missing");
  if (!output) throw DecodingError("\"output\": missing");
  return ConversionSettings{decodeTraceOptions(*trace), decodeOutputOptions(*output)};
}

json parseJSON(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Library parse errors are rewrapped, so callers catch only DecodingError.
    throw DecodingError(std::string("not JSON: ") + e.what());
  }
}

namespace {

// nlohmann writes a non-finite number as null; stored settings must rather fail
// to encode than come back as something else.
void requireFinite(const json& j) {
  // The check recurses into arrays and objects, because a nested NaN would otherwise be dumped
  // silently as null.
  if (j.is_number_float() && !std::isfinite(j.get<double>()))
    throw EncodingError("non-finite number");
  if (j.is_structured())
    for (const json& child : j) requireFinite(child);
}

}  // namespace

std::string encodeJSONText(const json& j) {
  requireFinite(j);
  try {
    // An indent of -1 means compact output, and the strict handler throws on invalid UTF-8 instead
    // of replacing it.
    return j.dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (const json::exception& e) {
    throw EncodingError(e.what());
  }
}

}  // namespace sketchloom
