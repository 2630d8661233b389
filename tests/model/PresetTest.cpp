/*
 * Tests the Preset value type on its own: the three built-in presets and their trace options, the
 * JSON form presets are stored in and read back from, which inputs decoding rejects with
 * DecodingError, equality, and the refusal to encode non-finite numbers with EncodingError. A
 * preset's output options are optional. Its JSON carries an output key only when they are present,
 * and a null output reads back as absent.
 */
#include "model/Preset.h"

#include <gtest/gtest.h>

namespace sketchloom {
namespace {

using nlohmann::json;

// Sets non-default trace and output values, a non-ASCII name and a fractional colour channel, so a
// round trip must carry each of them.
Preset userPreset() {
  Preset preset;
  preset.id = QStringLiteral("0F8C2C4E-3B1A-4C55-9E1D-2A7B6C5D4E3F");
  preset.name = QStringLiteral("Sharp \u00e9t\u00e9");
  preset.trace.threshold = 0.35;
  preset.trace.colorCount = 4;
  OutputOptions output;
  output.fill = FillOption::custom;
  output.customColor = RGB{12.5, 200, 255};
  output.decimals = 1;
  output.frame.size = 64;
  preset.output = output;
  return preset;
}

TEST(PresetTest, BuiltinsAreIconLogoAndPixelArtWithoutOutputOptions) {
  const auto& presets = builtinPresets();
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_EQ(presets[0].id, "builtin.icon");
  EXPECT_EQ(presets[0].name, "Icon");
  EXPECT_EQ(presets[0].trace, TraceOptions{});

  EXPECT_EQ(presets[1].id, "builtin.logo");
  EXPECT_EQ(presets[1].name, "Logo");
  TraceOptions logo;
  logo.cornerAngle = 60;
  logo.tolerance = 0.1;
  logo.minArea = 4.0;
  EXPECT_EQ(presets[1].trace, logo);

  EXPECT_EQ(presets[2].id, "builtin.pixel-art");
  EXPECT_EQ(presets[2].name, "Pixel Art");
  TraceOptions pixelArt;
  pixelArt.minArea = 0;
  pixelArt.pixelExact = true;
  EXPECT_EQ(presets[2].trace, pixelArt);

  for (const Preset& preset : presets) {
    EXPECT_FALSE(preset.output.has_value());
    EXPECT_TRUE(preset.isBuiltin());
  }
  EXPECT_FALSE(userPreset().isBuiltin());
}

TEST(PresetTest, RoundTripsThroughStoredText) {
  Preset withoutOutput = userPreset();
  withoutOutput.output.reset();
  // Covers a preset with output, one without and a built-in; the encoded text is printed on
  // failure.
  for (const Preset& preset : {userPreset(), withoutOutput, builtinPresets()[2]}) {
    const std::string text = encodeJSONText(toJSON(preset));
    EXPECT_EQ(decodePreset(parseJSON(text)), preset) << text;
  }
  const std::vector<Preset> list{userPreset(), builtinPresets()[1]};
  EXPECT_EQ(decodePresets(parseJSON(encodeJSONText(toJSON(list)))), list);
}

TEST(PresetTest, AbsentOutputIsWrittenWithoutTheKeyAndNullReadsAsAbsent) {
  Preset preset = userPreset();
  preset.output.reset();
  const json j = toJSON(preset);
  EXPECT_FALSE(j.contains("output"));
  // Only id, name and trace remain.
  EXPECT_EQ(j.size(), 3u);

  const Preset fromNull =
      decodePreset(json::parse(R"({"id":"a","name":"b","trace":{},"output":null,"extra":1})"));
  EXPECT_FALSE(fromNull.output.has_value());
  EXPECT_EQ(fromNull.trace, TraceOptions{});
}

TEST(PresetTest, MalformedPresetsFailToDecode) {
  // Each text lacks a required key, has a wrong JSON type, or holds an incomplete colour
  // (customColor with only r); a top-level array is not a preset.
  const char* cases[] = {
      R"({"name":"b","trace":{}})",                          // no id
      R"({"id":"a","trace":{}})",                            // no name
      R"({"id":"a","name":"b"})",                            // no trace
      R"({"id":"a","name":7,"trace":{}})",                   // name not text
      R"({"id":"a","name":"b","trace":[]})",                 // trace not an object
      R"({"id":"a","name":"b","trace":{"threshold":"x"}})",  // malformed options
      R"({"id":"a","name":"b","trace":{},"output":3})",      // output not an object
      R"({"id":"a","name":"b","trace":{},"output":{"customColor":{"r":1}}})",
      R"([])",
  };
  for (const char* text : cases)
    EXPECT_THROW(decodePreset(json::parse(text)), DecodingError) << text;
}

TEST(PresetTest, ListWithOneBadElementFailsAsAWhole) {
  const json list =
      json::parse(R"([{"id":"a","name":"A","trace":{}},{"id":"b","name":"B","output":{}}])");
  // The second element has no trace, so the whole list fails rather than yielding the first.
  EXPECT_THROW(decodePresets(list), DecodingError);
  // An object where a list is expected fails; an empty array decodes to an empty list.
  EXPECT_THROW(decodePresets(json::parse("{}")), DecodingError);
  EXPECT_TRUE(decodePresets(json::array()).empty());
}

TEST(PresetTest, EqualityCountsWhetherOutputIsPresent) {
  Preset a = userPreset();
  Preset b = a;
  EXPECT_EQ(a, b);
  // No output and default output differ.
  b.output = OutputOptions{};
  a.output.reset();
  EXPECT_NE(a, b);
  b.output.reset();
  EXPECT_EQ(a, b);
  b.name = QStringLiteral("Other");
  EXPECT_NE(a, b);
}

TEST(PresetTest, NonFiniteOptionsRefuseToEncode) {
  Preset preset = userPreset();
  preset.trace.tolerance = std::numeric_limits<double>::infinity();
  // Infinity has no JSON form, so encoding throws.
  EXPECT_THROW(toJSON(preset), EncodingError);
}

}  // namespace
}  // namespace sketchloom
