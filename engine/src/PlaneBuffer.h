#pragma once

// Float arrays for the planes and work grids of traces, kept warm between
// uses. On a virtual machine the first touch of a fresh page costs more than
// the work done on it, so a buffer given up goes back to a process-wide store
// and the next plane of about its size takes it, already faulted in. Large
// buffers are aligned to 2 MB and offered to the kernel as huge pages.

#include <cstddef>
#include <type_traits>

namespace sketchloom {

class PlaneBuffer {
 public:
  // While a session is open the store keeps more; the last one to close
  // gives back all but a little.
  class Session {
   public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
  };

  PlaneBuffer() = default;
  ~PlaneBuffer();
  PlaneBuffer(PlaneBuffer&& other) noexcept;
  PlaneBuffer& operator=(PlaneBuffer&& other) noexcept;
  PlaneBuffer(const PlaneBuffer&) = delete;
  PlaneBuffer& operator=(const PlaneBuffer&) = delete;

  // `count` values, not initialised. Throws std::bad_alloc.
  static PlaneBuffer uninitialized(std::size_t count);
  // `count` zeros. Throws std::bad_alloc.
  static PlaneBuffer zeros(std::size_t count);
  // Room for `count` values of a trivial type T, not initialised.
  template <class T>
  static PlaneBuffer of(std::size_t count) {
    static_assert(std::is_trivial_v<T> && alignof(T) <= 16);
    return uninitialized((count * sizeof(T) + sizeof(float) - 1) / sizeof(float));
  }

  // Memory of `bytes` about to be taken outside the store (a plane made as a
  // std::vector) and kept beyond the trace: from the size at which a miss
  // drops the kept blocks, the kept blocks of huge pages go now, since they
  // could not serve it and would only add to it, and cost little to fault in
  // again. Those of small pages stay for the next trace, which would otherwise
  // fault them in anew, unless the plane is of an image of 4 M pixels or more.
  static void makeRoomFor(std::size_t bytes);
  // What the store keeps for later buffers, in bytes.
  static std::size_t keptBytes();

  float* data() { return data_; }
  const float* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The memory as values of a trivial type T.
  template <class T>
  T* as() {
    return reinterpret_cast<T*>(data_);
  }

 private:
  float* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sketchloom
