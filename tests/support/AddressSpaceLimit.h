#pragma once

// Running out of memory on purpose, without exhausting the machine: a forked
// test child lowers its own address-space limit (RLIMIT_AS) to a little above
// what it already uses, so the next large allocation fails there and only
// there.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace sketchloom::testing {

// AddressSanitizer reserves terabytes of address space for its shadow memory
// and aborts instead of failing an allocation, so these tests cannot run
// under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSpaceLimitsWork = false;
#else
inline constexpr bool addressSpaceLimitsWork = true;
#endif
#else
inline constexpr bool addressSpaceLimitsWork = true;
#endif

// The address space this process holds now, in bytes; 0 when unknown.
inline std::size_t addressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long pages = 0;
  const int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// Lets this process's address space grow by at most `headroom` bytes from
// now on. Only for a forked child: the limit stays for the process's life.
inline bool limitAddressSpace(std::size_t headroom) {
  const std::size_t inUse = addressSpaceInUse();
  if (inUse == 0) return false;
  const rlimit limit{rlim_t(inUse + headroom), rlim_t(inUse + headroom)};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace sketchloom::testing
