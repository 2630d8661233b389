#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace sketchloom {

// Draws a bitmap stretched over a rectangle of the widget's own coordinates,
// with hard pixel edges when enlarged; transparent elsewhere.
class BitmapView : public QWidget {
  Q_OBJECT

 public:
  explicit BitmapView(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  void setImage(const QImage& image);
  const QRectF& imageRect() const { return rect_; }
  void setImageRect(const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QRectF rect_;
};

}  // namespace sketchloom
