#pragma once

#include <QWidget>

namespace sketchloom {

class AppModel;

class SidebarView : public QWidget {
  Q_OBJECT

 public:
  explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

 private:
  AppModel& model_;
};

}  // namespace sketchloom
