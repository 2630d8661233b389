// The delayed retrace: after a run of changes of the trace options, every
// image whose last request used other options is traced again.

#include <algorithm>

#include <QMetaObject>

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

void AppModel::scheduleRetrace() {
  if (retraceTask_) retraceTask_->cancel();
  retraceTask_ = scheduler_->schedule(retraceDelay, [this] { retraceAll(); });
}

void AppModel::retraceAll() {
  ItemList order;
  order.reserve(items_.size());
  for (const ItemPointer& item : items_)
    if (selection_.contains(item->id())) order.push_back(item);
  for (const ItemPointer& item : items_)
    if (!selection_.contains(item->id())) order.push_back(item);

  for (const ItemPointer& item : order) {
    const TraceOptions options = effectiveSettings(*item).trace;
    // Being traced, or last traced successfully, with exactly these options.
    if (item->requestedOptions() == options) continue;
    const bool selected = selection_.contains(item->id());
    // Queued in the order of the pass, so large images ask for the permit
    // with the selected ones first.
    QMetaObject::invokeMethod(
        this,
        [this, item, options, selected] {
          const bool open =
              std::any_of(items_.begin(), items_.end(),
                          [&](const ItemPointer& other) { return other->id() == item->id(); });
          if (open) item->trace(options, selected);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace sketchloom
