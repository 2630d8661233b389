#pragma once

// The threads of one trace. The layer builder hands whole outlining jobs to
// them, and every long pass over a large plane splits its rows into bands
// that run on whichever threads are idle, the calling one included. A band
// computes every value it writes exactly as the whole pass would, so how
// the rows were shared never shows in a result.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sketchloom/ColorLayers.h"

namespace sketchloom::ColorLayers {

// Rows first ..< last of a plane.
struct RowBand {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

class WorkerPool {
 public:
  // At most `threads` workers besides the caller (0 or 1 worker: everything
  // runs on the calling thread), started when first needed with
  // `startThread` (empty: a plain std::thread). `bandRows`, when given, is
  // the height of every band whatever the plane's size (tests use it to
  // split small planes).
  explicit WorkerPool(unsigned threads, ThreadStarter startThread = {},
                      std::optional<std::size_t> bandRows = std::nullopt);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls body(i) for every i in 0 ..< count, on this thread and on idle
  // workers, and returns once every call has returned. The first exception
  // of a call is thrown again here, after the others have finished.
  void forEach(std::size_t count, const std::function<void(std::size_t)>& body);

  // Whether the pool may start workers (with none, everything runs on the
  // calling thread).
  bool parallel() const { return limit_ > 0; }

  // Hands `task` to a worker; false when there is none to be had, and the
  // caller runs it itself.
  bool post(std::function<void()> task);

  // The bands a pass over `rows` rows of `rowLength` values each is split
  // into: one when the pool has no worker or the plane is small. With
  // `mostValues`, no band holds more values than that (a pass that keeps
  // each band's rows while it runs holds only as many as run at once).
  std::vector<RowBand> bands(std::int64_t rows, std::int64_t rowLength,
                             std::int64_t mostValues = 0) const;

  // Runs body(band) over the bands of `rows` rows in parallel.
  void forEachBand(std::int64_t rows, std::int64_t rowLength,
                   const std::function<void(const RowBand&)>& body);

 private:
  struct Group {
    const std::function<void(std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t next = 0;  // the first call not yet claimed
    std::size_t done = 0;
    std::exception_ptr failure;
  };

  void work();
  // Starts workers up to `wanted` idle ones, within the limit. Under the lock.
  void startWorkers(std::size_t wanted);
  void runClaimed(Group& group, std::size_t index, std::unique_lock<std::mutex>& lock);

  std::atomic<unsigned> limit_;  // lowered when no more threads can be had
  ThreadStarter startThread_;
  std::optional<std::size_t> bandRows_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Group*> groups_;  // groups with calls left to claim
  std::deque<std::function<void()>> tasks_;
  std::size_t idle_ = 0;
  bool closing_ = false;
};

}  // namespace sketchloom::ColorLayers
