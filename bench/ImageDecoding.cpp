#include "ImageDecoding.h"

#include <QString>

#include "model/ImageDecoder.h"

namespace sketchloom::bench {

LoadedImage loadImage(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {std::nullopt, "no such file or folder"};
  if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, "not a regular file"};
  // The preview the app also makes is dropped at once: the bench keeps only
  // what the engine reads.
  auto decoded = ImageDecoder::decodeFile(QString::fromStdString(file.string()));
  if (!decoded) return {std::nullopt, "not an image the decoder can read"};
  return {std::move(decoded->bitmap), {}};
}

}  // namespace sketchloom::bench
