#include "PlaneBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "PlaneMemory.h"

#include <sys/mman.h>

namespace sketchloom {

namespace {

// Smaller buffers are left to malloc, which keeps them warm by itself.
constexpr std::size_t kPooledBytes = std::size_t(256) << 10;

// What the store keeps at most while traces run, and once none does: a
// trace's planes serve its later colours and levels, but blocks of a large
// image kept after it would only add to the next image's memory.
constexpr std::size_t kKeptBytes = std::size_t(192) << 20;
constexpr std::size_t kIdleKeptBytes = std::size_t(32) << 20;

// A request of this size or more that the store cannot serve drops every
// kept block (all smaller than it): a plane of an image of 2 M pixels or more.
constexpr std::size_t kDropOnMissBytes = std::size_t(8) << 20;

// A plane of this size or more made outside the store drops every kept
// block, not only those of huge pages: a plane of an image of 4 M pixels or
// more, whose own first touches cost little beside its work, and from which a
// trace also gives the heap's freed memory back.
constexpr std::size_t kDropAllBytes = std::size_t(16) << 20;

// Blocks of this size or more are mapped in huge pages.
constexpr std::size_t kHugeBlockBytes = 2 * hugePageSize;

// Of what the store keeps while traces run, blocks of huge pages take at most
// this much. Faulting in a fresh huge page costs about 0.1 ms a megabyte, a
// thirtieth of what small pages cost, so keeping them saves little, while
// the planes and masks of a large image's last jobs, given back with nothing
// left to take them, would stay beside the memory its results still take.
constexpr std::size_t kKeptHugeBytes = std::size_t(16) << 20;

// A block taken for a request this much smaller gives back what it does not
// need.
constexpr std::size_t kTrimmedBytes = 2 * hugePageSize;

struct Block {
  float* data;
  std::size_t capacity;  // in floats
};

// Pooled blocks are mapped and unmapped directly: through malloc, a freed
// block of a few megabytes would stay in an arena of whichever thread made
// it, counted against the process long after the trace.
void release(const Block& b) {
  if (b.capacity * sizeof(float) < kPooledBytes) {
    std::free(b.data);
    return;
  }
  munmap(b.data, b.capacity * sizeof(float));
}

// A block of huge pages taken for a much smaller request keeps the huge
// pages the request needs and gives the rest back: otherwise a plane of a
// large image, taken for a band of rows, would hold all of its memory while
// only a little is used. A huge page costs little to fault in again, unlike
// the hundreds of small pages of a block below kHugeBlockBytes, which stay.
void trim(Block& block, std::size_t count) {
  const std::size_t bytes = block.capacity * sizeof(float);
  if (bytes < kHugeBlockBytes) return;
  const std::size_t keep =
      std::max<std::size_t>((count * sizeof(float) + hugePageSize - 1) / hugePageSize, 1) *
      hugePageSize;
  if (bytes - keep < kTrimmedBytes) return;
  munmap(reinterpret_cast<char*>(block.data) + keep, bytes - keep);
  block.capacity = keep / sizeof(float);
}

class Store {
 public:
  ~Store() {
    for (const Block& b : free_) release(b);
  }

  // The smallest kept block of at least `count` values. On a miss for a
  // large plane the blocks too small for it go: they belong to a smaller image
  // than the one at hand, which needs the room. A small request leaves them:
  // traces of small images running side by side take turns at them.
  bool take(std::size_t count, Block& out) {
    bool found = false;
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
        found = true;
      } else if (count * sizeof(float) < kDropOnMissBytes) {
        return false;
      }
    }
    if (found) {
      trim(out, count);
      return true;
    }
    dropAll();
    return false;
  }

