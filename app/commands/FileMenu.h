#pragma once

#include <vector>

#include "commands/CommandMenu.h"

namespace sketchloom {

// Adding images, reopening recent ones, every export command, the two export
// preferences and showing the selected files in the file manager.
class FileMenu : public CommandMenu {
  Q_OBJECT

 public:
  FileMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);
  void refresh() override;

 private:
  void rebuildRecentRows();

  QMenu* openRecent_ = nullptr;
  QAction* recentDivider_ = nullptr;
  QAction* clearRecent_ = nullptr;
  std::vector<QAction*> recentRows_;
  QStringList recentKey_;
  QAction* exportSelection_ = nullptr;
  QMenu* exportAs_ = nullptr;
  QAction* exportAll_ = nullptr;
  QMenu* exportAllAs_ = nullptr;
  std::vector<QAction*> formatChoices_;
  QAction* saveNextToOriginals_ = nullptr;
  QAction* showInFileManager_ = nullptr;
};

}  // namespace sketchloom
