#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QPushButton;

namespace sketchloom {

// Fills the detail area while no image is shown: invites a drop or a choice of
// images, and lights up while files are dragged over the window. The window
// takes the drop; this view only shows it.
class DropZoneView : public QWidget {
  Q_OBJECT

 public:
  explicit DropZoneView(QWidget* parent = nullptr);

  bool isTargeted() const { return targeted_; }
  void setTargeted(bool targeted);

  // 0 idle, 1 targeted; eases between them.
  qreal highlight() const { return highlight_; }
  QPushButton* chooseButton() const { return choose_; }

  // Distance of the dashed outline from every edge.
  static constexpr int outlineInset = 24;

 signals:
  void choose();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateIcon();

  bool targeted_ = false;
  qreal highlight_ = 0;
  QVariantAnimation animation_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* message_;
  QPushButton* choose_;
};

}  // namespace sketchloom