  // Gives every kept block back to the system.
  void dropAll() {
    std::vector<Block> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(free_);
      kept_ = 0;
    }
    for (const Block& b : dropped) release(b);
  }

  // Gives the kept blocks of huge pages back to the system; those of small
  // pages stay, as they cost far more to fault in again.
  void dropHuge() {
    std::vector<Block> dropped;
    {
      std::lock_guard lock(mutex_);
      const auto huge = [](const Block& b) {
        return b.capacity * sizeof(float) >= kHugeBlockBytes;
      };
      for (const Block& b : free_)
        if (huge(b)) {
          dropped.push_back(b);
          kept_ -= b.capacity * sizeof(float);
        }
      free_.erase(std::remove_if(free_.begin(), free_.end(), huge), free_.end());
    }
    for (const Block& b : dropped) release(b);
  }

  std::size_t keptBytes() {
    std::lock_guard lock(mutex_);
    return kept_;
  }

  void enter() {
    std::lock_guard lock(mutex_);
    ++users_;
  }

  void leave() {
    std::vector<Block> dropped;
    {
      std::lock_guard lock(mutex_);
      if (--users_ > 0) return;
      std::sort(free_.begin(), free_.end(),
                [](const Block& a, const Block& b) { return a.capacity < b.capacity; });
      while (kept_ > kIdleKeptBytes) {
        dropped.push_back(free_.back());
        kept_ -= free_.back().capacity * sizeof(float);
        free_.pop_back();
      }
    }
    for (const Block& b : dropped) release(b);
  }

  void give(Block block) {
    const std::size_t bytes = block.capacity * sizeof(float);
    {
      std::lock_guard lock(mutex_);
      if (kept_ + bytes <= (users_ > 0 ? kKeptBytes : kIdleKeptBytes) &&
          (bytes < kHugeBlockBytes || keptHugeBytes() + bytes <= kKeptHugeBytes)) {
        free_.push_back(block);
        kept_ += bytes;
        return;
      }
    }
    release(block);
  }

 private:
  // Under the lock.
  std::size_t keptHugeBytes() const {
    std::size_t bytes = 0;
    for (const Block& b : free_)
      if (b.capacity * sizeof(float) >= kHugeBlockBytes) bytes += b.capacity * sizeof(float);
    return bytes;
  }

  std::mutex mutex_;
  std::vector<Block> free_;
  std::size_t kept_ = 0;
  int users_ = 0;
};

Store& store() {
  static Store s;
  return s;
}

Block allocate(std::size_t count) {
  if (count > std::size_t(-1) / sizeof(float) - 2 * hugePageSize) throw std::bad_alloc();
  const std::size_t bytes = std::max<std::size_t>(count * sizeof(float), 1);
  if (bytes < kPooledBytes) {
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return {static_cast<float*>(p), count};
  }
  const std::size_t page = bytes >= kHugeBlockBytes ? hugePageSize : std::size_t(4096);
  const std::size_t rounded = (bytes + page - 1) / page * page;
  // Room to start on a huge page boundary; the slack on both sides goes.
  const std::size_t mapped = rounded + (page > 4096 ? page : 0);
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (begin + page - 1) & ~(std::uintptr_t(page) - 1);
  if (aligned > begin) munmap(p, aligned - begin);
  const std::uintptr_t end = begin + mapped;
  if (end > aligned + rounded)
    munmap(reinterpret_cast<void*>(aligned + rounded), end - aligned - rounded);
  if (page > 4096) adviseHugePages(reinterpret_cast<void*>(aligned), rounded);
  return {reinterpret_cast<float*>(aligned), rounded / sizeof(float)};
}

}  // namespace

void PlaneBuffer::makeRoomFor(std::size_t bytes) {
  if (bytes >= kDropAllBytes)
    store().dropAll();
  else if (bytes >= kDropOnMissBytes)
    store().dropHuge();
}

std::size_t PlaneBuffer::keptBytes() { return store().keptBytes(); }

PlaneBuffer::Session::Session() { store().enter(); }

PlaneBuffer::Session::~Session() { store().leave(); }

PlaneBuffer::~PlaneBuffer() {
  if (!data_) return;
  if (capacity_ * sizeof(float) >= kPooledBytes)
    store().give({data_, capacity_});
  else
    release({data_, capacity_});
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
