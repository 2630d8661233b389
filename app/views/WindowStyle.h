#pragma once

class QStyle;

namespace sketchloom {

// Fusion, as the window is drawn on every desktop, with edges that show in a
// dark palette. Fusion darkens the Window colour for every control's edge and
// a menu's border, and fills fields, check boxes and menus with Base: on a dark
// window those edges are as dark as the fields they surround, so check boxes
// and fields lose their outline and menus merge with what lies behind them.
// Where a widget's palette is dark the style draws those edges between the
// window and its text instead, raises menus a shade above the window, lifts a
// scroll bar's handle off its groove and softens tooltips' borders to match;
// a light palette is drawn exactly as Fusion draws it.
QStyle* createWindowStyle();

}  // namespace sketchloom
