#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include "export/DragPreparationKey.h"

namespace sketchloom {

class AppModel;
class TraceItem;

// Keeps the drag-out files of the images on show ready before any drag starts.
// The sidebar rows and the drag chip share one per model, so two views of the
// same image never write its file twice: while an image is held, its file is
// prepared again exactly when its key moves on, and the last release stops a
// preparation under way, which then leaves no file behind.
class DragPreparer : public QObject {
  Q_OBJECT

 public:
  // The model's one preparer, made on first use and owned by the model.
  static DragPreparer& of(AppModel& model);

  // Holds are counted; each hold needs its release.
  void hold(const std::shared_ptr<TraceItem>& item);
  void release(const QUuid& id);

  bool isHeld(const QUuid& id) const { return entries_.contains(id); }
  // A preparation of the image has started and not finished yet.
  bool isPreparing(const QUuid& id) const;

 signals:
  // A preparation of the image ended, with a file or without.
  void preparationFinished(const QUuid& id);

 private:
  explicit DragPreparer(AppModel& model);

  struct Entry {
    std::weak_ptr<TraceItem> item;
    int holds = 0;
    std::optional<DragPreparationKey> key;  // of the latest preparation started
    std::stop_source stop;
    std::uint64_t run = 0;
    bool running = false;
  };

  void refresh(const QUuid& id);
  void refreshAll();
  // A change of an image starts its preparation in a later turn of the event
  // loop, one image per turn: a batch's results arrive together, and copying
  // each one's artwork for its file in that same turn stalled the window.
  void refreshLater(const QUuid& id);
  void refreshNextWaiting();

  AppModel& model_;
  QHash<QUuid, Entry> entries_;
  std::uint64_t nextRun_ = 0;
  QList<QUuid> waiting_;
  QTimer waitingTimer_;
};

}  // namespace sketchloom
