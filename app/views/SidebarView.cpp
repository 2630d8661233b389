#include "views/SidebarView.h"

#include "model/AppModel.h"

namespace sketchloom {

SidebarView::SidebarView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {}

}  // namespace sketchloom
