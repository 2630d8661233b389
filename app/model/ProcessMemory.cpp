#include "model/ProcessMemory.h"

#include <malloc.h>

namespace sketchloom {

void ProcessMemory::boundMallocArenas() {
#if defined(M_ARENA_MAX)
  // glibc gives threads arenas of their own, up to eight per CPU; each one
  // reserves 64 MB of address space and keeps what it freed for its own
  // threads. A trace hands its pieces to worker threads, so on eight CPUs
  // the converter's address space for a 3000-pixel square peaked at 1.13 GB
  // for 250 MB resident, and a limit (ulimit -v) refused the image. With two
  // arenas it peaks at 440 MB (one: 375 MB). Two rather than one, so worker
  // threads do not all queue on one lock; our threads allocate large buffers
  // a few times per pass, not small objects in hot loops, and the
  // eight-worker traces of the micro-benchmarks ran as fast with two arenas
  // as unbounded, within the noise of a shared machine.
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace sketchloom
