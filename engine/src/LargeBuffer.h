#pragma once

// An uninitialised array for planes that are written in full before they are
// read. Large ones are aligned to 2 MB and offered to the kernel as huge
// pages: touching a fresh buffer page by page otherwise costs a page fault
// every 4 KB, which for a work grid of tens of megabytes takes longer than
// the blur that fills it.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "PlaneMemory.h"

namespace sketchloom {

template <class T>
class LargeBuffer {
  static_assert(std::is_trivial_v<T>);

 public:
  explicit LargeBuffer(std::size_t count) : size_(count) {
    const std::size_t bytes = std::max<std::size_t>(count * sizeof(T), 1);
    void* p = nullptr;
    if (bytes >= 2 * hugePageSize) {
      const std::size_t rounded = (bytes + hugePageSize - 1) / hugePageSize * hugePageSize;
      p = std::aligned_alloc(hugePageSize, rounded);
      if (p) adviseHugePages(p, rounded);
    } else {
      p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    data_.reset(static_cast<T*>(p));
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> data_;
  std::size_t size_;
};

}  // namespace sketchloom
