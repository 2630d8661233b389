#include "model/ProcessMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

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

// The first line of a small file, without its line feed; absent when it
// cannot be read.
std::optional<std::string> firstLine(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return std::nullopt;
  char line[4096];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return std::nullopt;
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::optional<std::size_t> byteCount(const std::string& text) {
  std::size_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return bytes;
}

// This process's group in the unified hierarchy: the path of the "0::" line,
// without its leading slash ("" for the root). Absent without such a line,
// as under the old hierarchy only.
std::optional<std::string> unifiedGroup(const std::string& membershipFile) {
  std::FILE* file = std::fopen(membershipFile.c_str(), "re");
  if (!file) return std::nullopt;
  std::optional<std::string> group;
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.rfind("0::/", 0) == 0) {
      group = text.substr(4);
      break;
    }
  }
  std::fclose(file);
  // The kernel names no group with a step up: never look outside the
  // hierarchy.
  if (group && ("/" + *group + "/").find("/../") != std::string::npos) return std::nullopt;
  return group;
}

// The file cache a group's memory.current counts that the kernel takes back
// before it ends anything (inactive_file of memory.stat); 0 when unknown.
std::size_t reclaimableCache(const std::string& folder) {
  std::FILE* stat = std::fopen((folder + "/memory.stat").c_str(), "re");
  if (!stat) return 0;
  std::size_t bytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, stat)) {
    unsigned long long value = 0;
    if (std::sscanf(line, "inactive_file %llu", &value) == 1) {
      bytes = std::size_t(value);
      break;
    }
  }
  std::fclose(stat);
  return bytes;
}

// The room under one group's limit; `unknown` when it sets none ("max") or
// its files cannot be read. Files the group read stay in memory.current as
// cache until the limit is reached, so a group that read many images long ago
// looks full; like MemAvailable, the cache the kernel drops first counts as
// room.
std::size_t groupRoom(const std::string& folder) {
  const auto limitText = firstLine(folder + "/memory.max");
  if (!limitText || *limitText == "max") return unknown;
  const auto limit = byteCount(*limitText);
  const auto currentText = firstLine(folder + "/memory.current");
  const auto current = currentText ? byteCount(*currentText) : std::nullopt;
  if (!limit || !current) return unknown;
  const std::size_t cache = std::min(reclaimableCache(folder), *current);
  const std::size_t used = *current - cache;
  return used < *limit ? *limit - used : 0;
}

}  // namespace

std::size_t ProcessMemory::cgroupAvailable(const std::string& membershipFile,
                                           const std::string& hierarchyRoot) {
  std::optional<std::string> group = unifiedGroup(membershipFile);
  if (!group) return unknown;
  // A parent's limit binds its children too; the root has none of its own
  // unless it is a container's view of its group.
  std::size_t room = unknown;
  while (true) {
    room = std::min(room, groupRoom(group->empty() ? hierarchyRoot : hierarchyRoot + "/" + *group));
    if (group->empty()) return room;
    const std::size_t slash = group->rfind('/');
    group->resize(slash == std::string::npos ? 0 : slash);
  }
}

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
  return std::min({machineAvailable(), addressSpaceLeft(),
                   cgroupAvailable("/proc/self/cgroup", "/sys/fs/cgroup")});
}

ProcessMemory::Query& ProcessMemory::availableQuery() {
  static Query query = &ProcessMemory::systemAvailable;
  return query;
}

std::size_t ProcessMemory::available() { return availableQuery()(); }

}  // namespace sketchloom
