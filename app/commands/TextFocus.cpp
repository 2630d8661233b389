/*
 * Delivers Edit menu actions to whichever text widget holds keyboard focus. sendToFocusedText
 * tests the focus widget against the supported classes in order. It unwraps editable combo boxes
 * and spin boxes to their inner QLineEdit, then calls one of two send overloads. Each overload
 * reports true once it has a control, whether or not that control could perform the action.
 */
#include "commands/TextFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace sketchloom {

namespace {

bool send(QLineEdit& field, TextAction action) {
  switch (action) {
    case TextAction::cut:
      // On a read-only or masked field, cut only copies, so the text is never removed from it.
      if (field.isReadOnly() || field.echoMode() != QLineEdit::Normal)
        field.copy();
      else
        field.cut();
      break;
    case TextAction::copy:
      field.copy();
      break;
    case TextAction::paste:
      if (!field.isReadOnly()) field.paste();
      break;
    case TextAction::deleteSelection:
      // QLineEdit::del removes the character right of the cursor when nothing is selected, so it
      // is called only when there is a selection.
      if (!field.isReadOnly() && field.hasSelectedText()) field.del();
      break;
    case TextAction::selectAll:
      field.selectAll();
      break;
  }
  return true;
}

// Serves QTextEdit and QPlainTextEdit, which share these member names.
template <class Editor>
bool send(Editor& editor, TextAction action) {
  switch (action) {
    case TextAction::cut:
      if (editor.isReadOnly())
        editor.copy();
      else
        editor.cut();
      break;
    case TextAction::copy:
      editor.copy();
      break;
    case TextAction::paste:
      if (!editor.isReadOnly()) editor.paste();
      break;
    case TextAction::deleteSelection:
      if (!editor.isReadOnly()) {
        // Edits a copy of the cursor and sets it back. With no selection, removeSelectedText
        // removes nothing.
        QTextCursor cursor = editor.textCursor();
        cursor.removeSelectedText();
        editor.setTextCursor(cursor);
      }
      break;
    case TextAction::selectAll:
      editor.selectAll();
      break;
  }
  return true;
}

}  // namespace

bool sendToFocusedText(TextAction action) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return false;
  if (auto* field = qobject_cast<QLineEdit*>(focus)) return send(*field, action);
  if (auto* editor = qobject_cast<QTextEdit*>(focus)) return send(*editor, action);
  if (auto* editor = qobject_cast<QPlainTextEdit*>(focus)) return send(*editor, action);
  // Only an editable combo has a line edit. A non-editable one falls through to false.
  if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
    return send(*combo->lineEdit(), action);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
    // The spin box's text field is found among its children.
    if (auto* field = spin->findChild<QLineEdit*>()) return send(*field, action);
  }
  return false;
}

}  // namespace sketchloom
