// The setting controls: the value texts, the mapping between control
// positions and values, the enabling rules, one write per user change, and
// the wheel left to the scrolling form.

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "InspectorFixture.h"
#include "SignalCounter.h"
#include "views/ColorWell.h"
#include "views/InspectorControls.h"

namespace sketchloom {
namespace {

using testing::InspectorFixture;
using testing::processEventsUntil;
using testing::SignalCounter;

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
 public:
  // Saves the current default locale before replacing it, so the destructor puts back whatever was
  // in force. Scopes therefore nest: an inner scope restores the outer one's locale when it ends.
  explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) {
    QLocale::setDefault(locale);
  }
  ~LocaleScope() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

TEST(InspectorValueTextTest, EachValueReadsInItsUnit) {
  const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    // A plain function pointer, so the capture-free lambdas padding and units below convert to it
    // next to the static member functions.
    QString (*format)(double);
    double value;
    QString text;
  };
  // paddingText's flag picks the unit. False gives px and true gives units, the reading used once
  // a canvas size is chosen.
  const auto padding = [](double v) { return InspectorView::paddingText(v, false); };
  const auto units = [](double v) { return InspectorView::paddingText(v, true); };
  const std::vector<Case> cases{
      {&InspectorView::thresholdText, 0.5, "50%"},
      {&InspectorView::thresholdText, 0.9, "90%"},
      {&InspectorView::thresholdText, 0.1, "10%"},
      {&InspectorView::thresholdText, 0.57, "57%"},
      {&InspectorView::cornerAngleText, 70, "> 70°"},
      {&InspectorView::cornerAngleText, 175, "> 175°"},
      {&InspectorView::cornerAngleText, 72.9, "> 72°"},
      {&InspectorView::cornerAngleText, 180, "Off"},
      {&InspectorView::cornerAngleText, 200, "Off"},
      {&InspectorView::toleranceText, 0.2, "0.20 px"},
      {&InspectorView::toleranceText, 1, "1.00 px"},
      {&InspectorView::minAreaText, 0, "Off"},
      {&InspectorView::minAreaText, 1, "< 1 px²"},
      {&InspectorView::minAreaText, 2.5, "< 2 px²"},
      {&InspectorView::minAreaText, 50, "< 50 px²"},
      {padding, 0, "None"},
      {padding, 0.5, "0.5 px"},
      {padding, 2, "2 px"},
      {padding, 64, "64 px"},
      {units, 0, "None"},
      {units, 2, "2 units"},
      {units, 3.5, "3.5 units"},
  };
  // On failure, the message names the value and the text it should have produced.
  for (const Case& c : cases)
    EXPECT_EQ(c.format(c.value), c.text) << c.value << " should read " << c.text.toStdString();
}

// Under German, a no-break space comes before the percent sign and the decimal separator is a
// comma, so the texts come from the locale rather than from a fixed format.
TEST(InspectorValueTextTest, FollowsTheLocale) {
  {
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(InspectorView::thresholdText(0.5), QStringLiteral("50\u00A0%"));
    EXPECT_EQ(InspectorView::toleranceText(0.2), "0,20 px");
    EXPECT_EQ(InspectorView::paddingText(2.5, false), "2,5 px");
  }
  // The C locale reads as US English.
  const LocaleScope plain(QLocale::c());
  EXPECT_EQ(InspectorView::thresholdText(0.25), "25%");
  EXPECT_EQ(InspectorView::toleranceText(0.05), "0.05 px");
}

class InspectorControlsTest : public InspectorFixture {
 protected:
  // The English scope is a member, so it lasts for the whole test and is undone when the fixture
  // is destroyed.
  InspectorControlsTest() : english(QLocale(QLocale::English, QLocale::UnitedStates)) {}

  SliderRow* slider(const char* name) { return find<SliderRow>(name); }
  // isVisibleTo(&view) tells whether the widget would show whenever the view does. Hidden rows are
  // caught without depending on the offscreen window's own state.
  bool shown(const char* name) { return find<QWidget>(name)->isVisibleTo(&view); }
  // isEnabledTo reports a widget greyed out through a disabled parent row up to the view.
  // isEnabled also takes in the view and anything above it.
  bool enabled(QWidget* widget) { return widget->isEnabledTo(&view) && widget->isEnabled(); }

  LocaleScope english;
};

