#pragma once

// Readable colours in the messages of failed colour-stage tests.

#include <ostream>

#include "sketchloom/ColorTypes.h"

namespace sketchloom {
inline void PrintTo(const Color3& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
}  // namespace sketchloom
