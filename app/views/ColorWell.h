#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace sketchloom {

// A swatch of a colour that opens a colour dialog (without opacity) when
// pressed. The dialog stays open beside the window; every colour the user
// picks in it, each step of a drag included, is reported once through
// `colorPicked`. Setting the colour from the model reports nothing and moves
// an open dialog along.
class ColorWell : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ColorWell(QWidget* parent = nullptr);
  ~ColorWell() override;

  QColor color() const { return color_; }
  void setColor(const QColor& color);

  // Opens the dialog, or raises it when open.
  void openDialog();
  // The open dialog; null while closed.
  QColorDialog* dialog() const { return dialog_; }

  QSize sizeHint() const override;

 signals:
  void colorPicked(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor color_ = Qt::black;
  QPointer<QColorDialog> dialog_;
};

}  // namespace sketchloom
