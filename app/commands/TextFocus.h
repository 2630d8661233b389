#pragma once

namespace sketchloom {

// The standard editing actions of the Edit menu.
enum class TextAction { cut, copy, paste, deleteSelection, selectAll };

// Offers the action to the text control that has keyboard focus (a line edit,
// a text edit, the text of a spin box or an editable combo box). Whether one
// took it: a focused text control takes every one of them, also where it
// cannot do it (a read-only field does not paste), so the images are never
// acted on behind a text field's back.
bool sendToFocusedText(TextAction action);

}  // namespace sketchloom
