#pragma once

// A process with little memory left, played without an image of that size:
// while a ScarceMemory lives, ProcessMemory::available() answers its figure.

#include <cstddef>

#include "model/ProcessMemory.h"

namespace sketchloom::testing {

class ScarceMemory {
 public:
  explicit ScarceMemory(std::size_t bytes) : saved_(ProcessMemory::availableQuery()) {
    left() = bytes;
    ProcessMemory::availableQuery() = [] { return left(); };
  }
  ~ScarceMemory() { ProcessMemory::availableQuery() = saved_; }
  ScarceMemory(const ScarceMemory&) = delete;
  ScarceMemory& operator=(const ScarceMemory&) = delete;

 private:
  static std::size_t& left() {
    static std::size_t bytes = 0;
    return bytes;
  }
  ProcessMemory::Query saved_;
};

}  // namespace sketchloom::testing
