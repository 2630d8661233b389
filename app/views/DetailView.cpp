#include "views/DetailView.h"

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

DetailView::DetailView(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)) {}

}  // namespace sketchloom
