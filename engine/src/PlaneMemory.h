#pragma once

// Fresh whole-image planes. A first write to a fresh 4 KiB page costs more
// than the work done on it, so large planes ask the system for huge pages
// before they are filled; where it has none, nothing changes.

#include <cstddef>
#include <span>
#include <vector>

namespace sketchloom {

inline constexpr std::size_t hugePageSize = std::size_t(2) << 20;

// Asks for huge pages over the whole 2 MiB pages inside [begin, begin + bytes),
// before any of it is touched. Only advice: where the system has none,
// nothing changes.
void adviseHugePages(void* begin, std::size_t bytes);

// An empty plane with room for n values, to be filled by push_back without
// writing every value twice.
std::vector<float> reservePlane(std::size_t n);

// Faults in the whole pages inside [begin, begin + bytes) of a fresh
// allocation, without writing it; several threads can do it for parts of one
// plane, where the first writes would fault its pages one after the other.
// Only advice: where the system cannot, nothing changes.
void populatePages(void* begin, std::size_t bytes);

// Gives the memory the allocator holds freed back to the system. Planes of a
// few megabytes freed by the previous image's trace and measure stay in the
// heap (the allocator's mmap threshold rises with every large block freed),
// where a large image's fresh planes cannot use them: its trace would then
// peak with both. Costs about a walk over the heap's free blocks.
void returnFreedMemory();

// A plane of n values, all `value`.
std::vector<float> newPlane(std::size_t n, float value = 0);

// A plane holding a copy of `source`, kept beyond the trace that makes it:
// the plane store first makes room for it (PlaneBuffer::makeRoomFor).
std::vector<float> copyPlane(std::span<const float> source);

}  // namespace sketchloom
