#include "ImageDecoding.h"

#include <QString>

#include "model/ImageDecoder.h"

namespace sketchloom::bench {

LoadedImage loadImage(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {std::nullopt, "no such file or folder"};
  if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, "not a regular file"};
  // Only what the engine reads: no preview, and no converted copy of the
  // whole picture on the way to the planes.
  auto bitmap = ImageDecoder::bitmapFromFile(QString::fromStdString(file.string()));
  if (!bitmap) return {std::nullopt, "not an image the decoder can read"};
  return {std::move(*bitmap), {}};
}

}  // namespace sketchloom::bench
