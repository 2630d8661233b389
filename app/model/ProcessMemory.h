#pragma once

// How malloc spends this process's memory.

namespace sketchloom {

class ProcessMemory {
 public:
  // Bounds glibc's malloc arenas for the rest of the run. Every program calls
  // it first thing in main, before a second thread exists.
  static void boundMallocArenas();
};

}  // namespace sketchloom
