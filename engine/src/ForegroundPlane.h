#pragma once

#include <optional>
#include <span>
#include <utility>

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

// foregroundAlpha without the copy of the image's own alpha; absent only when
// cancelled.
std::optional<ForegroundPlane> foregroundPlane(const ImageBitmap& bitmap,
                                               const CancelToken& cancel = {});

}  // namespace sketchloom::ColorLayers
