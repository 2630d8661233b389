/*
 * Implements the inspector's form widgets and draws their look. A section holds its rows in a
 * card; each time the card paints, it finds its visible child widgets and draws a divider between
 * every two of them. A slider row converts between double values and whole slider positions. The
 * stepper and the segmented control keep their state in their own members. Every setter updates
 * the display with signals blocked, so only user input reaches the `...Edited` and `activated`
 * signals.
 */
#include "views/InspectorControls.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "views/DesktopAppearance.h"

namespace sketchloom {

namespace {

// Halved, it also indents the section header and footer.
constexpr int cardPadding = 12;  // inside the card, left and right
constexpr int rowGap = 9;        // between rows; the divider runs through its middle

// The card of a section: a rounded panel slightly set off from the window,
// with a divider between every two visible rows.
class SectionCard : public QWidget {
 public:
  explicit SectionCard(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor window = colors.color(QPalette::Window);
    // A window lightness below 0.5 counts as a dark palette, which picks both the card fill and
    // the outline's opacity.
    const bool dark = window.lightnessF() < 0.5;
    // A light window gets a lighter card, a dark one a slightly lighter one
    // too, as grouped forms draw them.
    const QColor fill = dark ? window.lighter(125) : colors.color(QPalette::Base);
    QColor line = colors.color(QPalette::WindowText);
    line.setAlphaF(dark ? 0.16f : 0.12f);

    QPainterPath outline;
    // Insetting by half a pixel centres the 1-pixel stroke on pixel rows, so the outline stays
    // inside the widget and is not blurred.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(outline, fill);
    painter.setPen(QPen(line, 1));
    painter.drawPath(outline);

    // Rows are gathered again on every paint, so hidden rows get no divider and a change of rows
    // needs only an update().
    std::vector<const QWidget*> rows;
    for (const QObject* child : children()) {
      const auto* widget = qobject_cast<const QWidget*>(child);
      // Child windows such as popups parented to the card are not rows.
      if (widget && widget->isVisible() && !widget->isWindow()) rows.push_back(widget);
    }
    // children() follows parenting order, not layout order, so rows are sorted by their top edge.
    std::sort(rows.begin(), rows.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    // Without antialiasing, each divider is one crisp pixel line.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // The divider is the middle of the gap. For example, a row at y 0 with height 30 has bottom
      // 29; with rowGap 9 the next row starts at 39; (29 + 39 + 1) / 2 = 34, the centre of the gap
      // pixels 30 to 38.
      const int y = (rows[i - 1]->geometry().bottom() + rows[i]->y() + 1) / 2;
      painter.drawLine(cardPadding, y, width() - cardPadding, y);
    }
  }
};

}  // namespace

// StrongFocus never gives focus on a wheel turn, so the hasFocus check below keeps passing
// unfocused wheels on to the form.
FocusWheelSlider::FocusWheelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelSlider::wheelEvent(QWheelEvent* event) {
  // Ignored, the event goes on to the scroll area around the form.
  if (!hasFocus()) return event->ignore();
  QSlider::wheelEvent(event);
}

FocusWheelComboBox::FocusWheelComboBox(QWidget* parent) : QComboBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelComboBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) return event->ignore();
  QComboBox::wheelEvent(event);
}

QString FocusWheelComboBox::shownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  return shownText(option);
}

QString FocusWheelComboBox::shownText(const QStyleOptionComboBox& option) const {
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The style draws the label one pixel in from either side.
  return fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - 2);
}

