#pragma once

// The building blocks of the inspector form: sections drawn as grouped cards,
// labelled rows, slider rows, the decimals stepper, the segmented picker, and
// sliders and combo boxes that leave the wheel to the scrolling form unless
// they have the keyboard focus.
//
// Every control here is updated from the model through its `set...` function,
// which never emits; the `...Edited`/`activated` signals come from the user
// only.

#include <functional>
#include <vector>

#include <QComboBox>
#include <QSlider>
#include <QString>
#include <QWidget>

#include "views/PreviewStyle.h"

class QAbstractButton;
class QStyleOptionComboBox;
class QButtonGroup;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace sketchloom {

// A slider that takes the wheel only while it has the keyboard focus, so that
// scrolling the form over it scrolls the form instead of changing a setting.
class FocusWheelSlider : public QSlider {
 public:
  explicit FocusWheelSlider(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* event) override;
};

// The same for a pop-up list. A choice wider than the box is shown shortened
// in the middle with an ellipsis rather than cut off.
class FocusWheelComboBox : public QComboBox {
 public:
  explicit FocusWheelComboBox(QWidget* parent = nullptr);

  // The current choice as the box shows it at its present width.
  QString shownText() const;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The choice `option` names, shortened to the edit field it gives.
  QString shownText(const QStyleOptionComboBox& option) const;
};

// One group of the form: an optional header above a rounded card whose rows
// are divided by thin lines, and an optional footer below it.
class InspectorSection : public QWidget {
 public:
  explicit InspectorSection(const QString& title = {}, QWidget* parent = nullptr);

  void addRow(QWidget* row);
  // Replaces the card's rows by `rows`, in order; rows left out are taken
  // out of the card but not deleted.
  void setRows(const std::vector<QWidget*>& rows);
  // An empty text hides the footer.
  void setFooter(const QString& text);
  QLabel* footer() const { return footer_; }
  QWidget* card() const { return card_; }

 private:
  QWidget* card_;
  QVBoxLayout* cardLayout_;
  QLabel* footer_;
};

// Values and captions take the window's secondary text colour through
// `useSecondaryText` (PreviewStyle.h).

// A smaller font for captions and footers.
void useCaptionFont(QWidget* widget);

// A row with `title` on the leading side and `control` on the trailing side.
QWidget* labeledRow(const QString& title, QWidget* control, QWidget* parent = nullptr);

// A titled slider over [lower, upper] in steps of `step`, with the value's
// text beside the title. Positions map to values by whole steps; steps that
// divide 1 (0.01, 0.05, 0.5) divide the position instead of multiplying the
// step, so that position 57 of 0.01 is exactly the number 0.57.
class SliderRow : public QWidget {
  Q_OBJECT

 public:
  using Format = std::function<QString(double)>;

  SliderRow(const QString& title, double lower, double upper, double step, Format format,
            const QString& help, QWidget* parent = nullptr);

  // Shows `value` (the slider at its nearest step) and its text.
  void setValue(double value);
  double value() const { return value_; }
  // Formats the shown value again (the text may depend on other settings).
  void refreshText();

  QSlider* slider() const { return slider_; }
  QLabel* valueLabel() const { return valueLabel_; }
  QLabel* titleLabel() const { return titleLabel_; }

  double valueAt(int position) const;
  int positionOf(double value) const;

 signals:
  // The user moved the slider to `value`.
  void valueEdited(double value);

 private:
  double step_;
  int divisor_;  // positions per unit when the step divides 1, else 0
  Format format_;
  double value_ = 0;
  QLabel* titleLabel_;
  QLabel* valueLabel_;
  FocusWheelSlider* slider_ = nullptr;
};

// "Decimals": the title, the count, and a stepper of two arrow buttons.
class DecimalsRow : public QWidget {
  Q_OBJECT

 public:
  DecimalsRow(const QString& title, int lower, int upper, const QString& help,
              QWidget* parent = nullptr);

  void setValue(int value);
  int value() const { return value_; }
  QLabel* valueLabel() const { return valueLabel_; }
  QToolButton* incrementButton() const { return up_; }
  QToolButton* decrementButton() const { return down_; }

 signals:
  void valueEdited(int value);

 private:
  void step(int by);

  int lower_;
  int upper_;
  int value_ = 0;
  QLabel* valueLabel_;
  QToolButton* up_;
  QToolButton* down_;
};

// A row of mutually exclusive buttons, one of them checked.
class SegmentedControl : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

  void setCurrentIndex(int index);
  int currentIndex() const;
  QAbstractButton* button(int index) const;

 signals:
  // The user chose the segment `index`.
  void activated(int index);

 private:
  QButtonGroup* group_;
};

}  // namespace sketchloom
