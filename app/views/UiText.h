#pragma once

// Every text the window and its menus show, in one place, verbatim. Texts
// that take a number or a name are functions; grammar agreement lives here
// too, so a view never assembles a sentence of its own.
//
// One section per area of the window; each area keeps to its own section.

#include <QString>

namespace sketchloom::text {

// ===== Window: entry, main window, toolbar, panels and alerts, drop zone =====

// ===== end of Window =====

// ===== Preview: drawing, panes, accuracy badge, zoom controls, size strip =====

// ===== end of Preview =====

// ===== Image list, rows, selection grid, output menus, drag chip =====

// ===== end of Image list =====

// ===== Detail view, displayed SVG text, code view =====

// ===== end of Detail view =====

// ===== Inspector: settings scope, presets, setting controls, layers =====

// ===== end of Inspector =====

// ===== Menu bar and steppers =====

// ===== end of Menu bar =====

// ===== Settings window =====

// ===== end of Settings window =====

}  // namespace sketchloom::text