// Slider positions are integers mapped onto exact values: threshold at 0.01 a step, corners at 5°,
// precision at 0.05 px, specks at 1 px² and padding at 0.5 px. For example, corners at 35 gives
// 175, and 36 gives 180, which reads "Off".
TEST_F(InspectorControlsTest, SliderPositionsAreWholeSteps) {
  struct Case {
    const char* row;
    int position;
    double value;
    QString text;
    // Reads back the one setting this row writes, so each case is checked through the model's
    // settings and not the slider.
    std::function<double(const ConversionSettings&)> field;
  };
  const auto threshold = [](const ConversionSettings& s) { return s.trace.threshold; };
  const auto corners = [](const ConversionSettings& s) { return s.trace.cornerAngle; };
  const auto precision = [](const ConversionSettings& s) { return s.trace.tolerance; };
  const auto specks = [](const ConversionSettings& s) { return s.trace.minArea; };
  const auto padding = [](const ConversionSettings& s) { return s.output.frame.padding; };
  const std::vector<Case> cases{
      {"threshold", 10, 0.1, "10%", threshold},     {"threshold", 57, 0.57, "57%", threshold},
      {"threshold", 90, 0.9, "90%", threshold},     {"corners", 6, 30, "> 30°", corners},
      {"corners", 35, 175, "> 175°", corners},      {"corners", 36, 180, "Off", corners},
      {"precision", 1, 0.05, "0.05 px", precision}, {"precision", 3, 0.15, "0.15 px", precision},
      {"precision", 20, 1.0, "1.00 px", precision}, {"removeSpecks", 0, 0, "Off", specks},
      {"removeSpecks", 50, 50, "< 50 px²", specks}, {"padding", 1, 0.5, "0.5 px", padding},
      {"padding", 128, 64, "64 px", padding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " at " + std::to_string(c.position));
    SliderRow* row = slider(c.row);
    // setValue emits valueChanged as a drag would, and that must reach the model for the check
    // below to pass.
    row->slider()->setValue(c.position);
    EXPECT_EQ(c.field(model.currentSettings()), c.value);  // exactly, not 57 × 0.01
    EXPECT_EQ(row->valueLabel()->text(), c.text);
  }
  // The ranges end at the settings' own limits.
  EXPECT_EQ(slider("threshold")->valueAt(slider("threshold")->slider()->minimum()), 0.1);
  EXPECT_EQ(slider("corners")->valueAt(slider("corners")->slider()->maximum()), 180);
  EXPECT_EQ(slider("precision")->valueAt(slider("precision")->slider()->maximum()), 1.0);
  EXPECT_EQ(slider("padding")->valueAt(slider("padding")->slider()->maximum()), 64);
}

TEST_F(InspectorControlsTest, EachUserChangeIsOneWrite) {
  // Counts signals per group, so each edit can be shown to write exactly once and only to its own
  // group.
  SignalCounter traceWrites(&model, &AppModel::traceOptionsChanged);
  SignalCounter outputWrites(&model, &AppModel::outputOptionsChanged);

  // One arrow-key press moves threshold by one step, from the default 0.50 to 0.51, as a single
  // named undo step.
  QTest::keyClick(slider("threshold")->slider(), Qt::Key_Right);
  EXPECT_EQ(model.traceOptions().threshold, 0.51);
  EXPECT_EQ(traceWrites.take(), 1);
  EXPECT_EQ(undo().undoText(), "Change Settings");

  // Time moves on between edits; the stack then holds two separate steps, the key press and the
  // click.
  advance(1000);
  QTest::mouseClick(find<QCheckBox>("responsive"), Qt::LeftButton);
  EXPECT_TRUE(model.outputOptions().responsive);
  EXPECT_EQ(outputWrites.take(), 1);
  EXPECT_EQ(traceWrites.take(), 0);
  EXPECT_EQ(undo().stack().count(), 2);

  // A drag through many positions is many writes of one undo step.
  advance(1000);
  // Positions 20 to 30 are eleven values set 50 ms apart. Each one is written, giving 11 signals,
  // yet together they make only one new undo step. Position 30 is 15 px.
  for (int position = 20; position <= 30; ++position) {
    slider("padding")->slider()->setValue(position);
    advance(50);
  }
  EXPECT_EQ(model.outputOptions().frame.padding, 15);
  EXPECT_EQ(outputWrites.take(), 11);
  EXPECT_EQ(undo().stack().count(), 3);
  // A single undo takes padding back to its starting 0 across the whole drag, and the label
  // follows to "None".
  undo().undo();
  EXPECT_EQ(model.outputOptions().frame.padding, 0);
  EXPECT_EQ(slider("padding")->valueLabel()->text(), "None");
  EXPECT_EQ(undo().stack().count(), 3);  // undoing registered nothing new
}

