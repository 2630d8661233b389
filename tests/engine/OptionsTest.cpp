/*
 * Tests how trace, output and frame options are decoded from JSON and encoded back. Decoding an
 * empty object gives the defaults. Wrong value types throw DecodingError, while some output values
 * of the right type but out of range are clamped or dropped to their defaults. Encoding leaves out
 * unset optional keys and refuses non-finite numbers, and full settings come back unchanged after
 * a trip through text. The last test checks the fill string a layer gets under each fill option.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "sketchloom/Options.h"

using namespace sketchloom;
using nlohmann::json;

namespace {

// Each helper parses text and then decodes it, so a bad parse also throws DecodingError, as the
// truncated text at 692 shows.
TraceOptions traceFrom(const char* text) { return decodeTraceOptions(parseJSON(text)); }
OutputOptions outputFrom(const char* text) { return decodeOutputOptions(parseJSON(text)); }

}  // namespace

// Trace, output and frame objects need no keys, but an RGB needs its components and
// ConversionSettings needs both "trace" and "output".
TEST(OptionsJSONTest, EmptyObjectsDecodeToDefaults) {
  EXPECT_EQ(traceFrom("{}"), TraceOptions{});
  EXPECT_EQ(outputFrom("{}"), OutputOptions{});
  EXPECT_EQ(decodeFrameOptions(json::object()), FrameOptions{});
  EXPECT_THROW(decodeRGB(json::object()), DecodingError);
  EXPECT_THROW(decodeConversionSettings(json::object()), DecodingError);
  EXPECT_EQ(decodeConversionSettings(parseJSON(R"({"trace":{},"output":{}})")),
            ConversionSettings{});
}

TEST(OptionsJSONTest, TraceOptionsDecodingRules) {
  struct Case {
    const char* json;
    TraceOptions expected;
  };
  TraceOptions stored;
  stored.threshold = 2;  // never clamped
  stored.cornerAngle = 45;
  stored.colorCount = 4;
  stored.pixelExact = true;
  TraceOptions nulls;  // null means absent
  // Key names are case sensitive, unknown keys are ignored, and a whole-valued float such as 3.0
  // is accepted as a count where 2.5 is not.
  const Case cases[] = {
      {R"({"threshold":2,"cornerAngle":45,"colorCount":4,"pixelExact":true})", stored},
      {R"({"threshold":null,"colorCount":null,"pixelExact":null})", nulls},
      {R"({"tolerance":0.5,"unknown":"ignored","Threshold":"case matters"})",
       [] {
         TraceOptions o;
         o.tolerance = 0.5;
         return o;
       }()},
      {R"({"colorCount":3.0})",
       [] {
         TraceOptions o;
         o.colorCount = 3;
         return o;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(traceFrom(c.json), c.expected) << c.json;
}

TEST(OptionsJSONTest, WrongTypesAreErrors) {
  // pixelExact must be a JSON boolean, so 1 is rejected, and a top-level array is not accepted as
  // an options object.
  const char* traceErrors[] = {
      R"({"threshold":"0.5"})", R"({"cornerAngle":true})", R"({"colorCount":2.5})",
      R"({"colorCount":"4"})",  R"({"pixelExact":1})",     R"([])",
  };
  for (const char* text : traceErrors) EXPECT_THROW(traceFrom(text), DecodingError) << text;

  // customColor must be an object with all three components numeric; a hex string or a missing "b"
  // fails.
  const char* outputErrors[] = {
      R"({"responsive":"yes"})",
      R"({"decimals":2.5})",
      R"({"decimals":"2"})",
      R"({"optimizePaths":0})",
      R"({"customColor":{"r":1,"g":2}})",
      R"({"customColor":{"r":1,"g":2,"b":"3"}})",
      R"({"customColor":"#000000"})",
  };
  for (const char* text : outputErrors) EXPECT_THROW(outputFrom(text), DecodingError) << text;

  // On its own, decodeFillOption rejects unknown names (case matters: the encoded default is
  // "detected") and non-strings, whereas inside output options such fill values fall back to the
  // default.
  EXPECT_THROW(decodeFillOption(json("Detected")), DecodingError);
  EXPECT_THROW(decodeFillOption(json(1)), DecodingError);
  EXPECT_EQ(decodeFillOption(json("currentColor")), FillOption::currentColor);
  EXPECT_THROW(parseJSON("{\"threshold\":"), DecodingError);
  EXPECT_THROW(decodeConversionSettings(parseJSON(R"({"trace":{}})")), DecodingError);
  EXPECT_THROW(decodeConversionSettings(parseJSON(R"({"trace":{},"output":{"decimals":"x"}})")),
               DecodingError);
}

TEST(OptionsJSONTest, OutputOptionsRepairsAndClamps) {
  struct Case {
    const char* json;
    OutputOptions expected;
  };
  auto with = [](auto change) {
    OutputOptions o;
    change(o);
    return o;
  };
  // decimals is clamped into 0 to 3 and padding is capped at 64. Negative padding and a size of
  // zero or less keep their defaults, while sibling keys such as square survive. A frame that is
  // not an object is ignored. customColor components stay unclamped here: 300 and -1 are kept as
  // given.
  const Case cases[] = {
      {R"({"fill":"rainbow","decimals":1})", with([](OutputOptions& o) { o.decimals = 1; })},
      {R"({"fill":7})", OutputOptions{}},
      {R"({"fill":"custom","customColor":{"r":300,"g":-1,"b":0.5}})", with([](OutputOptions& o) {
         o.fill = FillOption::custom;
         o.customColor = {300, -1, 0.5};
       })},
      {R"({"decimals":7})", with([](OutputOptions& o) { o.decimals = 3; })},
      {R"({"decimals":-1})", with([](OutputOptions& o) { o.decimals = 0; })},
      {R"({"frame":{"padding":"wide"},"responsive":true})",
       with([](OutputOptions& o) { o.responsive = true; })},
      {R"({"frame":[1,2]})", OutputOptions{}},
      {R"({"frame":{"padding":100}})", with([](OutputOptions& o) { o.frame.padding = 64; })},
      {R"({"frame":{"padding":-5}})", OutputOptions{}},
      {R"({"frame":{"size":0}})", OutputOptions{}},
      {R"({"frame":{"size":-3,"square":true}})",
       with([](OutputOptions& o) { o.frame.square = true; })},
      {R"({"frame":{"size":48,"trimToContent":true}})", with([](OutputOptions& o) {
         o.frame.size = 48;
         o.frame.trimToContent = true;
       })},
  };
  for (const Case& c : cases) EXPECT_EQ(outputFrom(c.json), c.expected) << c.json;
}

TEST(OptionsJSONTest, EncodingWritesOptionalKeysOnlyWhenPresent) {
  const json plain = toJSON(TraceOptions{});
  // The default TraceOptions encodes to exactly five keys, since colorCount is written only when
  // set.
  EXPECT_EQ(plain.size(), 5u);
  EXPECT_FALSE(plain.contains("colorCount"));
  TraceOptions counted;
  counted.colorCount = 4;
  EXPECT_EQ(toJSON(counted).at("colorCount"), 4);
  EXPECT_FALSE(toJSON(FrameOptions{}).contains("size"));
  EXPECT_EQ(toJSON(OutputOptions{}).at("fill"), "detected");
}

// The values include fractions such as 12.5 and 0.05, and equality is exact, so text encoding must
// not lose any digits.
TEST(OptionsJSONTest, RoundTripsThroughText) {
  ConversionSettings s;
  s.trace.threshold = 0.35;
  s.trace.cornerAngle = 180;
  s.trace.tolerance = 0.05;
  s.trace.minArea = 0;
  s.trace.colorCount = 8;
  s.trace.pixelExact = true;
  s.output.fill = FillOption::custom;
  s.output.customColor = {12.5, 200, 255};
  s.output.responsive = true;
  s.output.decimals = 0;
  s.output.optimizePaths = false;
  s.output.frame = FrameOptions{true, 12.25, true, 128};
  const std::string text = encodeJSONText(toJSON(s));
  EXPECT_EQ(decodeConversionSettings(parseJSON(text)), s);
  EXPECT_EQ(decodeTraceOptions(parseJSON(encodeJSONText(toJSON(s.trace)))), s.trace);
  EXPECT_EQ(decodeOutputOptions(parseJSON(encodeJSONText(toJSON(s.output)))), s.output);
  EXPECT_EQ(decodeFrameOptions(toJSON(s.output.frame)), s.output.frame);
  EXPECT_EQ(decodeRGB(toJSON(s.output.customColor)), s.output.customColor);
  for (FillOption fill : allFillOptions) EXPECT_EQ(decodeFillOption(toJSON(fill)), fill);
}

// NaN or infinity anywhere, even nested in the frame's padding, throws EncodingError;
// encodeJSONText checks a raw json value too.
TEST(OptionsJSONTest, NonFiniteNumbersDoNotEncode) {
  TraceOptions t;
  t.threshold = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(toJSON(t), EncodingError);
  OutputOptions o;
  o.customColor.g = std::numeric_limits<double>::infinity();
  EXPECT_THROW(toJSON(o), EncodingError);
  o = OutputOptions{};
  o.frame.padding = -std::numeric_limits<double>::infinity();
  EXPECT_THROW(toJSON(ConversionSettings{{}, o}), EncodingError);
  EXPECT_THROW(encodeJSONText(json(std::nan(""))), EncodingError);
}

TEST(OptionsTest, FillValueFollowsTheFillOption) {
  TracedLayer layer{"#3366cc", {51, 102, 204}, {}, 1, std::nullopt};
  OutputOptions o;
  EXPECT_EQ(o.fillValue(layer), "#3366cc");
  o.fill = FillOption::currentColor;
  EXPECT_EQ(o.fillValue(layer), "currentColor");
  EXPECT_EQ(o.effectiveColor(layer), layer.color);
  // Custom colour components are rounded and clamped when written: 255.5 gives ff, -3 gives 00 and
  // 127.5 gives 80, which is 128.
  o.fill = FillOption::custom;
  o.customColor = {255.5, -3, 127.5};
  EXPECT_EQ(o.fillValue(layer), "#ff0080");
}
