#pragma once

#include <QString>

namespace sketchloom {

// The per-user folder ("Drag" in the user's cache, mode 0700, never the shared
// /tmp) that holds drag-out files, one fresh subfolder per file. Files handed
// to drop targets must outlive the drag, so they stay until the next launch.
class DragFolder {
 public:
  explicit DragFolder(QString path) : name_(path), path_(std::move(path)) {}

  // "Drag" under the user's cache folder; the application settles it at
  // launch.
  static DragFolder& standard();

  // Where this run's drag-out files go: the folder of the given name, unless
  // the launch clean-up found something there that is not a private folder of
  // ours, in which case a fresh folder beside it; empty when not even that
  // could be made, and then no drag-out file is written.
  const QString& path() const { return path_; }

  // A new, empty, private subfolder's path (created on first write); empty
  // when there is no folder to write into.
  QString newSubfolder() const;

  // At launch: makes sure the drag-out files go into a private folder of
  // ours, removes what earlier runs left there unless another running
  // instance still uses it, then marks it as used by this one for the rest of
  // the process's life. Clean-up never follows a link: a link is removed,
  // never its target, and a link or a file standing where the folder belongs
  // is left alone and not used. Failures are ignored.
  void cleanUpAtLaunch();

  // Removes one folder and what it holds without following any link in it,
  // as the launch clean-up does. Failures are ignored.
  static void removeFolder(const QString& path);

 private:
  QString name_;  // the folder's path as given
  QString path_;  // settled by cleanUpAtLaunch
};

}  // namespace sketchloom
