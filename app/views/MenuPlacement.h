#pragma once

// Where the menu of a button opens. Qt places it below the button, starting
// at the button's leading edge, and keeps it on the screen; next to the
// window's trailing edge that leaves it hanging over whatever lies beside the
// window. A desktop application keeps such a menu over its own window.

class QMenu;
class QWidget;

namespace sketchloom {

// Keeps `menu`, opened by `button`, inside `button`'s window wherever it fits:
// a menu that would hang past the window's trailing edge is aligned with the
// button's trailing edge instead, and one that would hang below the window
// opens above the button. Where it fits neither way, Qt's placement stands.
// The menu stays on the screen either way.
void keepMenuInsideWindow(QMenu* menu, QWidget* button);

}  // namespace sketchloom
