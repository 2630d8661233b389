#pragma once

// Turns an image file into the engine's bitmap, outside the timed work.

#include <filesystem>
#include <optional>
#include <string>

#include "sketchloom/ImageBitmap.h"

namespace sketchloom::bench {

struct DecodedImage {
  std::optional<ImageBitmap> bitmap;  // absent when the file cannot be read
  std::string error;                  // why, when absent
};

// Reads regular files only (after following links), so a FIFO named x.png
// never blocks the run.
DecodedImage decodeImage(const std::filesystem::path& file);

}  // namespace sketchloom::bench
