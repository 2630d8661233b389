#pragma once

#include <QWidget>

#include "model/PreviewBackground.h"

namespace sketchloom {

// Paints a preview backdrop over its whole area; the checkerboard follows the
// appearance of the widget's palette.
class PreviewBackgroundView : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewBackgroundView(PreviewBackground style = PreviewBackground::checkerboard,
                                 double cell = 10, QWidget* parent = nullptr);

  PreviewBackground style() const { return style_; }
  void setStyle(PreviewBackground style);
  double cell() const { return cell_; }
  // Must be greater than zero.
  void setCell(double cell);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PreviewBackground style_;
  double cell_;
};

}  // namespace sketchloom
