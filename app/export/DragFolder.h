#pragma once

#include <QString>

namespace sketchloom {

// The per-user folder ("Drag" in the user's cache, mode 0700, never the shared
// /tmp) that holds drag-out files, one fresh subfolder per file. Files handed
// to drop targets must outlive the drag, so they stay until the next launch.
class DragFolder {
 public:
  explicit DragFolder(QString path) : path_(std::move(path)) {}

  // "Drag" under the user's cache folder.
  static const DragFolder& standard();

  const QString& path() const { return path_; }

  // A new, empty, private subfolder's path (created on first write).
  QString newSubfolder() const;

  // At launch: removes what earlier runs left, unless another running
  // instance still uses the folder, then marks it as used by this one for the
  // rest of the process's life. Failures are ignored.
  void cleanUpAtLaunch() const;

 private:
  QString path_;
};

}  // namespace sketchloom
