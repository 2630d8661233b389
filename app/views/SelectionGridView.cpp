#include "views/SelectionGridView.h"

#include "model/AppModel.h"

namespace sketchloom {

SelectionGridView::SelectionGridView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {}

}  // namespace sketchloom
