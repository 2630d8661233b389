#pragma once

// Names the user gave (presets, images, layers, files, folders) as menus and
// pickers show them: a name of any length keeps its menu and the inspector at
// their width, and an "&" in it is shown, never taken as a mnemonic. What is
// stored is never changed.

#include <QString>

namespace sketchloom {

// The name shortened in the middle with an ellipsis once it is wider than a
// menu row should be, so its beginning and its end stay readable.
QString elidedName(const QString& name);

// The name as a menu or action title shows it: shortened as above, each "&"
// doubled.
QString menuText(const QString& name);

}  // namespace sketchloom
