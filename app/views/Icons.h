#pragma once

#include <QIcon>
#include <QString>

namespace sketchloom {

// The icon of a system symbol name of the design ("plus", "sidebar.right",
// ...): the desktop theme's icon where the theme has one, else the project's
// own drawing, so a machine without an icon theme still shows every icon.
QIcon symbolIcon(const QString& symbolName);

}  // namespace sketchloom
