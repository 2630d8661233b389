#include "views/InspectorView.h"

#include "model/AppModel.h"

namespace sketchloom {

InspectorView::InspectorView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {}

}  // namespace sketchloom
