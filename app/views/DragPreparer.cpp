/*
 * Keeps one preparer per model that counts holds on images and asks the model for a drag file
 * whenever an image's key changes. A hold connects the image's signals to refreshLater, whose
 * zero-interval single-shot timer takes one queued id per event-loop turn. Model-wide signals
 * refresh every entry at once. Each refresh compares the new key with the running one and stops an
 * outdated run through its stop source. Run numbers let a finished callback tell whether it still
 * belongs to the entry's latest run.
 */
#include "views/DragPreparer.h"

#include <QPointer>

#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom {

DragPreparer& DragPreparer::of(AppModel& model) {
  // The constructor parents the new preparer to the model, so every later call finds this same one
  // as a direct child.
  if (auto* existing = model.findChild<DragPreparer*>(QString(), Qt::FindDirectChildrenOnly))
    return *existing;
  return *new DragPreparer(model);
}

DragPreparer::DragPreparer(AppModel& model) : QObject(&model), model_(model) {
  // Everything the key reads besides the image itself.
  for (auto signal : {&AppModel::exportFormatChanged, &AppModel::outputOptionsChanged,
                      &AppModel::filenamePrefixChanged, &AppModel::filenameSuffixChanged})
    connect(&model, signal, this, &DragPreparer::refreshAll);
  waitingTimer_.setSingleShot(true);
  waitingTimer_.setInterval(0);
  connect(&waitingTimer_, &QTimer::timeout, this, &DragPreparer::refreshNextWaiting);
}

void DragPreparer::refreshLater(const QUuid& id) {
  // An id already queued is not queued twice, so a burst of signals for one image still makes one
  // refresh.
  if (!waiting_.contains(id)) waiting_.append(id);
  if (!waitingTimer_.isActive()) waitingTimer_.start();
}

void DragPreparer::refreshNextWaiting() {
  if (waiting_.isEmpty()) return;
  refresh(waiting_.takeFirst());
  // The timer is restarted only while ids remain, each waiting for a later turn.
  if (!waiting_.isEmpty()) waitingTimer_.start();
}

void DragPreparer::hold(const std::shared_ptr<TraceItem>& item) {
  if (!item) return;
  const QUuid id = item->id();
  Entry& entry = entries_[id];
  // Only the first hold stores the item and connects its signals. Hold, hold, release leaves one
  // hold and keeps the entry.
  if (entry.holds++ > 0) return;
  entry.item = item;
  for (auto signal : {&TraceItem::outputRevisionChanged, &TraceItem::customSettingsChanged,
                      &TraceItem::resultChanged})
    connect(item.get(), signal, this, [this, id] { refreshLater(id); });
  refresh(id);
}

void DragPreparer::release(const QUuid& id) {
  auto found = entries_.find(id);
  // A release of an unknown id is ignored; the entry goes only when its last hold is released.
  if (found == entries_.end() || --found->holds > 0) return;
  found->stop.request_stop();
  waiting_.removeAll(id);
  // The item may already be gone; if not, all its connections to this preparer are cut.
  if (auto item = found->item.lock()) disconnect(item.get(), nullptr, this, nullptr);
  entries_.erase(found);
}

bool DragPreparer::isPreparing(const QUuid& id) const {
  const auto found = entries_.constFind(id);
  return found != entries_.cend() && found->running;
}

void DragPreparer::refreshAll() {
  const QList<QUuid> ids = entries_.keys();
  for (const QUuid& id : ids) refresh(id);
}

void DragPreparer::refresh(const QUuid& id) {
  auto found = entries_.find(id);
  if (found == entries_.end()) return;
  const std::shared_ptr<TraceItem> item = found->item.lock();
  if (!item) return;
  const auto key = model_.dragPreparationKey(*item);
  if (found->running && found->key == key) return;  // that very file is on its way
  if (found->running) found->stop.request_stop();
  found->key = key;
  found->running = false;
  // Without a key the entry stays idle and nothing is prepared.
  if (!key) return;
  found->running = true;
  // If run 3 finishes after run 4 has started, its callback leaves running set, because the
  // entry's run is 4.
  const std::uint64_t run = ++nextRun_;
  found->run = run;
  QPointer<DragPreparer> self(this);
  std::stop_source stop = model_.prepareDragFile(*item, key, [self, id, run] {
    if (!self) return;
    auto entry = self->entries_.find(id);
    if (entry != self->entries_.end() && entry->run == run) entry->running = false;
    emit self->preparationFinished(id);
  });
  // The call may have finished at once (the file is ready); the entry may be
  // gone only through a release from a signal handler, which stopped it.
  found = entries_.find(id);
  if (found != entries_.end() && found->run == run) found->stop = std::move(stop);
}

}  // namespace sketchloom
