#pragma once

#include <QWidget>

namespace sketchloom {

class AppModel;

class SelectionGridView : public QWidget {
  Q_OBJECT

 public:
  explicit SelectionGridView(AppModel& model, QWidget* parent = nullptr);

 private:
  AppModel& model_;
};

}  // namespace sketchloom
