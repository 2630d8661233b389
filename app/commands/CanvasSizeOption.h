#pragma once

#include <QString>

namespace sketchloom {

// One row of a canvas-size choice (the Trace menu's "Canvas Size" and the
// inspector's "Size"): "24 × 24" in plain digits, for the fixed size n.
struct CanvasSizeOption {
  QString title;
  int size = 0;
};

inline CanvasSizeOption canvasSizeOption(int n) {
  return {QStringLiteral("%1 \u00D7 %1").arg(n), n};
}

}  // namespace sketchloom
