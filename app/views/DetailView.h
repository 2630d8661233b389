#pragma once

#include <memory>

#include <QWidget>

namespace sketchloom {

class AppModel;
class TraceItem;

// The comparison of the one selected image with its trace. The window makes a
// new one whenever another image becomes the one shown.
class DetailView : public QWidget {
  Q_OBJECT

 public:
  DetailView(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent = nullptr);

 private:
  AppModel& model_;
  std::shared_ptr<TraceItem> item_;
};

}  // namespace sketchloom
