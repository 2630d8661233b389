#pragma once

namespace sketchloom {

// The window's appearance; the checkerboard backdrop follows it.
enum class ColorScheme { light, dark };

}  // namespace sketchloom
