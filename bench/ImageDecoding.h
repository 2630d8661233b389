#pragma once

// Turns an image file into the engine's bitmap the way the app does, outside
// the timed work.

#include <filesystem>
#include <optional>
#include <string>

#include "sketchloom/ImageBitmap.h"

namespace sketchloom::bench {

struct LoadedImage {
  std::optional<ImageBitmap> bitmap;  // absent when the file cannot be read
  std::string error;                  // why, when absent
};

// The first image of the file, decoded by the app's decoder (any format it
// reads, converted to sRGB). Only regular files are read (after following
// links), so a FIFO named x.png never blocks the run.
LoadedImage loadImage(const std::filesystem::path& file);

}  // namespace sketchloom::bench
