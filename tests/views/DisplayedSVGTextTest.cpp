// The displayed SVG text: its byte-size and detail texts, and its rendering
// off the GUI thread after the inputs rest, never showing a text that belongs
// to another state of the image.

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

#include "ModelFixture.h"
#include "RenderWithoutMemory.h"
#include "export/ExportRendering.h"
#include "sketchloom/SVGWriter.h"
#include "views/DisplayedSVGText.h"

namespace sketchloom::testing {
namespace {

TEST(ByteSizeTextTest, BytesAndThousandsInTheLocaleWithTiesToEven) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    std::int64_t bytes;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {0, "0 B", "0 B"},
      {999, "999 B", "999 B"},
      {1000, "1.0 KB", "1,0 KB"},
      {1049, "1.0 KB", "1,0 KB"},
      // Exact halves go to the even tenth, though 1.05 and 1.15 are not
      // exact as doubles.
      {1050, "1.0 KB", "1,0 KB"},
      {1150, "1.2 KB", "1,2 KB"},
      {1250, "1.2 KB", "1,2 KB"},
      {1251, "1.3 KB", "1,3 KB"},
      {12449, "12.4 KB", "12,4 KB"},
      {999950, "1,000.0 KB", "1.000,0 KB"},
      {1234567, "1,234.6 KB", "1.234,6 KB"},
      {2000000, "2,000.0 KB", "2.000,0 KB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byteSizeText(c.bytes, english), QString::fromUtf8(c.english)) << c.bytes;
    EXPECT_EQ(byteSizeText(c.bytes, german), QString::fromUtf8(c.german)) << c.bytes;
  }
  // The C locale has no grouping of its own and reads like US English.
  EXPECT_EQ(byteSizeText(2000000, QLocale::c()), QStringLiteral("2,000.0 KB"));
}

TracedLayer layerWith(std::vector<std::size_t> segmentsPerContour) {
  TracedLayer layer;
  layer.id = "#000000";
  for (std::size_t segments : segmentsPerContour) {
    Contour contour{Vec{0, 0}, {}};
    for (std::size_t i = 0; i < segments; ++i) contour.segments.push_back(Segment::line(Vec{1, 1}));
    layer.contours.push_back(contour);
  }
  return layer;
}

TEST(SVGDetailTextTest, CountsShapesNodesAndColorsOfTheEditedResult) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(svgDetailText(512, TraceResult{8, 8, {layerWith({4})}}, english),
            QStringLiteral("1 shape \u00B7 4 nodes \u00B7 512 B"));
  EXPECT_EQ(svgDetailText(10, TraceResult{8, 8, {layerWith({1})}}, english),
            QStringLiteral("1 shape \u00B7 1 node \u00B7 10 B"));
  EXPECT_EQ(svgDetailText(0, TraceResult{8, 8, {layerWith({})}}, english),
            QStringLiteral("0 shapes \u00B7 0 nodes \u00B7 0 B"));
  // Three layers, 12 contours, 1480 segments: counts without grouping.
  const TraceResult three{
      8,
      8,
      {layerWith({400, 400, 300, 80}), layerWith({50, 50, 50, 50}), layerWith({25, 25, 25, 25})}};
  EXPECT_EQ(svgDetailText(23456, three, english),
            QStringLiteral("3 colors \u00B7 12 shapes \u00B7 1480 nodes \u00B7 23.5 KB"));
}

