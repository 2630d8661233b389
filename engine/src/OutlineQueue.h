#pragma once

// Outlining the layers of one trace at the same time. Each level plane is
// outlined on its own, so the layer builder hands the outlining to the
// trace's workers and goes on making the next colour's planes; the contours
// come back in the order the jobs were given, so the result is the same as
// one after the other. A job owns its planes and says how much memory it
// holds; while the jobs in flight hold more than the budget, the builder
// waits.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "WorkerPool.h"

#include "sketchloom/ColorLayers.h"
#include "sketchloom/Geometry.h"

namespace sketchloom::ColorLayers {

class OutlineQueue {
 public:
  using Job = std::function<void()>;

  // Jobs run on the pool's workers; a pool without any runs every job at once
  // on the caller's thread.
  OutlineQueue(WorkerPool& pool, std::size_t memoryBudget);
  ~OutlineQueue();
  OutlineQueue(const OutlineQueue&) = delete;
  OutlineQueue& operator=(const OutlineQueue&) = delete;

  // Queues a job holding `bytes` of memory until it has run. A job writes its
  // outcome where its submitter reads it after finish().
  void submit(Job job, std::size_t bytes);

  // Waits until a job holding `bytes` would be taken at once, without counting
  // it: a job's planes made only then are not held beside a full budget.
  void waitForRoom(std::size_t bytes);

  // Waits for every job; throws again what the first failing job threw.
  void finish();

 private:
  void run(Job& job, std::size_t bytes);

  WorkerPool& pool_;
  std::size_t budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t bytesInFlight_ = 0;
  std::size_t unfinished_ = 0;
  bool closing_ = false;
  std::exception_ptr failure_;  // the first job's exception, thrown again by finish()
};

}  // namespace sketchloom::ColorLayers
