#pragma once

// How much memory this process can still have, and how malloc spends it.

#include <cstddef>
#include <string>

namespace sketchloom {

class ProcessMemory {
 public:
  // Bounds glibc's malloc arenas for the rest of the run. Every program calls
  // it first thing in main, before a second thread exists.
  static void boundMallocArenas();

  // The bytes this process can still take: the least of what the machine has
  // available (MemAvailable), what is left under the address-space limit
  // (RLIMIT_AS less the address space in use) and what is left under the
  // memory limits of its control group (see cgroupAvailable). The largest
  // size_t when none is known.
  static std::size_t available();

  // The query behind available(). Tests replace it to play a machine with
  // little memory left, without needing an image of that size.
  using Query = std::size_t (*)();
  static Query& availableQuery();

  // The real answer, whatever the query is replaced with.
  static std::size_t systemAvailable();

  // What is left under the memory limits (cgroup v2 memory.max) of the
  // control group named in `membershipFile` (as /proc/self/cgroup) and of
  // every group above it, in the hierarchy mounted at `hierarchyRoot` (as
  // /sys/fs/cgroup): the kernel ends the process when any of them is
  // exceeded, so the least room under any of them. The largest size_t when
  // no group sets a limit or none can be read.
  static std::size_t cgroupAvailable(const std::string& membershipFile,
                                     const std::string& hierarchyRoot);
};

}  // namespace sketchloom