// Button 1 of the style control turns on pixel-exact tracing. Corners and precision grey out but
// keep showing their values, 70° and 0.20 px. The other trace controls stay usable.
TEST_F(InspectorControlsTest, PixelExactDisablesCornersAndPrecision) {
  auto* style = find<SegmentedControl>("style");
  EXPECT_FALSE(shown("pixelExactCaption"));
  QTest::mouseClick(style->button(1), Qt::LeftButton);
  EXPECT_TRUE(model.traceOptions().pixelExact);
  EXPECT_TRUE(shown("pixelExactCaption"));
  EXPECT_FALSE(enabled(slider("corners")));
  EXPECT_FALSE(enabled(slider("precision")));
  EXPECT_EQ(slider("corners")->valueLabel()->text(), "> 70°");
  EXPECT_EQ(slider("precision")->valueLabel()->text(), "0.20 px");
  EXPECT_TRUE(enabled(slider("threshold")));
  EXPECT_TRUE(enabled(slider("removeSpecks")));
  EXPECT_TRUE(enabled(find<QComboBox>("colors")));

  // Button 0 turns pixel-exact off again: the caption hides and both sliders are enabled once
  // more.
  QTest::mouseClick(style->button(0), Qt::LeftButton);
  EXPECT_FALSE(model.traceOptions().pixelExact);
  EXPECT_FALSE(shown("pixelExactCaption"));
  EXPECT_TRUE(enabled(slider("corners")));
  EXPECT_TRUE(enabled(slider("precision")));
}