class DisplayedSVGTextTest : public ModelFixture {
 protected:
  DisplayedSVGTextTest() {
    english.emplace(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(*english);
    item = makeItem(QStringLiteral("logo"));
    open({item});
    select({item});
  }
  ~DisplayedSVGTextTest() override { QLocale::setDefault(QLocale::c()); }

  // What an SVG export of the item writes with `options` now.
  std::string expectedSVG(const OutputOptions& options) const {
    const Artwork artwork = framedArtwork(*item->result(), item->layerEdits(), options.frame);
    return SVGWriter::svg(artwork, options);
  }

  static bool waitForText(DisplayedSVGText& svg) {
    return processEventsUntil([&] { return svg.currentSVG() != nullptr; });
  }

  static OutputOptions withDecimals(int decimals) {
    OutputOptions options;
    options.decimals = decimals;
    return options;
  }

  std::optional<QLocale> english;
  AppModel::ItemPointer item;
};

TEST_F(DisplayedSVGTextTest, RendersTheExportTextOnceTheInputsRest) {
  traceAndWait(*item, model.traceOptions());
  DisplayedSVGText svg(model, item);
  EXPECT_EQ(svg.currentSVG(), nullptr);
  EXPECT_EQ(svg.tracedSubtitle(), QStringLiteral("SVG"));
  EXPECT_FALSE(svg.svgDetail());

  advance(119);
  EXPECT_EQ(svg.renderingsStarted(), 0);
  advance(1);
  EXPECT_EQ(svg.renderingsStarted(), 1);
  ASSERT_TRUE(waitForText(svg));

  const std::string expected = expectedSVG(model.outputOptions());
  EXPECT_EQ(svg.currentSVG()->toStdString(), expected);
  EXPECT_EQ(svg.currentByteCount(), std::int64_t(expected.size()));
  EXPECT_EQ(svg.tracedSubtitle(),
            QStringLiteral("SVG \u00B7 ") + byteSizeText(std::int64_t(expected.size())));
  // The fake engine's two layers of one contour with two segments each.
  EXPECT_EQ(*svg.svgDetail(), QStringLiteral("2 colors \u00B7 2 shapes \u00B7 4 nodes \u00B7 ") +
                                  byteSizeText(std::int64_t(expected.size())));
}

// A text whose rendering does not fit in memory stays absent, as while it
// renders, and the work ends without taking the program with it. It still
// answers, so the state it gave up on is tried again on the next change of
// the inputs, even one that leaves them as they were.
TEST_F(DisplayedSVGTextTest, ATextThatDoesNotFitInMemoryStaysAbsent) {
  if (!addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  const FreshChildMalloc freshChild;
  // Its own settings: a change of the global ones leaves its text's inputs.
  item->setCustomSettings(ConversionSettings{model.traceOptions(), withDecimals(1)});
  const std::size_t before = addressSpaceInUse();
  item->setResult(manySquares());
  // Room for the copy the GUI thread hands the work, not for rendering it.
  const std::size_t room = (addressSpaceInUse() - before) * 3 / 2;
  EXPECT_EXIT(
      {
        DisplayedSVGText svg(model, item);
        leaveLittleMemory(room);
        advance(120);
        drainBackgroundPool();
        if (svg.renderingsStarted() != 1 || svg.currentSVG()) ::_exit(1);
        if (svg.renderingsAnswered() != 1) ::_exit(2);
        if (svg.tracedSubtitle() != QStringLiteral("SVG") || svg.svgDetail()) ::_exit(3);
        model.setOutputOptions(withDecimals(3));
        advance(120);
        drainBackgroundPool();
        // Whether the second try fits is up to the heap; that it ran is not.
        ::_exit(svg.renderingsStarted() == 2 && svg.renderingsAnswered() == 2 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DisplayedSVGTextTest, AnImageWithoutAResultRendersNothing) {
  DisplayedSVGText svg(model, item);
  advance(1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(svg.renderingsStarted(), 0);
  EXPECT_EQ(svg.currentSVG(), nullptr);
  EXPECT_EQ(svg.tracedSubtitle(), QStringLiteral("SVG"));
  EXPECT_FALSE(svg.svgDetail());
}

TEST_F(DisplayedSVGTextTest, ABurstOfChangesRendersOnceForTheLastValue) {
  traceAndWait(*item, model.traceOptions());
  DisplayedSVGText svg(model, item);
  advance(120);
  ASSERT_TRUE(waitForText(svg));
  ASSERT_EQ(svg.renderingsStarted(), 1);

  model.setOutputOptions(withDecimals(0));
  EXPECT_EQ(svg.currentSVG(), nullptr) << "the text of the old options is hidden at once";
  EXPECT_EQ(svg.tracedSubtitle(), QStringLiteral("SVG"));
  advance(100);
  model.setOutputOptions(withDecimals(3));
  advance(100);
  EXPECT_EQ(svg.renderingsStarted(), 1);
  advance(20);
  EXPECT_EQ(svg.renderingsStarted(), 2);
  ASSERT_TRUE(waitForText(svg));
  EXPECT_EQ(svg.currentSVG()->toStdString(), expectedSVG(withDecimals(3)));
}

TEST_F(DisplayedSVGTextTest, ARenderingOvertakenByAChangeIsNeverShown) {
  traceAndWait(*item, model.traceOptions());
  DisplayedSVGText svg(model, item);
  // Every text that is ever displayed must be the one of the state it is
  // displayed in.
  int displayed = 0;
  QObject::connect(&svg, &DisplayedSVGText::displayedTextChanged, [&] {
    if (const QString* text = svg.currentSVG()) {
      ++displayed;
      EXPECT_EQ(text->toStdString(), expectedSVG(model.effectiveSettings(*item).output));
    }
  });

  advance(120);
  ASSERT_EQ(svg.renderingsStarted(), 1);
  // The answer of the rendering under way can only arrive after this change.
  model.setOutputOptions(withDecimals(1));
  ASSERT_TRUE(processEventsUntil([&] { return svg.renderingsAnswered() == 1; }));
  EXPECT_EQ(svg.currentSVG(), nullptr);
  EXPECT_EQ(displayed, 0);

  advance(120);
  ASSERT_TRUE(waitForText(svg));
  EXPECT_EQ(displayed, 1);
  EXPECT_EQ(svg.currentSVG()->toStdString(), expectedSVG(withDecimals(1)));

  // A layer edit moves the revision on: hiding one of the two layers drops
  // the colour part once its own text is rendered.
  LayerEdits edits;
  edits["#0000ff"].isHidden = true;
  item->setLayerEdits(edits);
  EXPECT_EQ(svg.currentSVG(), nullptr);
  advance(120);
  ASSERT_TRUE(waitForText(svg));
  EXPECT_EQ(displayed, 2);
  EXPECT_TRUE(svg.svgDetail()->startsWith(QStringLiteral("1 shape \u00B7 2 nodes \u00B7 ")))
      << svg.svgDetail()->toStdString();
}

TEST_F(DisplayedSVGTextTest, ChangesThatLeaveTheKeyRenderNothingNew) {
  traceAndWait(*item, model.traceOptions());
  item->setCustomSettings(ConversionSettings{model.traceOptions(), withDecimals(1)});
  DisplayedSVGText svg(model, item);
  advance(120);
  ASSERT_TRUE(waitForText(svg));
  const QString shown = *svg.currentSVG();

  // Global options do not reach an image with its own settings; view options
  // and trace options before the new result are not in the key either.
  model.setOutputOptions(withDecimals(3));
  model.setCompareMode(CompareMode::overlay);
  model.setTraceOptions(withThreshold(0.3));
  advance(500);
  QCoreApplication::processEvents();
  EXPECT_EQ(svg.renderingsStarted(), 1);
  ASSERT_NE(svg.currentSVG(), nullptr);
  EXPECT_EQ(*svg.currentSVG(), shown);
}

TEST_F(DisplayedSVGTextTest, ARetraceKeepsTheTextUntilItsResultLands) {
  traceAndWait(*item, model.traceOptions());
  DisplayedSVGText svg(model, item);
  advance(120);
  ASSERT_TRUE(waitForText(svg));

  engine->traceGate.latch();
  item->trace(withThreshold(0.25), true);
  ASSERT_TRUE(item->isTracing());
  advance(500);
  EXPECT_NE(svg.currentSVG(), nullptr) << "the previous result stays while tracing again";

  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return !item->isTracing(); }));
  EXPECT_EQ(svg.currentSVG(), nullptr);
  advance(120);
  ASSERT_TRUE(waitForText(svg));
  EXPECT_EQ(svg.currentSVG()->toStdString(), expectedSVG(model.outputOptions()));
}

}  // namespace
}  // namespace sketchloom::testing
