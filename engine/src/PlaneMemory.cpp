#include "PlaneMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace sketchloom {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

}  // namespace

// Advises huge pages for the whole 2 MiB pages inside the reserved room,
// before any of it is touched.
std::vector<float> reservePlane(std::size_t n) {
  std::vector<float> plane;
  plane.reserve(n);
#if defined(MADV_HUGEPAGE)
  if (n * sizeof(float) >= 2 * kHugePage) {
    const auto begin = (std::uintptr_t(plane.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = std::uintptr_t(plane.data() + n) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#endif
  return plane;
}

std::vector<float> newPlane(std::size_t n, float value) {
  std::vector<float> plane = reservePlane(n);
  plane.resize(n, value);
  return plane;
}

std::vector<float> copyPlane(std::span<const float> source) {
  std::vector<float> plane = reservePlane(source.size());
  plane.assign(source.begin(), source.end());
  return plane;
}

}  // namespace sketchloom