TEST_F(InspectorControlsTest, ColorCountChoices) {
  auto* colors = find<QComboBox>("colors");
  // rowTitles shows separators as "---", so the list reads Auto, a separator, then 1 to 8.
  EXPECT_EQ(rowTitles(colors),
            (QStringList{"Auto", "---", "1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(colors->currentText(), "Auto");
  choose(colors, "1");
  EXPECT_EQ(model.traceOptions().colorCount, 1);
  // "Auto" stores an empty colorCount, not a number, while each numbered row stores its own count.
  choose(colors, "Auto");
  EXPECT_EQ(model.traceOptions().colorCount, std::nullopt);
}

TEST_F(InspectorControlsTest, ACanvasSizeTurnsPaddingIntoUnitsAndDisablesSquare) {
  auto* size = find<QComboBox>("size");
  EXPECT_EQ(rowTitles(size), (QStringList{"Original", "---", "16 × 16", "20 × 20", "24 × 24",
                                          "32 × 32", "48 × 48", "64 × 64", "128 × 128"}));
  // Position 6 is 3 px of padding, at 0.5 px a step.
  slider("padding")->slider()->setValue(6);
  QTest::mouseClick(find<QCheckBox>("square"), Qt::LeftButton);
  EXPECT_EQ(slider("padding")->valueLabel()->text(), "3 px");

  // A fixed canvas of 24 forces square on and disables its box. Padding keeps its value of 3 and
  // only changes its unit from px to units.
  choose(size, "24 × 24");
  EXPECT_EQ(model.outputOptions().frame.size, 24);
  EXPECT_EQ(slider("padding")->valueLabel()->text(), "3 units");
  EXPECT_FALSE(enabled(find<QCheckBox>("square")));
  EXPECT_TRUE(find<QCheckBox>("square")->isChecked());
  EXPECT_TRUE(model.outputOptions().frame.square);

  // Back to "Original", the size is empty again and square can be changed once more; padding reads
  // in px.
  choose(size, "Original");
  EXPECT_EQ(model.outputOptions().frame.size, std::nullopt);
  EXPECT_EQ(slider("padding")->valueLabel()->text(), "3 px");
  EXPECT_TRUE(enabled(find<QCheckBox>("square")));

  // A zero padding reads "None" whether or not a canvas size is set.
  slider("padding")->slider()->setValue(0);
  choose(size, "16 × 16");
  EXPECT_EQ(slider("padding")->valueLabel()->text(), "None");
}

// Decimals starts at 2. One increment reaches the top value of 3 and disables the increment
// button. Three decrements reach 0 and disable decrement, so a further click leaves the value at
// 0.
TEST_F(InspectorControlsTest, DecimalsStepWithinZeroToThree) {
  auto* decimals = find<DecimalsRow>("decimals");
  EXPECT_EQ(decimals->valueLabel()->text(), "2");
  QTest::mouseClick(decimals->incrementButton(), Qt::LeftButton);
  EXPECT_EQ(model.outputOptions().decimals, 3);
  EXPECT_FALSE(decimals->incrementButton()->isEnabled());
  for (int i = 0; i < 3; ++i) QTest::mouseClick(decimals->decrementButton(), Qt::LeftButton);
  EXPECT_EQ(model.outputOptions().decimals, 0);
  EXPECT_EQ(decimals->valueLabel()->text(), "0");
  EXPECT_FALSE(decimals->decrementButton()->isEnabled());
  QTest::mouseClick(decimals->decrementButton(), Qt::LeftButton);
  EXPECT_EQ(model.outputOptions().decimals, 0);
}

TEST_F(InspectorControlsTest, TheCustomColorWellAppearsWithTheCustomFill) {
  auto* fill = find<QComboBox>("fill");
  EXPECT_EQ(rowTitles(fill), (QStringList{"Original colors", "currentColor", "Custom"}));
  // The colour well's row is hidden until the fill is "Custom".
  EXPECT_FALSE(shown("customColorRow"));
  choose(fill, "Custom");
  EXPECT_EQ(model.outputOptions().fill, FillOption::custom);
  EXPECT_TRUE(shown("customColorRow"));

  // Colours picked during one drag are one step; a colour with partial
  // opacity is stored and shown opaque.
  auto* well = find<ColorWell>("customColor");
  QTest::mouseClick(well, Qt::LeftButton);
  // Clicking the well creates its dialog. The dialog offers no alpha channel and is not modal, so
  // colours apply while it stays open.
  QColorDialog* dialog = well->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  EXPECT_FALSE(dialog->isModal());
  advance(1000);
  // Counts from here, so only the steps made by the picks below are measured.
  const int steps = undo().stack().count();
  // Five reds, 40 through 200, each at alpha 128, picked 200 ms apart. The last is stored and
  // shown opaque as 200, and all five make one undo step.
  for (int i = 1; i <= 5; ++i) {
    dialog->setCurrentColor(QColor(i * 40, 0, 0, 128));
    advance(200);
  }
  EXPECT_EQ(model.outputOptions().customColor, (RGB{200, 0, 0}));
  EXPECT_EQ(undo().stack().count(), steps + 1);
  EXPECT_EQ(undo().undoText(), "Change Settings");
  EXPECT_EQ(well->color(), QColor(200, 0, 0));
  // After a further 700 ms, 900 ms since the previous pick, the next colour starts a new undo
  // step.
  advance(700);
  dialog->setCurrentColor(QColor(0, 0, 255));
  EXPECT_EQ(undo().stack().count(), steps + 2);

  // Back to the layers' colours: the well goes, the colour stays.
  choose(fill, "Original colors");
  EXPECT_FALSE(shown("customColorRow"));
  EXPECT_EQ(model.outputOptions().customColor, (RGB{0, 0, 255}));
}

TEST_F(InspectorControlsTest, TheWheelScrollsTheFormUnlessAControlHasFocus) {
  // At 300 px tall the form no longer fits. The wait lasts until layout gives the scroll bar a
  // range.
  view.resize(320, 300);
  auto* scrollArea = find<QScrollArea>("inspectorScrollArea");
  ASSERT_TRUE(processEventsUntil([&] { return scrollArea->verticalScrollBar()->maximum() > 0; }));
  // Builds a one-notch downward wheel event (delta -120) at the target's centre, in local and
  // global coordinates.
  const auto wheel = [](QWidget* target) {
    const QPointF at = QPointF(target->rect().center());
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only such wheel events travel on to the parents
    // (sending would mark it as the program's own).
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivered through notify, the way the event loop passes events on, so a control that ignores
    // the wheel lets it reach the scroll area.
    QApplication::instance()->notify(target, &event);
  };
  QSlider* threshold = slider("threshold")->slider();
  QComboBox* colors = find<QComboBox>("colors");
  // Without focus, neither the slider nor the combo box takes the wheel. Every setting stays at
  // its default while the form scrolls down.
  wheel(threshold);
  wheel(colors);
  EXPECT_EQ(model.currentSettings(), ConversionSettings{});
  EXPECT_GT(scrollArea->verticalScrollBar()->value(), 0);

  // With the keyboard focus the control takes the wheel.
  view.activateWindow();
  // Focus is given inside an active window and then polled, because hasFocus becomes true only
  // once the window has it.
  threshold->setFocus();
  ASSERT_TRUE(processEventsUntil([&] { return threshold->hasFocus(); }));
  wheel(threshold);
  // With focus, the slider consumes the wheel and threshold leaves 0.5.
  EXPECT_NE(model.traceOptions().threshold, 0.5);
}

}  // namespace
}  // namespace sketchloom
