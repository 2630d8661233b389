#pragma once

// How well a trace reproduces its original: the layers are drawn at the
// original's size and compared pixel by pixel with the original's foreground.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/WorkStatus.h"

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
  // fit the difference values or the memory for the image is not there
  // (`status`, when not null, tells the latter).
  std::optional<RGBAImage> differenceImage(int width, int height,
                                           WorkStatus* status = nullptr) const;
};

namespace Accuracy {

// Every measure gives the empty report (score 0, no difference values) when
// cancelled and when it runs out of memory; nothing is thrown. `status`, when
// not null, tells how the work ended.

// Keys the original itself.
AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const CancelToken& cancel = {}, WorkStatus* status = nullptr);

// The same with the foreground alpha the trace already computed. A foreground
// that does not fit the original (one left empty by a cancelled trace, say)
// is computed afresh.
AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       const ForegroundAlpha& foreground, const CancelToken& cancel = {},
                       WorkStatus* status = nullptr);

// The measurement itself, against a foreground plane of the original's size
// (0...255 per pixel) and whether that plane is the image's own alpha.
AccuracyReport measure(const TraceResult& result, const ImageBitmap& original,
                       std::span<const float> foreground, bool hasRealAlpha,
                       const CancelToken& cancel = {}, WorkStatus* status = nullptr);

// The layers drawn with Cairo (ARGB32, even-odd, default antialiasing) into
// width × height premultiplied RGBA pixels, transparent where nothing is
// drawn. Absent when cancelled, when a side is not positive or when Cairo
// or the memory fails.
std::optional<RGBAImage> render(const std::vector<TracedLayer>& layers, int width, int height,
                                const CancelToken& cancel = {});

// Draws rows top ... top + rows − 1 of that picture into `argb`: Cairo ARGB32
// words (premultiplied, native-endian), `width` words per row, cleared first.
// Any band gives the same pixels as the whole picture; the picture is drawn in
// tiles of at most Cairo's 32767 pixels a side, so no size is too large.
// Polls `cancel` before each layer of each tile; false when cancelled or when
// Cairo fails.
bool renderRows(const std::vector<TracedLayer>& layers, int width, int top, int rows,
                std::uint32_t* argb, const CancelToken& cancel = {});

}  // namespace Accuracy
}  // namespace sketchloom
