#pragma once

// An uninitialised array for planes that are written in full before they are
// read. Large ones are aligned to 2 MB and offered to the kernel as huge
// pages: touching a fresh buffer page by page otherwise costs a page fault
// every 4 KB, which for a work grid of tens of megabytes takes longer than
// the blur that fills it.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace sketchloom {

template <class T>
class LargeBuffer {
  static_assert(std::is_trivial_v<T>);

 public:
  explicit LargeBuffer(std::size_t count) : size_(count) {
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t bytes = std::max<std::size_t>(count * sizeof(T), 1);
    void* p = nullptr;
    if (bytes >= 2 * hugePage) {
      const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
      p = std::aligned_alloc(hugePage, rounded);
      if (p) madvise(p, rounded, MADV_HUGEPAGE);  // only advice: failure changes nothing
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
