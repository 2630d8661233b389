/*
 * Builds the Edit menu: Undo and Redo over whatever undo manager the model holds, five commands
 * that act on a focused text field before the images, Deselect All, and the copy commands for the
 * single selected image. The text commands hand their action to sendToFocusedText and fall back to
 * the image action only when that reports it did not handle it. watchUndoManager keeps one set of
 * connections to the current manager's QUndoStack under a disposable QObject, so a swapped manager
 * leaves no stale connections. refreshUndo sets the Undo and Redo titles and states; refresh sets
 * the rest from CommandRules.
 */
#include "commands/EditMenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QUndoStack>

#include "commands/CommandRules.h"
#include "commands/TextFocus.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/UiText.h"

namespace sketchloom {

namespace t = text::menu;

namespace {

// A standard key where the platform theme has one, else the given keys.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, QList<QKeySequence> fallback) {
  // Keeps every binding the platform lists, not only the first as the File menu's helper does, so
  // each of several Undo keys works.
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  return keys.isEmpty() ? fallback : keys;
}

}  // namespace

EditMenu::EditMenu(AppModel& model, QMenu& menu, QObject* parent)
    : CommandMenu(model, menu, parent) {
  undo_ = addCommand(
      menu, t::undo(),
      [this] {
        // With no manager the command does nothing; refreshUndo keeps the item disabled in that
        // case anyway.
        if (UndoManager* manager = model_.undoManager()) manager->undo();
      },
      standardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}));
  redo_ = addCommand(
      menu, t::redo(),
      [this] {
        if (UndoManager* manager = model_.undoManager()) manager->redo();
      },
      standardKeys(QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
  menu.addSeparator();

  // The [&] capture is used only while the constructor runs; the inner lambda copies action and
  // onImages, so it outlives the constructor.
  auto textCommand = [&](const QString& title, TextAction action, std::function<void()> onImages,
                         const Keys& keys) {
    return addCommand(
        menu, title,
        [action, onImages = std::move(onImages)] {
          // A command with an empty onImages, like Cut below, does nothing when no text field
          // takes it.
          if (!sendToFocusedText(action) && onImages) onImages();
        },
        keys);
  };
  // Cut has no meaning for images: with no text focus it does nothing.
  textCommand(t::cut(), TextAction::cut, {}, {QKeySequence(Qt::CTRL | Qt::Key_X)});
  // With no text focus, Copy copies the single selected image's output with no format given; with
  // several or no images selected it does nothing.
  textCommand(t::copy(), TextAction::copy,
              [this] {
                if (const auto item = model_.singleSelectedItem())
                  model_.copy(*item, std::nullopt, SystemPasteboard::general());
              },
              {QKeySequence(Qt::CTRL | Qt::Key_C)});
  textCommand(t::paste(), TextAction::paste,
              [this] { model_.paste(*QGuiApplication::clipboard()); },
              {QKeySequence(Qt::CTRL | Qt::Key_V)});
  // Delete has no shortcut of its own here, so keystrokes reach text fields untouched.
  textCommand(t::deleteSelection(), TextAction::deleteSelection,
              [this] { model_.removeItems(model_.selection()); }, {});
  textCommand(t::selectAll(), TextAction::selectAll,
              [this] {
                // Select All selects every open image's id, replacing the selection.
                QSet<QUuid> all;
                for (const auto& item : model_.items()) all.insert(item->id());
                model_.setSelection(all);
              },
              {QKeySequence(Qt::CTRL | Qt::Key_A)});
  // Not offered to text fields: it always means the images.
  deselectAll_ = addCommand(
      menu, t::deselectAll(), [this] { model_.setSelection({}); },
      standardKeys(QKeySequence::Deselect, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)}));

  // Same image copy as Copy's fallback, but never routed to a text field.
  copyOutput_ = addCommand(menu, t::copyOutput(),
                           [this] {
                             if (const auto item = model_.singleSelectedItem())
                               model_.copy(*item, std::nullopt, SystemPasteboard::general());
                           },
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
  copyAs_ = menu.addMenu(t::copyAs());
  for (ExportFormat format : ExportFormat::allCases) {
    if (format == ExportFormat::imageSet) continue;
    addCommand(*copyAs_, t::copyAsFormat(QString::fromUtf8(format.displayName())), [this, format] {
      if (const auto item = model_.singleSelectedItem())
        model_.copy(*item, format, SystemPasteboard::general());
    });
  }
  copyAs_->addSeparator();
  // The data URI row sits below a separator, apart from the per-format rows.
  addCommand(*copyAs_, t::copyAsDataURI(), [this] {
    if (const auto item = model_.singleSelectedItem())
      model_.copyDataURI(*item, SystemPasteboard::general());
  });

  // Rebinds when the model gets another manager; refresh, connected elsewhere to the same signal,
  // covers the other items.
  connect(&model_, &AppModel::undoManagerChanged, this, &EditMenu::watchUndoManager);
  // A step renamed after it was pushed still shows its name when the menu opens.
  connect(&menu, &QMenu::aboutToShow, this, &EditMenu::refreshUndo);
  watchUndoManager();
  refresh();
}

void EditMenu::refresh() {
  refreshUndo();
  deselectAll_->setEnabled(rules::somethingSelected(model_));
  const bool oneTraced = rules::oneTracedImage(model_);
  copyOutput_->setEnabled(oneTraced);
  copyAs_->menuAction()->setEnabled(oneTraced);
}

void EditMenu::watchUndoManager() {
  // Skips rewiring when the model still holds the watched manager; the null check on undoWatch_
  // makes the first call connect even when both managers are null.
  if (watchedUndo_ == model_.undoManager() && undoWatch_ != nullptr) return;
  delete undoWatch_;
  // All stack connections are parented to this object, so deleting it disconnects them together.
  undoWatch_ = new QObject(this);
  watchedUndo_ = model_.undoManager();
  if (UndoManager* manager = watchedUndo_) {
    QUndoStack* stack = &manager->stack();
    // Five stack signals each lead to refreshUndo, so the titles and enabled states follow every
    // push, undo, redo and rename.
    connect(stack, &QUndoStack::indexChanged, undoWatch_, [this] { refreshUndo(); });
    connect(stack, &QUndoStack::canUndoChanged, undoWatch_, [this] { refreshUndo(); });
    connect(stack, &QUndoStack::canRedoChanged, undoWatch_, [this] { refreshUndo(); });
    connect(stack, &QUndoStack::undoTextChanged, undoWatch_, [this] { refreshUndo(); });
    connect(stack, &QUndoStack::redoTextChanged, undoWatch_, [this] { refreshUndo(); });
  }
  // Shows the new manager's state at once, without waiting for its stack to signal.
  refreshUndo();
}

void EditMenu::refreshUndo() {
  UndoManager* manager = model_.undoManager();
  // A null manager disables both items.
  const bool canUndo = manager != nullptr && manager->canUndo();
  const bool canRedo = manager != nullptr && manager->canRedo();
  undo_->setEnabled(canUndo);
  redo_->setEnabled(canRedo);
  const QString undoName = canUndo ? manager->undoText() : QString();
  const QString redoName = canRedo ? manager->redoText() : QString();
  // An undo step named, say, Crop gets the title from undoStep with that name; an empty step name
  // falls back to the plain Undo title.
  undo_->setText(undoName.isEmpty() ? t::undo() : t::undoStep(menuText(undoName)));
  redo_->setText(redoName.isEmpty() ? t::redo() : t::redoStep(menuText(redoName)));
}

}  // namespace sketchloom