void FocusWheelComboBox::paintEvent(QPaintEvent*) {
  // As QComboBox paints itself, with the label shortened to fit.
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // The frame is drawn with the full text, then the label is drawn with the elided text put into
  // the same option.
  option.currentText = shownText(option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void useCaptionFont(QWidget* widget) {
  QFont font = widget->font();
  // A 13 pt font becomes 11.05 pt.
  font.setPointSizeF(font.pointSizeF() * 0.85);
  widget->setFont(font);
}

InspectorSection::InspectorSection(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  if (!title.isEmpty()) {
    auto* header = new QLabel(title, this);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(cardPadding / 2, 0, 0, 0);
    layout->addWidget(header);
  }
  card_ = new SectionCard(this);
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(cardPadding, 7, cardPadding, 7);
  cardLayout_->setSpacing(rowGap);
  layout->addWidget(card_);
  footer_ = new QLabel(this);
  footer_->setWordWrap(true);
  footer_->setContentsMargins(cardPadding / 2, 0, cardPadding / 2, 0);
  useCaptionFont(footer_);
  useSecondaryText(*footer_);
  // The footer stays hidden until setFooter gets a non-empty text.
  footer_->hide();
  layout->addWidget(footer_);
}

void InspectorSection::addRow(QWidget* row) {
  // Parenting the row to the card lets the card's paintEvent find it and draw a divider for it.
  row->setParent(card_);
  cardLayout_->addWidget(row);
}

void InspectorSection::setRows(const std::vector<QWidget*>& rows) {
  while (QLayoutItem* item = cardLayout_->takeAt(0)) delete item;
  for (QWidget* row : rows) {
    // setParent hides a widget, which is why each row is shown again below.
    if (row->parent() != card_) row->setParent(card_);
    cardLayout_->addWidget(row);
    row->show();
  }
  // The repaint recomputes the dividers for the new rows.
  card_->update();
}

void InspectorSection::setFooter(const QString& text) {
  footer_->setText(text);
  footer_->setVisible(!text.isEmpty());
}

QWidget* labeledRow(const QString& title, QWidget* control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(title, row);
  label->setObjectName(QStringLiteral("title"));
  // The buddy gives the control focus when the title's mnemonic is used.
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addStretch(1);
  control->setParent(row);
  layout->addWidget(control);
  return row;
}

SliderRow::SliderRow(const QString& title, double lower, double upper, double step, Format format,
                     const QString& help, QWidget* parent)
    : QWidget(parent), step_(step), format_(std::move(format)) {
  // For example, step 0.01 gives perUnit 100, which is within 1e-9 of a whole number, so divisor_
  // is 100. Step 0.3 gives 3.33…, so divisor_ is 0. Step 2 is not below 1, so divisor_ is 0 and
  // positions multiply the step.
  const double perUnit = 1 / step;
  divisor_ =
      step < 1 && std::abs(perUnit - std::round(perUnit)) < 1e-9 ? int(std::round(perUnit)) : 0;
  setToolTip(help);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* header = new QHBoxLayout;
  titleLabel_ = new QLabel(title, this);
  valueLabel_ = new QLabel(this);
  valueLabel_->setObjectName(QStringLiteral("value"));
  valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  useSecondaryText(*valueLabel_);
  header->addWidget(titleLabel_);
  header->addStretch(1);
  header->addWidget(valueLabel_);
  layout->addLayout(header);

  slider_ = new FocusWheelSlider(this);
  // A disabled slider keeps showing its value, but not in the accent colour
  // that says it can be moved.
  followPalette(*slider_, [slider = slider_] {
    QPalette colors = slider->palette();
    colors.setColor(QPalette::Disabled, QPalette::Highlight,
                    colors.color(QPalette::Disabled, QPalette::Mid));
    slider->setPalette(colors);
  });
  // slider_ is already set here, but positionOf falls back to 0 for a non-finite bound. For
  // example, lower 0, upper 1 and step 0.01 give the range 0 to 100.
  slider_->setRange(positionOf(lower), positionOf(upper));
  slider_->setSingleStep(1);
  // A page is a tenth of the range and never less than 1. A range of 0 to 100 gives 10; 0 to 5
  // gives 1.
  slider_->setPageStep(std::max(1, (slider_->maximum() - slider_->minimum()) / 10));
  titleLabel_->setBuddy(slider_);
  slider_->setAccessibleName(title);
  layout->addWidget(slider_);

  // Updates from the model are blocked, so every value seen here is the
  // user's: a drag, a click on the track, a key or the wheel while focused.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    value_ = valueAt(position);
    refreshText();
    emit valueEdited(value_);
  });
}

double SliderRow::valueAt(int position) const {
  // With divisor 100, position 57 is exactly 0.57; with step 2, position 3 is 6.
  return divisor_ > 0 ? double(position) / divisor_ : position * step_;
}

