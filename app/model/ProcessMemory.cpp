#include "model/ProcessMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sketchloom {

namespace {

constexpr std::size_t unknown = std::numeric_limits<std::size_t>::max();

// MemAvailable of /proc/meminfo in bytes: what the kernel can give without
// swapping, page cache it may drop included.
std::size_t machineAvailable() {
  std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
  if (!meminfo) return unknown;
  std::size_t bytes = unknown;
  char line[256];
  while (std::fgets(line, sizeof line, meminfo)) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
      bytes = std::size_t(kilobytes) * 1024;
      break;
    }
  }
  std::fclose(meminfo);
  return bytes;
}

// The address space this process has mapped now, in bytes.
std::size_t addressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (!statm) return 0;
  unsigned long pages = 0;
  const int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// What is left under RLIMIT_AS (ulimit -v).
std::size_t addressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unknown;
  const std::size_t cap = std::size_t(limit.rlim_cur);
  const std::size_t used = addressSpaceInUse();
  return used < cap ? cap - used : 0;
}

}  // namespace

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

std::size_t ProcessMemory::systemAvailable() {
  return std::min(machineAvailable(), addressSpaceLeft());
}

ProcessMemory::Query& ProcessMemory::availableQuery() {
  static Query query = &ProcessMemory::systemAvailable;
  return query;
}

std::size_t ProcessMemory::available() { return availableQuery()(); }

}  // namespace sketchloom
