#pragma once

#include <QWidget>

class QToolButton;

namespace sketchloom {

class AppModel;

// Zoom out, fit (captioned with the zoom: "Fit", "2×") and zoom in, steering
// the shared viewport (AppModel::viewport). Zoom out is off at the smallest
// zoom and zoom in at the largest.
class ZoomControls : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomControls(AppModel& model, QWidget* parent = nullptr);

  QToolButton* zoomOutButton() const { return zoomOut_; }
  QToolButton* fitButton() const { return fit_; }
  QToolButton* zoomInButton() const { return zoomIn_; }

 private:
  void sync();

  AppModel& model_;
  QToolButton* zoomOut_;
  QToolButton* fit_;
  QToolButton* zoomIn_;
};

}  // namespace sketchloom
