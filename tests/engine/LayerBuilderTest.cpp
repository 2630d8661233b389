#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sketchloom/ColorLayers.h"

using namespace sketchloom;
using ColorLayers::LayerItem;

TEST(LayerOrderTest, IdsCountRepeatsOfTheRoundedColourText) {
  const std::vector<RGB> colors = {{51, 102, 204},   {51.4, 101.6, 204.2}, {255, 0, 0},
                                   {50.5, 102, 204}, {300, -4, 0},         {255, 0, 0.49}};
  const std::vector<std::string> expected = {"#3366cc",   "#3366cc-2", "#ff0000",
                                             "#3366cc-3", "#ff0000-2", "#ff0000-3"};
  EXPECT_EQ(ColorLayers::layerIDs(colors), expected);
}

TEST(LayerOrderTest, CoverageThenColourTextThenOpacity) {
  const auto item = [](RGB color, float weight, double opacity) {
    return LayerItem{color, {}, weight, opacity};
  };
  std::vector<LayerItem> items = {
      item({255, 0, 0}, 10, 1),                            // equal sum: after #0000ff
      item({0, 0, 255}, 10, 1),   item({9, 9, 9}, 50, 1),  // largest sum first
      item({0, 0, 255}, 10, 0.5),                          // same text and sum: lower opacity after
      item({0, 0, 255.4}, 10, 1),  // same in all three keys: keeps its place
  };
  ColorLayers::sortForPainting(items);
  std::vector<std::pair<std::string, double>> order;
  for (const LayerItem& i : items) order.emplace_back(i.color.hexString(), i.opacity);
  const std::vector<std::pair<std::string, double>> expected = {
      {"#090909", 1}, {"#0000ff", 1}, {"#0000ff", 1}, {"#0000ff", 0.5}, {"#ff0000", 1}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(items[1].color.b, 255);
  EXPECT_EQ(items[2].color.b, 255.4);

  const std::vector<TracedLayer> layers =
      ColorLayers::makeLayers(ColorLayers::layerIDs({items[0].color, items[1].color, items[2].color,
                                                     items[3].color, items[4].color}),
                              items);
  ASSERT_EQ(layers.size(), 5u);
  EXPECT_EQ(layers[2].id, "#0000ff-2");
  EXPECT_EQ(layers[3].id, "#0000ff-3");
  EXPECT_EQ(layers[3].opacity, 0.5);
  EXPECT_FALSE(layers[0].name);
}
