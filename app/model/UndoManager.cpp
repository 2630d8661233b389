#include "model/UndoManager.h"

#include <QUndoCommand>

namespace sketchloom {

class UndoManager::Step final : public QUndoCommand {
 public:
  Step(UndoManager& manager, const QString& name, Handler undoHandler)
      : manager_(manager), undo_(std::move(undoHandler)) {
    setText(name);
  }

  void setRedo(Handler handler) { redo_ = std::move(handler); }
  void setUndo(Handler handler) { undo_ = std::move(handler); }

  void undo() override { run(Phase::undoing, undo_); }

  void redo() override {
    // QUndoStack::push redoes the step at once; the change itself has already
    // happened by the time it registers.
    if (!pushed_) {
      pushed_ = true;
      return;
    }
    run(Phase::redoing, redo_);
  }

 private:
  void run(Phase phase, Handler& slot) {
    if (!slot) return;
    // The handler registers its inverse into the opposite slot of this step.
    Handler handler = std::move(slot);
    slot = nullptr;
    manager_.phase_ = phase;
    manager_.running_ = this;
    handler();
    manager_.running_ = nullptr;
    manager_.phase_ = Phase::idle;
  }

  UndoManager& manager_;
  Handler undo_;
  Handler redo_;
  bool pushed_ = false;
};

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

void UndoManager::registerUndo(const QString& actionName, Handler handler) {
  if (running_ != nullptr) {
    if (phase_ == Phase::undoing)
      running_->setRedo(std::move(handler));
    else
      running_->setUndo(std::move(handler));
    return;
  }
  stack_.push(new Step(*this, actionName, std::move(handler)));
}

}  // namespace sketchloom
