// The model's derived lookups over real trace items.

#include <gtest/gtest.h>

#include <QImage>

#include "IniFile.h"
#include "model/AppModel.h"
#include "model/DisplayColor.h"
#include "model/TraceItem.h"

namespace sketchloom {
namespace {

using testing::IniFile;

// A 10 × 4 result of two layers, each one rectangle.
TraceResult twoRectangles() {
  // Builds a closed-looking rectangle from the start point (x0, y0) and three line segments to the
  // other corners. No segment back to the start is added here.
  const auto rectangle = [](double x0, double y0, double x1, double y1) {
    Contour contour{{x0, y0}, {}};
    contour.segments = {Segment::line({x1, y0}), Segment::line({x1, y1}), Segment::line({x0, y1})};
    return contour;
  };
  TraceResult result;
  result.width = 10;
  result.height = 4;
  // Two layers: a full 10 × 4 rectangle in #102030 at opacity 1, and a red 4 × 2 rectangle from
  // (2, 1) to (6, 3) at opacity 0.5. The hex texts are the keys that LayerEdits uses later to hide
  // or recolour a layer.
  result.layers = {TracedLayer{"#102030", RGB{16, 32, 48}, {rectangle(0, 0, 10, 4)}, 1, {}},
                   TracedLayer{"#ff0000", RGB{255, 0, 0}, {rectangle(2, 1, 6, 3)}, 0.5, {}}};
  return result;
}

// The lookups never trace; an engine that finds nothing is enough.
class NoTraceEngine final : public TraceEngine {
 public:
  // Returning no outcome means nothing here ever produces a result. The tests install results
  // themselves with setResult.
  std::optional<TraceOutcome> trace(const ImageBitmap&, const TraceOptions&,
                                    const CancelToken&) const override {
    return std::nullopt;
  }
  AccuracyOutcome measure(const TraceResult&, const ImageBitmap&,
                          const CancelToken&) const override {
    return {};
  }
};

class AppModelLookupsTest : public ::testing::Test {
 protected:
  // settings is declared after ini and before model, so the INI file exists before it is opened
  // and the QSettings exists before the model reads it. Reordering these members would hand the
  // model a null settings object.
  AppModelLookupsTest() : settings(ini.open()), model(*settings) {}

