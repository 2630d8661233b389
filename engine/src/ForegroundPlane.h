#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sketchloom/CancelToken.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom::ColorLayers {

// A bitmap's foreground alpha that lends the image's own alpha plane instead
// of copying it: the layer builder only reads it while the bitmap lives, and
// a copy is made only for a caller that keeps the foreground.
struct ForegroundPlane {
  ForegroundAlpha keyed;  // its plane is empty while the own alpha is lent
  bool lendsOwnAlpha = false;

  std::span<const float> alpha(const ImageBitmap& bitmap) const {
    return lendsOwnAlpha ? bitmap.alpha() : std::span<const float>(keyed.alpha);
  }
  bool hasRealAlpha() const { return keyed.hasRealAlpha; }

  // The foreground as a caller keeps it, with a plane of its own.
  ForegroundAlpha release(const ImageBitmap& bitmap) &&;
};

class WorkerPool;

// foregroundAlpha without the copy of the image's own alpha; absent only when
// cancelled. With a pool its passes run in bands of rows on its threads.
std::optional<ForegroundPlane> foregroundPlane(const ImageBitmap& bitmap,
                                               const CancelToken& cancel = {},
                                               WorkerPool* pool = nullptr);

// solidForegroundColors and kthSmallest with their passes in bands of rows
// of a width × height plane on the pool's threads (none: on this thread).
std::optional<std::vector<Color3>> solidForegroundColors(
    int width, int height, std::span<const float> red, std::span<const float> green,
    std::span<const float> blue, std::span<const float> distances, const CancelToken& cancel,
    WorkerPool* pool);
std::optional<float> kthSmallest(std::span<const float> values, std::size_t width,
                                 std::size_t height, std::size_t k, float min, float max,
                                 const CancelToken& cancel, WorkerPool* pool);

}  // namespace sketchloom::ColorLayers
