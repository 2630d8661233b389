// The Tracing, Output and Canvas sections: one control per setting, each
// writing its one field through `edit`, and their update from the model.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "commands/CanvasSizeOption.h"
#include "model/AppModel.h"
#include "model/DisplayColor.h"
#include "model/StoredValues.h"
#include "views/ColorWell.h"
#include "views/InspectorControls.h"
#include "views/InspectorView.h"
#include "views/UiText.h"

namespace sketchloom {

namespace ui = sketchloom::text::inspector;

namespace {

// The box has no text of its own; its title becomes only the accessible name, and the visible
// title is the row's label.
QCheckBox* makeToggle(const QString& title) {
  auto* toggle = new QCheckBox;
  toggle->setAccessibleName(title);
  return toggle;
}

// A toggle row: the title leading, the box trailing, the help on the row.
QWidget* toggleRow(const QString& title, QCheckBox* toggle, const QString& help,
                   const QString& name) {
  // The object name goes on the box and the help on the whole row, so hovering over the title
  // shows the help too.
  toggle->setObjectName(name);
  QWidget* row = labeledRow(title, toggle);
  row->setToolTip(help);
  return row;
}

// A picker row: the title leading, the list trailing, the help on the row.
QWidget* pickerRow(const QString& title, QComboBox* picker, const QString& help,
                   const QString& name) {
  picker->setObjectName(name);
  picker->setAccessibleName(title);
  // The list widens to fit its longest entry rather than cutting it off.
  picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  QWidget* row = labeledRow(title, picker);
  row->setToolTip(help);
  return row;
}

// Blocking signals lets `syncControls` show the model's value without the box reporting a change.
void setChecked(QCheckBox* toggle, bool checked) {
  const QSignalBlocker blocker(toggle);
  toggle->setChecked(checked);
}

// `findData` returns -1 when no item carries `data`, so a value the list does not hold leaves the
// picker with no selection.
void setCurrentData(QComboBox* picker, const QVariant& data) {
  const QSignalBlocker blocker(picker);
  picker->setCurrentIndex(picker->findData(data));
}

// Tags of the optional choices: -1 stands for an absent value.
QVariant tag(const std::optional<int>& value) { return value ? *value : -1; }
// This is the inverse of `tag`: any negative value reads as absent. For example, `tag(8)` is 8 and
// `untag(8)` gives 8, while `tag(nullopt)` is -1 and `untag(-1)` gives nullopt.
std::optional<int> untag(const QVariant& data) {
  const int value = data.toInt();
  return value < 0 ? std::nullopt : std::optional<int>(value);
}

}  // namespace

void InspectorView::buildTracingSection(QVBoxLayout* form) {
  auto* section = new InspectorSection(ui::tracing(), this);

  style_ = new SegmentedControl({ui::smooth(), ui::pixelExact()});
  style_->setObjectName(QStringLiteral("style"));
  QWidget* styleRow = labeledRow(ui::style(), style_);
  styleRow->setToolTip(ui::styleHelp());
  // Index 1 is the pixel-exact segment, and every other index means smooth; `syncControls` uses
  // the same mapping.
  connect(style_, &SegmentedControl::activated, this, [this](int index) {
    edit([&](ConversionSettings& s) { s.trace.pixelExact = index == 1; });
  });
  section->addRow(styleRow);

  // The caption is shown only while pixel-exact tracing is on; `syncControls` sets its visibility.
  pixelExactCaption_ = new QLabel(ui::pixelExactCaption());
  pixelExactCaption_->setObjectName(QStringLiteral("pixelExactCaption"));
  pixelExactCaption_->setWordWrap(true);
  useCaptionFont(pixelExactCaption_);
  useSecondaryText(*pixelExactCaption_);
  section->addRow(pixelExactCaption_);

  // A pointer to a member lets one helper build the four slider rows, each writing its own double
  // field of `TraceOptions`. `row` is a reference, so the member named by the caller receives the
  // new widget.
  const auto sliderRow = [&](SliderRow*& row, const QString& title, ClosedRange<double> range,
                             double step, SliderRow::Format format, const QString& help,
                             const QString& name, double TraceOptions::*field) {
    row = new SliderRow(title, range.lower, range.upper, step, std::move(format), help);
    row->setObjectName(name);
    // `field` is captured by value because the connection outlives this call; `edit` runs its
    // change before it returns, so the inner lambda can take `value` by reference.
    connect(row, &SliderRow::valueEdited, this, [this, field](double value) {
      edit([&](ConversionSettings& s) { s.trace.*field = value; });
    });
    section->addRow(row);
  };
  sliderRow(threshold_, ui::threshold(), TraceOptions::thresholdRange, 0.01, &thresholdText,
            ui::thresholdHelp(), QStringLiteral("threshold"), &TraceOptions::threshold);
  sliderRow(corners_, ui::corners(), TraceOptions::cornerAngleRange, 5, &cornerAngleText,
            ui::cornersHelp(), QStringLiteral("corners"), &TraceOptions::cornerAngle);
  sliderRow(precision_, ui::precision(), TraceOptions::toleranceRange, 0.05, &toleranceText,
            ui::precisionHelp(), QStringLiteral("precision"), &TraceOptions::tolerance);
  sliderRow(removeSpecks_, ui::removeSpecks(), TraceOptions::minAreaRange, 1, &minAreaText,
            ui::removeSpecksHelp(), QStringLiteral("removeSpecks"), &TraceOptions::minArea);

  // Item 0 is "auto", tagged -1, and a separator sits at index 1. Then come the counts from
  // `colorCountRange.lower` to `.upper`, each with its own count as data.
  colors_ = new FocusWheelComboBox;
  colors_->addItem(ui::autoColors(), tag(std::nullopt));
  colors_->insertSeparator(1);
  for (int count = colorCountRange.lower; count <= colorCountRange.upper; ++count)
    colors_->addItem(QString::number(count), count);
  // `activated` fires only on the user's choice, not on `setCurrentIndex`, so `syncControls` never
  // writes back through this handler.
  connect(colors_, &QComboBox::activated, this, [this](int index) {
    const std::optional<int> count = untag(colors_->itemData(index));
    edit([&](ConversionSettings& s) { s.trace.colorCount = count; });
  });
  section->addRow(pickerRow(ui::colors(), colors_, ui::colorsHelp(), QStringLiteral("colors")));
  form->addWidget(section);
}

void InspectorView::buildOutputSection(QVBoxLayout* form) {
  auto* section = new InspectorSection(ui::output(), this);

  fill_ = new FocusWheelComboBox;
  const QString fillTitles[] = {ui::originalColors(), ui::currentColorFill(), ui::customFill()};
  // Titles are picked by the option's int value, so the `FillOption` values must index
  // `fillTitles` in order.
  for (FillOption option : allFillOptions) fill_->addItem(fillTitles[int(option)], int(option));
  connect(fill_, &QComboBox::activated, this, [this](int index) {
    const auto option = FillOption(fill_->itemData(index).toInt());
    edit([&](ConversionSettings& s) { s.output.fill = option; });
  });
  section->addRow(pickerRow(ui::fill(), fill_, ui::fillHelp(), QStringLiteral("fill")));

  // This row is shown only while the fill is custom; `syncControls` toggles it.
  customColor_ = new ColorWell;
  customColor_->setObjectName(QStringLiteral("customColor"));
  customColor_->setAccessibleName(ui::color());
  customColorRow_ = labeledRow(ui::color(), customColor_);
  customColorRow_->setObjectName(QStringLiteral("customColorRow"));
  connect(customColor_, &ColorWell::colorPicked, this, [this](const QColor& color) {
    const RGB picked = rgbFromColor(color);
    edit([&](ConversionSettings& s) { s.output.customColor = picked; });
  });
  section->addRow(customColorRow_);

  responsive_ = makeToggle(ui::responsiveSize());
  // `clicked` is emitted only on user interaction, never by `setChecked`, so model updates do not
  // come back as edits.
  connect(responsive_, &QCheckBox::clicked, this,
          [this](bool on) { edit([&](ConversionSettings& s) { s.output.responsive = on; }); });
  section->addRow(toggleRow(ui::responsiveSize(), responsive_, ui::responsiveSizeHelp(),
                            QStringLiteral("responsive")));

  decimals_ = new DecimalsRow(ui::decimals(), OutputOptions::decimalsRange.lower,
                              OutputOptions::decimalsRange.upper, ui::decimalsHelp());
  decimals_->setObjectName(QStringLiteral("decimals"));
  connect(decimals_, &DecimalsRow::valueEdited, this,
          [this](int value) { edit([&](ConversionSettings& s) { s.output.decimals = value; }); });
  section->addRow(decimals_);

  optimizePaths_ = makeToggle(ui::optimizePaths());
  connect(optimizePaths_, &QCheckBox::clicked, this,
          [this](bool on) { edit([&](ConversionSettings& s) { s.output.optimizePaths = on; }); });
  section->addRow(toggleRow(ui::optimizePaths(), optimizePaths_, ui::optimizePathsHelp(),
                            QStringLiteral("optimizePaths")));
  form->addWidget(section);
}

void InspectorView::buildCanvasSection(QVBoxLayout* form) {
  auto* section = new InspectorSection(ui::canvas(), this);

  trimToContent_ = makeToggle(ui::trimToContent());
  connect(trimToContent_, &QCheckBox::clicked, this, [this](bool on) {
    edit([&](ConversionSettings& s) { s.output.frame.trimToContent = on; });
  });
  section->addRow(toggleRow(ui::trimToContent(), trimToContent_, ui::trimToContentHelp(),
                            QStringLiteral("trimToContent")));

  // The unit follows the canvas size as the model has it now.
  padding_ = new SliderRow(
      ui::padding(), FrameOptions::paddingRange.lower, FrameOptions::paddingRange.upper, 0.5,
      [this](double value) {
        // The formatter reads the model each time it writes a value, so "grid units" applies
        // exactly while a canvas size is set.
        return paddingText(value, model_.currentSettings().output.frame.size.has_value());
      },
      ui::paddingHelp());
  padding_->setObjectName(QStringLiteral("padding"));
  connect(padding_, &SliderRow::valueEdited, this, [this](double value) {
    edit([&](ConversionSettings& s) { s.output.frame.padding = value; });
  });
  section->addRow(padding_);

  square_ = makeToggle(ui::square());
  connect(square_, &QCheckBox::clicked, this,
          [this](bool on) { edit([&](ConversionSettings& s) { s.output.frame.square = on; }); });
  // The row is kept so that `syncControls` can disable the square option while a fixed canvas size
  // is chosen.
  squareRow_ = toggleRow(ui::square(), square_, ui::squareHelp(), QStringLiteral("square"));
  section->addRow(squareRow_);

  // As with colors, item 0 means no size (tag -1) and index 1 is a separator. Each standard size
  // follows, carrying the size from `canvasSizeOption` as data.
  size_ = new FocusWheelComboBox;
  size_->addItem(ui::originalSize(), tag(std::nullopt));
  size_->insertSeparator(1);
  for (int standard : FrameOptions::standardSizes) {
    const CanvasSizeOption option = canvasSizeOption(standard);
    size_->addItem(option.title, option.size);
  }
  connect(size_, &QComboBox::activated, this, [this](int index) {
    const std::optional<int> size = untag(size_->itemData(index));
    edit([&](ConversionSettings& s) { s.output.frame.size = size; });
  });
  section->addRow(pickerRow(ui::size(), size_, ui::sizeHelp(), QStringLiteral("size")));
  form->addWidget(section);
}

void InspectorView::syncControls() {
  // The settings are read once, and every control is set from this one copy.
  const ConversionSettings current = model_.currentSettings();
  const TraceOptions& trace = current.trace;
  const OutputOptions& output = current.output;

  style_->setCurrentIndex(trace.pixelExact ? 1 : 0);
  pixelExactCaption_->setVisible(trace.pixelExact);
  threshold_->setValue(trace.threshold);
  corners_->setValue(trace.cornerAngle);
  // Corner angle and precision do nothing for pixel-exact tracing, so they stay visible but
  // disabled.
  corners_->setEnabled(!trace.pixelExact);
  precision_->setValue(trace.tolerance);
  precision_->setEnabled(!trace.pixelExact);
  removeSpecks_->setValue(trace.minArea);
  // `tag` maps an absent count to -1, which selects the "auto" item.
  setCurrentData(colors_, tag(trace.colorCount));

  setCurrentData(fill_, int(output.fill));
  customColorRow_->setVisible(output.fill == FillOption::custom);
  customColor_->setColor(displayColor(output.customColor));
  setChecked(responsive_, output.responsive);
  decimals_->setValue(output.decimals);
  setChecked(optimizePaths_, output.optimizePaths);

  setChecked(trimToContent_, output.frame.trimToContent);
  padding_->setValue(output.frame.padding);
  setChecked(square_, output.frame.square);
  // The row is disabled whenever `frame.size` holds a value.
  squareRow_->setEnabled(!output.frame.size);
  setCurrentData(size_, tag(output.frame.size));

  // Reset is enabled only when the settings differ from default-constructed ones.
  resetButton_->setEnabled(current != ConversionSettings{});
}

}  // namespace sketchloom