  AppModel::ItemPointer makeItem(const QString& name) {
    // Any small opaque image will do, because the lookups under test never look at its pixels.
    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    return AppModel::ItemPointer(
        TraceItem::create(image, name, std::nullopt, std::make_shared<NoTraceEngine>()));
  }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
  AppModel model;
};

TEST_F(AppModelLookupsTest, SelectionLookupsKeepListOrder) {
  auto a = makeItem("a"), b = makeItem("b"), c = makeItem("c");
  model.setItems({a, b, c});

  EXPECT_TRUE(model.selectedItems().empty());
  EXPECT_EQ(model.singleSelectedItem(), nullptr);

  // The ids are given as c then a, yet selectedItems returns a, c in the order of the item list.
  // With two items selected, there is no single selected item.
  model.setSelection({c->id(), a->id()});
  EXPECT_EQ(model.selectedItems(), (AppModel::ItemList{a, c}));
  EXPECT_EQ(model.singleSelectedItem(), nullptr);

  model.setSelection({b->id()});
  EXPECT_EQ(model.singleSelectedItem(), b);
  EXPECT_EQ(model.selectedItems(), AppModel::ItemList{b});

  // One id of an image that is no longer open.
  model.setItems({a, c});
  // The selection still holds b's id, but no open item matches it. Both lookups therefore behave
  // as if nothing were selected.
  EXPECT_EQ(model.singleSelectedItem(), nullptr);
  EXPECT_TRUE(model.selectedItems().empty());
}

TEST_F(AppModelLookupsTest, OwnSettingsReplaceTheGlobalOnesWhole) {
  auto item = makeItem("a");
  TraceOptions globalTrace;
  globalTrace.threshold = 0.7;
  OutputOptions globalOutput;
  globalOutput.decimals = 3;
  model.setTraceOptions(globalTrace);
  model.setOutputOptions(globalOutput);
  // With no settings of its own, an item's effective settings are the global trace and output
  // options paired together.
  EXPECT_EQ(model.effectiveSettings(*item), (ConversionSettings{globalTrace, globalOutput}));

  ConversionSettings own;
  own.trace.pixelExact = true;
  // own changes only pixelExact, but it replaces both global halves. Output decimals therefore
  // drop back to the OutputOptions default of 2, not the global 3.
  item->setCustomSettings(own);
  EXPECT_EQ(model.effectiveSettings(*item), own);
  EXPECT_EQ(model.effectiveSettings(*item).output.decimals, 2);
}

TEST_F(AppModelLookupsTest, FramedArtworkUsesTheEditsAndTheEffectiveFrame) {
  auto own = makeItem("own"), global = makeItem("global");
  // An item with no trace result yet has no artwork to frame.
  EXPECT_EQ(model.framedArtwork(*own), std::nullopt);

  own->setResult(twoRectangles());
  global->setResult(twoRectangles());
  ConversionSettings square;
  // Only the own item gets a square frame; global keeps the default global frame options.
  square.output.frame.square = true;
  own->setCustomSettings(square);

  const auto ownArtwork = model.framedArtwork(*own);
  const auto globalArtwork = model.framedArtwork(*global);
  ASSERT_TRUE(ownArtwork && globalArtwork);
  // The square frame makes width equal height. Under default options, global keeps the source size
  // of 10 × 4 and both layers.
  EXPECT_EQ(ownArtwork->width, ownArtwork->height);
  EXPECT_EQ(globalArtwork->width, 10);
  EXPECT_EQ(globalArtwork->height, 4);
  EXPECT_EQ(globalArtwork->layers.size(), 2u);

  LayerEdits edits;
  // Hiding #ff0000 removes the red layer, and recolouring #102030 keeps the remaining layer but
  // with colour (1, 2, 3).
  edits["#ff0000"].isHidden = true;
  edits["#102030"].color = RGB{1, 2, 3};
  global->setLayerEdits(edits);
  const auto edited = model.framedArtwork(*global);
  ASSERT_TRUE(edited);
  ASSERT_EQ(edited->layers.size(), 1u);
  EXPECT_EQ(edited->layers[0].color, (RGB{1, 2, 3}));
  // Under default frame options, framing adds nothing beyond applying the edits to the raw result.
  EXPECT_EQ(*edited, Artwork::unframed(applying(twoRectangles(), edits)));
}

TEST_F(AppModelLookupsTest, PreviewColourFollowsTheEffectiveFill) {
  auto item = makeItem("a");
  const TracedLayer layer = twoRectangles().layers[1];  // red at opacity 0.5
  const auto rgba = [&](ColorScheme scheme) {
    const QColor c = model.previewColor(layer, *item, scheme);
    return std::array<float, 4>{c.redF(), c.greenF(), c.blueF(), c.alphaF()};
  };
  using A = std::array<float, 4>;
  // QColor keeps 16 bits per channel: 0.5 comes back as 0.500008.
  const auto near = [](const A& a, const A& b) {
    for (int i = 0; i < 4; ++i)
      if (std::abs(a[i] - b[i]) > 1e-4f) return false;
    return true;
  };

  // The default fill shows the layer's own colour, with its opacity used as the alpha.
  EXPECT_TRUE(near(rgba(ColorScheme::dark), A{1, 0, 0, 0.5}));

  OutputOptions output;
  output.fill = FillOption::currentColor;
  model.setOutputOptions(output);
  // With currentColor fill and the default checkerboard background, the colour follows the scheme:
  // white on dark, black on light.
  EXPECT_TRUE(near(rgba(ColorScheme::dark), A{1, 1, 1, 0.5}));
  EXPECT_TRUE(near(rgba(ColorScheme::light), A{0, 0, 0, 0.5}));
  // A light or dark preview background overrides the scheme: light always gives black and dark
  // always gives white.
  model.setBackground(PreviewBackground::light);
  EXPECT_TRUE(near(rgba(ColorScheme::dark), A{0, 0, 0, 0.5}));
  EXPECT_TRUE(near(rgba(ColorScheme::light), A{0, 0, 0, 0.5}));
  model.setBackground(PreviewBackground::dark);
  EXPECT_TRUE(near(rgba(ColorScheme::light), A{1, 1, 1, 0.5}));

  // The image's own settings decide, not the global ones.
  ConversionSettings own;
  own.output.fill = FillOption::custom;
  own.output.customColor = RGB{0, 51, 255};
  item->setCustomSettings(own);
  // The custom colour (0, 51, 255) becomes 0, 0.2, 1, since 51 / 255 = 0.2. The alpha is still the
  // layer's 0.5.
  EXPECT_TRUE(near(rgba(ColorScheme::dark), A{0, 0.2f, 1, 0.5}));
}

TEST(DisplayColorTest, ChannelsAreNeitherRoundedNorLimited) {
  // 127.5 / 255 is exactly 0.5, so the channel keeps the half step. The 8-bit red() would read 127
  // only if the value were rounded down first.
  const QColor mid = displayColor(RGB{127.5, 0, 255}, 1);
  EXPECT_NEAR(mid.redF(), 0.5, 1e-4);
  EXPECT_NE(mid.red(), 127);  // not rounded to a whole step first

  // 306 / 255 = 1.2 and -25.5 / 255 = -0.1. These values outside 0 to 1 are kept as given rather
  // than clipped.
  const QColor outside = displayColor(RGB{306, -25.5, 127.5}, 0.25);
  EXPECT_NEAR(outside.redF(), 1.2, 1e-3);
  EXPECT_NEAR(outside.greenF(), -0.1, 1e-3);
  EXPECT_FLOAT_EQ(outside.alphaF(), 0.25);

  // Converting back multiplies by 255, recovering 306, -25.5 and 127.5 within half a step.
  const RGB back = rgbFromColor(outside);
  EXPECT_NEAR(back.r, 306, 0.5);
  EXPECT_NEAR(back.g, -25.5, 0.5);
  EXPECT_NEAR(back.b, 127.5, 0.5);

  EXPECT_EQ(rgbFromColor(QColor(255, 0, 51)), (RGB{255, 0, 51}));
  // An HSV colour is read through its RGB form: hue 120 at full saturation and value is pure
  // green.
  EXPECT_EQ(rgbFromColor(QColor::fromHsv(120, 255, 255)), (RGB{0, 255, 0}));
  // A default-constructed, invalid QColor reads as black.
  EXPECT_EQ(rgbFromColor(QColor()), (RGB{0, 0, 0}));
}

TEST_F(AppModelLookupsTest, ExportNamesUseThePrefixAndSuffixAsTheyAreNow) {
  auto item = makeItem("logo");
  // With an empty prefix and suffix, the base name is the item name unchanged.
  EXPECT_EQ(model.exportBaseName(*item), "logo");
  model.setFilenamePrefix("icon-");
  model.setFilenameSuffix("-dark");
  EXPECT_EQ(model.exportBaseName(*item), "icon-logo-dark");
  EXPECT_EQ(model.exportFileName(*item, ExportFormat::svg), "icon-logo-dark.svg");
  // The code formats join the words of prefix, name and suffix in upper camel case, so
  // "icon-logo-dark" becomes IconLogoDark.
  EXPECT_EQ(model.exportFileName(*item, ExportFormat::swiftUI), "IconLogoDark.swift");
  EXPECT_EQ(model.exportFileName(*item, ExportFormat::react), "IconLogoDark.jsx");
  model.setFilenamePrefix("a/");
  model.setFilenameSuffix("");
  // The slash in the prefix comes out as a hyphen, so "a/" + "logo" gives "a-logo".
  EXPECT_EQ(model.exportFileName(*item, ExportFormat::pdf), "a-logo.pdf");

  auto blank = makeItem(" ");
  model.setFilenamePrefix(" ");
  // A blank name with a blank prefix leaves only whitespace, so the base name falls back to
  // "Image".
  EXPECT_EQ(model.exportBaseName(*blank), "Image");
}

}  // namespace
}  // namespace sketchloom
