/*
 * Routes opened files to the attached model, or holds them in pending_ until attach supplies one
 * and receives the whole queue in one call.
 */
#include "views/AppDelegate.h"

#include "export/DragFolder.h"
#include "model/AppModel.h"

namespace sketchloom {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

void AppDelegate::attach(AppModel& model) {
  model_ = &model;
  if (pending_.isEmpty()) return;
  const QList<QUrl> urls = std::exchange(pending_, {});
  model.addImages(urls);
}

void AppDelegate::open(const QList<QUrl>& urls) {
  if (model_)
    model_->addImages(urls);
  else
    pending_.append(urls);
}

void AppDelegate::cleanUpAtLaunch(DragFolder& folder) { folder.cleanUpAtLaunch(); }

}  // namespace sketchloom
