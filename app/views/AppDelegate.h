#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace sketchloom {

class AppModel;
class DragFolder;

// Takes the files handed to the application (its arguments, a second launch)
// and gives them to the model, keeping them until the window's model is
// attached; cleans up the drag-out files of earlier runs at launch.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  explicit AppDelegate(QObject* parent = nullptr);

  // Holds the model weakly and adds every queued file in one batch.
  void attach(AppModel& model);
  // Files to open: to the model at once when one is attached, else queued.
  void open(const QList<QUrl>& urls);
  const QList<QUrl>& pending() const { return pending_; }

  // Removes what earlier runs left in this user's drag folder, and only there.
  static void cleanUpAtLaunch(DragFolder& folder);

 private:
  QPointer<AppModel> model_;
  QList<QUrl> pending_;
};

}  // namespace sketchloom
