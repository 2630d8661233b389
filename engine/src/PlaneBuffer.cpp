#include "PlaneBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "PlaneMemory.h"

namespace sketchloom {

namespace {

// Smaller buffers are left to malloc, which keeps them warm by itself.
constexpr std::size_t kPooledBytes = std::size_t(256) << 10;

// What the store keeps at most between uses.
constexpr std::size_t kKeptBytes = std::size_t(192) << 20;

struct Block {
  float* data;
  std::size_t capacity;  // in floats
};

class Store {
 public:
  ~Store() {
    for (const Block& b : free_) std::free(b.data);
  }

  // The smallest kept block of at least `count` values. On a miss the blocks
  // too small for it go: they belong to a smaller image than the one at hand.
  bool take(std::size_t count, Block& out) {
    std::vector<Block> dropped;
    {
      std::lock_guard lock(mutex_);
      auto best = free_.end();
      for (auto it = free_.begin(); it != free_.end(); ++it)
        if (it->capacity >= count && (best == free_.end() || it->capacity < best->capacity))
          best = it;
      if (best != free_.end()) {
        out = *best;
        kept_ -= best->capacity * sizeof(float);
        free_.erase(best);
        return true;
      }
      dropped.swap(free_);
      kept_ = 0;
    }
    for (const Block& b : dropped) std::free(b.data);
    return false;
  }

  void give(Block block) {
    const std::size_t bytes = block.capacity * sizeof(float);
    {
      std::lock_guard lock(mutex_);
      if (kept_ + bytes <= kKeptBytes) {
        free_.push_back(block);
        kept_ += bytes;
        return;
      }
    }
    std::free(block.data);
  }

 private:
  std::mutex mutex_;
  std::vector<Block> free_;
  std::size_t kept_ = 0;
};

Store& store() {
  static Store s;
  return s;
}

Block allocate(std::size_t count) {
  if (count > std::size_t(-1) / sizeof(float) - hugePageSize) throw std::bad_alloc();
  const std::size_t bytes = std::max<std::size_t>(count * sizeof(float), 1);
  void* p = nullptr;
  std::size_t capacity = count;
  if (bytes >= 2 * hugePageSize) {
    const std::size_t rounded = (bytes + hugePageSize - 1) / hugePageSize * hugePageSize;
    p = std::aligned_alloc(hugePageSize, rounded);
    if (p) adviseHugePages(p, rounded);
    capacity = rounded / sizeof(float);
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return {static_cast<float*>(p), capacity};
}

}  // namespace

PlaneBuffer::~PlaneBuffer() {
  if (!data_) return;
  if (capacity_ * sizeof(float) >= kPooledBytes)
    store().give({data_, capacity_});
  else
    std::free(data_);
}

PlaneBuffer::PlaneBuffer(PlaneBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PlaneBuffer& PlaneBuffer::operator=(PlaneBuffer&& other) noexcept {
  if (this != &other) {
    PlaneBuffer old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

PlaneBuffer PlaneBuffer::uninitialized(std::size_t count) {
  Block block{};
  if (count * sizeof(float) < kPooledBytes || !store().take(count, block)) block = allocate(count);
  PlaneBuffer b;
  b.data_ = block.data;
  b.size_ = count;
  b.capacity_ = block.capacity;
  return b;
}

PlaneBuffer PlaneBuffer::zeros(std::size_t count) {
  PlaneBuffer b = uninitialized(count);
  std::fill(b.data_, b.data_ + count, 0.0f);
  return b;
}

}  // namespace sketchloom
