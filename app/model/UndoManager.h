#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUndoStack>

namespace sketchloom {

// Undo in the style the model is written for: a change registers a handler
// that reverts it, and that handler, when it runs, registers its own inverse,
// which becomes the redo step (or, while redoing, the next undo step). Behind
// it is a QUndoStack, so the window's Edit menu can use the stack's actions.
class UndoManager : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;

  explicit UndoManager(QObject* parent = nullptr);

  QUndoStack& stack() { return stack_; }

  // Registers one step named `actionName`. While a step is being undone the
  // handler becomes that step's redo; while it is being redone, its undo.
  void registerUndo(const QString& actionName, Handler handler);

  bool isUndoing() const { return phase_ == Phase::undoing; }
  bool isRedoing() const { return phase_ == Phase::redoing; }

  bool canUndo() const { return stack_.canUndo(); }
  bool canRedo() const { return stack_.canRedo(); }
  QString undoText() const { return stack_.undoText(); }
  QString redoText() const { return stack_.redoText(); }
  void undo() { stack_.undo(); }
  void redo() { stack_.redo(); }

 private:
  class Step;
  enum class Phase { idle, undoing, redoing };

  QUndoStack stack_;
  Phase phase_ = Phase::idle;
  Step* running_ = nullptr;
};

}  // namespace sketchloom
