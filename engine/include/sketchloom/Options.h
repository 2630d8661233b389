#pragma once

// The two option records that steer a conversion, and their stored JSON forms.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sketchloom/Geometry.h"

namespace sketchloom {

template <class T>
struct ClosedRange {
  T lower;
  T upper;
  bool contains(T v) const { return lower <= v && v <= upper; }
  T clamp(T v) const { return v < lower ? lower : (v > upper ? upper : v); }
};

// How a bitmap becomes layers of outlines. The engine does not clamp these.
struct TraceOptions {
  double threshold = 0.5;         // coverage level the outlines follow
  double cornerAngle = 70;        // degrees; a sharper turn is a corner, 180 = none
  double tolerance = 0.2;         // pixels between a fitted curve and its outline
  double minArea = 1.0;           // square pixels; smaller outlines are dropped
  std::optional<int> colorCount;  // colour layers; absent = automatic
  bool pixelExact = false;        // follow pixel edges with straight lines

  static constexpr ClosedRange<double> thresholdRange{0.1, 0.9};
  static constexpr ClosedRange<double> cornerAngleRange{30, 180};
  static constexpr ClosedRange<double> toleranceRange{0.05, 1.0};
  static constexpr ClosedRange<double> minAreaRange{0, 50};

  friend bool operator==(const TraceOptions&, const TraceOptions&) = default;
};

enum class FillOption { detected, currentColor, custom };

inline constexpr std::array<FillOption, 3> allFillOptions{
    FillOption::detected, FillOption::currentColor, FillOption::custom};

// "detected", "currentColor", "custom".
std::string_view rawValue(FillOption fill);
std::optional<FillOption> fillOptionFromRawValue(std::string_view raw);

// The canvas of written artwork.
struct FrameOptions {
  bool trimToContent = false;  // crop to the bounds of the outlines
  double padding = 0;          // output units around the content
  bool square = false;         // make the canvas square
  std::optional<int> size;     // fixed square output size; absent = none

  static constexpr ClosedRange<double> paddingRange{0, 64};
  static constexpr std::array<int, 7> standardSizes{16, 20, 24, 32, 48, 64, 128};

  friend bool operator==(const FrameOptions&, const FrameOptions&) = default;
};

// How a result is framed and written.
struct OutputOptions {
  FillOption fill = FillOption::detected;
  RGB customColor{0, 0, 0};   // used when fill is custom
  bool responsive = false;    // scale to the container instead of a fixed size
  int decimals = 2;           // fraction digits of written numbers
  bool optimizePaths = true;  // shorter relative path data
  FrameOptions frame;

  static constexpr ClosedRange<int> decimalsRange{0, 3};

  friend bool operator==(const OutputOptions&, const OutputOptions&) = default;

  // The custom colour when fill is custom, otherwise the layer's own colour.
  RGB effectiveColor(const TracedLayer& layer) const;
  // "currentColor", or the hex text of the effective colour.
  std::string fillValue(const TracedLayer& layer) const;
};

struct ConversionSettings {
  TraceOptions trace;
  OutputOptions output;

  friend bool operator==(const ConversionSettings&, const ConversionSettings&) = default;
};

// Malformed stored data. The message names the first offending key.
class DecodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value JSON cannot hold (a number that is not finite).
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Encoding throws EncodingError on non-finite numbers.
nlohmann::json toJSON(const TraceOptions& options);
nlohmann::json toJSON(const FrameOptions& options);
nlohmann::json toJSON(const OutputOptions& options);
nlohmann::json toJSON(const RGB& color);
nlohmann::json toJSON(FillOption fill);
nlohmann::json toJSON(const ConversionSettings& settings);

// Decoding is tolerant where the stored forms say so and throws DecodingError
// otherwise; nothing partial survives an error.
TraceOptions decodeTraceOptions(const nlohmann::json& json);
FrameOptions decodeFrameOptions(const nlohmann::json& json);
OutputOptions decodeOutputOptions(const nlohmann::json& json);
RGB decodeRGB(const nlohmann::json& json);
FillOption decodeFillOption(const nlohmann::json& json);
ConversionSettings decodeConversionSettings(const nlohmann::json& json);

// Parses text (throwing DecodingError when it is not JSON) and decodes it.
nlohmann::json parseJSON(std::string_view text);

// Serialises JSON as compact text; throws EncodingError where a number is not
// finite.
std::string encodeJSONText(const nlohmann::json& json);

}  // namespace sketchloom
