#include "PlaneMemory.h"

#include <cstdint>

#include "PlaneBuffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sketchloom {

namespace {

#if defined(__linux__)
// Gives the advice for the whole pages of `page` bytes inside the range.
void adviseWholePages(void* begin, std::size_t bytes, std::uintptr_t page, int advice) {
  const auto first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
  const auto last = (std::uintptr_t(begin) + bytes) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif

}  // namespace

void adviseHugePages(void* begin, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes < 2 * hugePageSize) return;
  adviseWholePages(begin, bytes, hugePageSize, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)bytes;
#endif
}

void populatePages(void* begin, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  adviseWholePages(begin, bytes, 4096, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)bytes;
#endif
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

std::vector<float> reservePlane(std::size_t n) {
  std::vector<float> plane;
  plane.reserve(n);
  adviseHugePages(plane.data(), n * sizeof(float));
  return plane;
}

std::vector<float> newPlane(std::size_t n, float value) {
  std::vector<float> plane = reservePlane(n);
  plane.resize(n, value);
  return plane;
}

std::vector<float> copyPlane(std::span<const float> source) {
  // A copy outlives the trace that makes it: what the store keeps for the
  // trace's planes would only stand beside it.
  PlaneBuffer::makeRoomFor(source.size() * sizeof(float));
  std::vector<float> plane = reservePlane(source.size());
  plane.assign(source.begin(), source.end());
  return plane;
}

}  // namespace sketchloom
