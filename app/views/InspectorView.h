#pragma once

#include <QWidget>

namespace sketchloom {

class AppModel;

class InspectorView : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorView(AppModel& model, QWidget* parent = nullptr);

 private:
  AppModel& model_;
};

}  // namespace sketchloom
