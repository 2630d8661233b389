/*
 * Forwards each path command from the sink interface to the Cairo context as exactly one call,
 * passing point coordinates unchanged.
 */
#include "sketchloom/CairoPath.h"

#include <cairo.h>

namespace sketchloom {

void CairoPathSink::moveTo(Vec p) { cairo_move_to(cr_, p.x, p.y); }
void CairoPathSink::lineTo(Vec p) { cairo_line_to(cr_, p.x, p.y); }
void CairoPathSink::curveTo(Vec c1, Vec c2, Vec to) {
  cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
}
void CairoPathSink::close() { cairo_close_path(cr_); }

}  // namespace sketchloom
