#include "OutlineQueue.h"

#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace sketchloom::ColorLayers {

OutlineQueue::OutlineQueue(WorkerPool& pool, std::size_t memoryBudget)
    : pool_(pool), budget_(memoryBudget) {}

OutlineQueue::~OutlineQueue() {
  // A job still queued or running refers to this queue and to the builder.
  std::unique_lock lock(mutex_);
  closing_ = true;
  changed_.wait(lock, [&] { return unfinished_ == 0; });
}

void OutlineQueue::run(Job& job, std::size_t bytes) {
  std::exception_ptr failure;
  {
    bool skip;
    {
      std::lock_guard lock(mutex_);
      skip = closing_ || failure_;
    }
    if (!skip) {
      try {
        job();
      } catch (...) {
        failure = std::current_exception();
      }
    }
  }
  job = nullptr;  // its planes go before the memory counts as free
  std::lock_guard lock(mutex_);
  if (failure && !failure_) failure_ = failure;
  bytesInFlight_ -= bytes;
  --unfinished_;
  changed_.notify_all();
}

void OutlineQueue::submit(Job job, std::size_t bytes) {
  // Everything that can run out of memory comes before the job is counted.
  auto shared = std::make_shared<Job>(std::move(job));
  std::unique_lock lock(mutex_);
  // A job larger than the whole budget still runs, alone.
  changed_.wait(lock, [&] { return bytesInFlight_ == 0 || bytesInFlight_ + bytes <= budget_; });
  bytesInFlight_ += bytes;
  ++unfinished_;
  lock.unlock();
  bool posted = false;
  try {
    posted = pool_.post([this, shared, bytes] { run(*shared, bytes); });
  } catch (const std::bad_alloc&) {
  }
  // Without any worker the trace goes on here, one job after the other.
  if (!posted) run(*shared, bytes);
}

void OutlineQueue::waitForRoom(std::size_t bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return bytesInFlight_ == 0 || bytesInFlight_ + bytes <= budget_; });
}

void OutlineQueue::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return unfinished_ == 0; });
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace sketchloom::ColorLayers