int SliderRow::positionOf(double value) const {
  // A non-finite value goes to the slider's minimum, or to 0 while the constructor is still
  // setting the range.
  if (!std::isfinite(value)) return slider_ ? slider_->minimum() : 0;
  const double position = std::round(value / step_);
  const double limit = 1e9;
  // Rounding picks the nearest step: 0.574 at step 0.01 is position 57. The clamp keeps the int
  // conversion in range.
  return int(std::clamp(position, -limit, limit));
}

void SliderRow::setValue(double value) {
  // The exact model value is kept and formatted, even though the slider can only stand at the
  // nearest step.
  value_ = value;
  {
    // Blocking the slider keeps valueChanged, and so valueEdited, from firing for a model update.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(positionOf(value));
  }
  refreshText();
}

void SliderRow::refreshText() { valueLabel_->setText(format_(value_)); }

DecimalsRow::DecimalsRow(const QString& title, int lower, int upper, const QString& help,
                         QWidget* parent)
    : QWidget(parent), lower_(lower), upper_(upper) {
  setToolTip(help);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(title, this);
  valueLabel_ = new QLabel(this);
  valueLabel_->setObjectName(QStringLiteral("value"));
  useSecondaryText(*valueLabel_);
  layout->addWidget(label);
  layout->addStretch(1);
  layout->addWidget(valueLabel_);

  // A stepper: two small arrow buttons stacked, as tall as one text line.
  auto* stepper = new QWidget(this);
  stepper->setAccessibleName(title);
  auto* arrows = new QVBoxLayout(stepper);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  // The lambda captures `stepper` and `arrows` by reference; it is used only inside this
  // constructor.
  const auto arrowButton = [&](Qt::ArrowType type) {
    auto* button = new QToolButton(stepper);
    button->setArrowType(type);
    button->setAutoRaise(true);
    // Two buttons 11 pixels high are stacked to 22 pixels, about one text line.
    button->setFixedSize(18, 11);
    // Clicking an arrow leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    arrows->addWidget(button);
    return button;
  };
  up_ = arrowButton(Qt::UpArrow);
  down_ = arrowButton(Qt::DownArrow);
  layout->addWidget(stepper);
  connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void DecimalsRow::setValue(int value) {
  value_ = value;
  valueLabel_->setText(QString::number(value));
  // setValue does not clamp; it only disables the arrow that would leave [lower_, upper_].
  up_->setEnabled(value < upper_);
  down_->setEnabled(value > lower_);
}

void DecimalsRow::step(int by) {
  // At upper_ 5 and value 5, step(+1) clamps to 5, equal to value_, so nothing is emitted.
  const int next = std::clamp(value_ + by, lower_, upper_);
  if (next == value_) return;
  setValue(next);
  // The label and arrows are already updated when listeners receive the new value.
  emit valueEdited(next);
}

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < titles.size(); ++i) {
    auto* button = new QPushButton(titles[i], this);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    // One rounded bar divided into segments; the chosen one in the accent
    // colour, so it reads at a glance in light and dark palettes alike.
    const QString corners =
        (i == 0 ? QStringLiteral("border-top-left-radius: 5px; border-bottom-left-radius: 5px;")
                : QString()) +
        (i == titles.size() - 1
             ? QStringLiteral("border-top-right-radius: 5px; border-bottom-right-radius: 5px;")
             : QStringLiteral("border-right: none;"));
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid palette(mid); padding: 3px 10px;"
                       " background: palette(button); color: palette(button-text); %1 }"
                       "QPushButton:checked { background: palette(highlight);"
                       " color: palette(highlighted-text); }"
                       "QPushButton:disabled { color: palette(mid); }")
            .arg(corners));
    // The button's id is its index, which setCurrentIndex, currentIndex and button() rely on.
    group_->addButton(button, i);
    layout->addWidget(button);
  }
  group_->setExclusive(true);
  // idClicked fires only for user clicks; setChecked in setCurrentIndex does not emit it and is
  // blocked as well.
  connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
}

void SegmentedControl::setCurrentIndex(int index) {
  const QSignalBlocker blocker(group_);
  // An index with no button leaves the current choice unchanged.
  if (QAbstractButton* chosen = group_->button(index)) chosen->setChecked(true);
}

// Returns -1 while no segment has been checked.
int SegmentedControl::currentIndex() const { return group_->checkedId(); }

QAbstractButton* SegmentedControl::button(int index) const { return group_->button(index); }

}  // namespace sketchloom
