#pragma once

// Shows files and folders in the desktop's file manager, each selected in its
// folder. The model reveals through this interface only, so tests put a
// recorder in its place and the application never opens windows under test.

#include <memory>

#include <QStringList>

namespace sketchloom {

class FileRevealer {
 public:
  virtual ~FileRevealer() = default;

  // Shows the items (absolute paths) selected in the file manager. Returns at
  // once; a desktop without a file manager shows nothing and says nothing.
  virtual void reveal(const QStringList& paths) = 0;

  // The file manager's ShowItems call on the session bus; where no file
  // manager answers it, the folder (or, for files, the folder that holds the
  // first of them) is opened with the desktop's default handler.
  static std::shared_ptr<FileRevealer> standard();
};

}  // namespace sketchloom
