#pragma once

// How much memory this process can still have, and how malloc spends it.

#include <cstddef>

namespace sketchloom {

class ProcessMemory {
 public:
  // Bounds glibc's malloc arenas for the rest of the run. Every program calls
  // it first thing in main, before a second thread exists.
  static void boundMallocArenas();

  // The bytes this process can still take: the lesser of what the machine has
  // available (MemAvailable) and what is left under the address-space limit
  // (RLIMIT_AS less the address space in use). The largest size_t when
  // neither is known.
  static std::size_t available();

  // The query behind available(). Tests replace it to play a machine with
  // little memory left, without needing an image of that size.
  using Query = std::size_t (*)();
  static Query& availableQuery();

  // The real answer, whatever the query is replaced with.
  static std::size_t systemAvailable();
};

}  // namespace sketchloom
