#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom {

struct ForegroundAlpha;

// Plain 8-bit RGBA pixels, premultiplied, rows of width × 4 bytes.
struct RGBAImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct AccuracyReport {
  double score = 0;               // 0...1, 1 is a perfect match
  std::vector<float> difference;  // 0...1 per source pixel; empty when not measured
  bool hasColorMismatch = false;  // some traced colours differ clearly

  friend bool operator==(const AccuracyReport&, const AccuracyReport&) = default;

  bool needsAttention() const { return hasColorMismatch || score < 0.9; }
  bool hasDifference() const { return !difference.empty(); }

  // The score × 100 with one fraction digit in the given ICU locale (the
  // default locale when empty), followed by "% match".
  std::string matchText(const std::string& locale = {}) const;
  std::string helpText() const;

  // Pure red whose opacity is the difference; absent when the size does not
  // fit the difference values.
  std::optional<RGBAImage> differenceImage(int width, int height) const;
};

namespace Accuracy {

AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const CancelToken& cancel = {});

// The same with the foreground alpha the trace already computed.
AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const ForegroundAlpha& foreground, const CancelToken& cancel = {});

}  // namespace Accuracy
}  // namespace sketchloom
