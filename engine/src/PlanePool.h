#pragma once

// Whole-image planes handed from one colour of a trace to the next. A fresh
// plane costs a pass of zeros and the system's first touch of every page; a
// plane given back remembers the rectangle it was written in, and only that
// is zeroed again when it is taken.

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "PlaneMemory.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::ColorLayers {

class PlanePool {
 public:
  // Planes of `size` values, rows of `width`; at most `maxBytes` are kept
  // (but always one).
  PlanePool(std::size_t size, int width, std::size_t maxBytes)
      : size_(size),
        width_(width),
        maxPlanes_(std::max<std::size_t>(1, maxBytes / std::max<std::size_t>(1, size * 4))) {}

  // A plane of zeros.
  std::vector<float> take() {
    std::unique_lock lock(mutex_);
    if (free_.empty()) {
      lock.unlock();
      return newPlane(size_);
    }
    Free entry = std::move(free_.back());
    free_.pop_back();
    lock.unlock();
    const PlaneBounds& b = entry.written;
    for (int y = b.y0; y < b.y1; ++y) {
      float* row = entry.plane.data() + std::size_t(y) * std::size_t(width_);
      std::fill(row + b.x0, row + b.x1, 0.0f);
    }
    return std::move(entry.plane);
  }

  // Takes back a plane whose values outside `written` are all 0.
  void give(std::vector<float> plane, const PlaneBounds& written) {
    if (plane.size() != size_) return;
    std::lock_guard lock(mutex_);
    if (free_.size() < maxPlanes_) free_.push_back(Free{std::move(plane), written});
  }

 private:
  struct Free {
    std::vector<float> plane;
    PlaneBounds written;
  };
  const std::size_t size_;
  const int width_;
  const std::size_t maxPlanes_;
  std::mutex mutex_;
  std::vector<Free> free_;
};

}  // namespace sketchloom::ColorLayers
