/*
 * Checks that applying a map of layer edits, keyed by layer id, to a traced result drops layers,
 * renames and recolours them, and leaves the rest untouched. Each table row names its case, its
 * edits and the layers expected to survive, in order. The loop compares each surviving layer
 * against that list.
 */
#include "model/LayerEdit.h"

#include <gtest/gtest.h>

namespace sketchloom {
namespace {

// Every layer gets opacity 0.5 and the same one-line contour, so any survivor's outline can be
// checked against the first layer's.
TracedLayer layer(const std::string& id, RGB color, std::optional<std::string> name = {}) {
  TracedLayer l;
  l.id = id;
  l.color = color;
  l.opacity = 0.5;
  l.contours.push_back(Contour{Vec{1, 2}, {Segment::line(Vec{3, 4})}});
  l.name = std::move(name);
  return l;
}

// Grey is not in the sample, so a grey layer in the result can only come from an edit.
const RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, grey{128, 128, 128};

// A 40×30 result whose two blue layers differ only by an id suffix, so an edit to one must leave
// the other blue. Only the green layer has a name, which shows whether an edit clears or keeps it.
TraceResult sample() {
  return TraceResult{40,
                     30,
                     {layer("#ff0000", red), layer("#00ff00", green, "kept?"),
                      layer("#0000ff", blue), layer("#0000ff-2", blue)}};
}

// Each edit holds an optional name, an optional colour and two flags. In the table, setting either
// flag removes the layer.
struct Case {
  const char* what;
  LayerEdits edits;
  // Per surviving layer: id, name, colour, in order.
  std::vector<std::tuple<std::string, std::optional<std::string>, RGB>> expected;
};

TEST(LayerEdit, ApplyingTable) {
  const std::vector<Case> cases = {
      {"empty map leaves the result alone",
       {},
       {{"#ff0000", {}, red},
        {"#00ff00", "kept?", green},
        {"#0000ff", {}, blue},
        {"#0000ff-2", {}, blue}}},
      {"hidden and deleted layers are left out",
       {{"#ff0000", {{}, {}, true, false}},
        {"#0000ff", {{}, {}, false, true}},
        {"#0000ff-2", {{}, {}, true, true}}},
       {{"#00ff00", "kept?", green}}},
      {"rename and recolour, order kept whatever the map order",
       {{"#0000ff-2", {"Shadow", grey, false, false}}, {"#ff0000", {"Heart", {}, false, false}}},
       {{"#ff0000", "Heart", red},
        {"#00ff00", "kept?", green},
        {"#0000ff", {}, blue},
        {"#0000ff-2", "Shadow", grey}}},
      {"an entry without a name clears the name; without a colour keeps the traced one",
       {{"#00ff00", {{}, {}, false, false}}},
       {{"#ff0000", {}, red},
        {"#00ff00", {}, green},
        {"#0000ff", {}, blue},
        {"#0000ff-2", {}, blue}}},
      {"a colour without a name",
       {{"#0000ff", {{}, grey, false, false}}},
       {{"#ff0000", {}, red},
        {"#00ff00", "kept?", green},
        {"#0000ff", {}, grey},
        {"#0000ff-2", {}, blue}}},
      {"entries for absent ids change nothing",
       {{"#123456", {"Ghost", grey, true, true}}},
       {{"#ff0000", {}, red},
        {"#00ff00", "kept?", green},
        {"#0000ff", {}, blue},
        {"#0000ff-2", {}, blue}}},
      {"hiding everything leaves an empty drawing of the same size",
       {{"#ff0000", {{}, {}, true, false}},
        {"#00ff00", {{}, {}, true, false}},
        {"#0000ff", {{}, {}, true, false}},
        {"#0000ff-2", {{}, {}, false, true}}},
       {}},
  };
  const TraceResult original = sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unedited original is reused, so every case starts from the same four layers.
    const TraceResult edited = applying(original, c.edits);
    EXPECT_EQ(edited.width, 40);
    EXPECT_EQ(edited.height, 30);
    ASSERT_EQ(edited.layers.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const auto& [id, name, color] = c.expected[i];
      const TracedLayer& got = edited.layers[i];
      EXPECT_EQ(got.id, id);
      EXPECT_EQ(got.name, name);
      EXPECT_EQ(got.color, color);
      // Outlines and opacity are never edited.
      EXPECT_EQ(got.contours, original.layers[0].contours);
      EXPECT_EQ(got.opacity, 0.5);
    }
  }
  // With no edits, the whole result must equal the input, including fields the loop doesn't check.
  EXPECT_EQ(applying(original, {}), original);
}

}  // namespace
}  // namespace sketchloom
