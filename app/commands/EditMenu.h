#pragma once

#include <QPointer>

#include "commands/CommandMenu.h"

namespace sketchloom {

class UndoManager;

// Undo and Redo of the model's named steps, the editing commands that act on
// a focused text field first and on the images otherwise, and copying the
// selected image's output.
class EditMenu : public CommandMenu {
  Q_OBJECT

 public:
  EditMenu(AppModel& model, QMenu& menu, QObject* parent = nullptr);
  void refresh() override;

 private:
  // The model may be handed another undo manager; the items follow it.
  void watchUndoManager();
  void refreshUndo();

  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* deselectAll_ = nullptr;
  QAction* copyOutput_ = nullptr;
  QMenu* copyAs_ = nullptr;
  QPointer<UndoManager> watchedUndo_;
  QObject* undoWatch_ = nullptr;
};

}  // namespace sketchloom
