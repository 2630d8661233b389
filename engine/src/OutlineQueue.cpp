#include "OutlineQueue.h"

#include <exception>
#include <system_error>
#include <utility>

namespace sketchloom::ColorLayers {

OutlineQueue::OutlineQueue(unsigned threads, std::size_t memoryBudget, ThreadStarter startThread)
    : threadCount_(threads), budget_(memoryBudget), startThread_(std::move(startThread)) {}

OutlineQueue::~OutlineQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    pending_.clear();
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::size_t OutlineQueue::submit(Job job, std::size_t bytes) {
  if (threadCount_ <= 1) {
    results_.push_back(job());
    return results_.size() - 1;
  }
  std::unique_lock lock(mutex_);
  // A job larger than the whole budget still runs, alone.
  changed_.wait(lock, [&] { return bytesInFlight_ == 0 || bytesInFlight_ + bytes <= budget_; });
  const std::size_t index = results_.size();
  results_.emplace_back();
  bytesInFlight_ += bytes;
  ++unfinished_;
  pending_.push_back(Entry{index, job, bytes});
  if (threads_.size() < threadCount_ && threads_.size() < unfinished_) {
    try {
      // Room first, so a started thread is never dropped unjoined.
      threads_.reserve(threads_.size() + 1);
      if (startThread_)
        threads_.push_back(startThread_([this] { work(); }));
      else
        threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Without any worker the trace goes on here, one job after the other.
      if (threads_.empty()) {
        threadCount_ = 1;
        pending_.pop_back();
        bytesInFlight_ -= bytes;
        --unfinished_;
        lock.unlock();
        results_[index] = job();
        return index;
      }
    }
  }
  lock.unlock();
  changed_.notify_all();
  return index;
}

void OutlineQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !pending_.empty(); });
    if (pending_.empty()) return;
    Entry entry = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    std::vector<Contour> contours;
    std::exception_ptr failure;
    try {
      contours = entry.job();
    } catch (...) {
      failure = std::current_exception();
    }
    entry.job = nullptr;  // its planes go before the memory counts as free
    lock.lock();
    if (failure && !failure_) failure_ = failure;
    results_[entry.index] = std::move(contours);
    bytesInFlight_ -= entry.bytes;
    --unfinished_;
    changed_.notify_all();
  }
}

std::vector<std::vector<Contour>> OutlineQueue::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return unfinished_ == 0; });
  if (failure_) std::rethrow_exception(failure_);
  return std::move(results_);
}

}  // namespace sketchloom::ColorLayers
