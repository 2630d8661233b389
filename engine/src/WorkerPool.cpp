#include "WorkerPool.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace sketchloom::ColorLayers {

namespace {

// A band smaller than this costs more to hand over than it saves.
constexpr std::int64_t kBandValues = std::int64_t(1) << 17;

// Several bands a thread, so that a thread held up elsewhere delays little.
constexpr std::int64_t kBandsPerThread = 3;

}  // namespace

WorkerPool::WorkerPool(unsigned threads, ThreadStarter startThread,
                       std::optional<std::size_t> bandRows)
    : limit_(threads <= 1 ? 0 : threads),
      startThread_(std::move(startThread)),
      bandRows_(bandRows) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::startWorkers(std::size_t wanted) {
  while (idle_ < wanted && threads_.size() < limit_) {
    try {
      // Room first, so a started thread is never dropped unjoined.
      threads_.reserve(threads_.size() + 1);
      if (startThread_)
        threads_.push_back(startThread_([this] { work(); }));
      else
        threads_.emplace_back([this] { work(); });
      ++idle_;  // counts as idle until it has looked for work
    } catch (const std::system_error&) {
      limit_ = unsigned(threads_.size());  // the system has no more to give
    } catch (const std::bad_alloc&) {
      limit_ = unsigned(threads_.size());  // nor room for another thread's entry
    }
  }
}

void WorkerPool::runClaimed(Group& group, std::size_t index, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::exception_ptr failure;
  try {
    (*group.body)(index);
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  if (failure && !group.failure) group.failure = failure;
  ++group.done;
  if (group.done == group.count) changed_.notify_all();
}

void WorkerPool::forEach(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  if (count == 1 || limit_ == 0) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  Group group;
  group.body = &body;
  group.count = count;
  std::unique_lock lock(mutex_);
  startWorkers(count - 1);
  // Listed last: nothing after it throws, so no worker can find it gone.
  groups_.push_back(&group);
  changed_.notify_all();
  while (group.next < group.count) {
    const std::size_t index = group.next++;
    if (group.next == group.count) groups_.erase(std::find(groups_.begin(), groups_.end(), &group));
    runClaimed(group, index, lock);
  }
  // Every call is claimed; those still running finish on their threads.
  changed_.wait(lock, [&] { return group.done == group.count; });
  if (group.failure) std::rethrow_exception(group.failure);
}

bool WorkerPool::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  startWorkers(tasks_.size() + 1);
  if (threads_.empty()) return false;
  tasks_.push_back(std::move(task));
  lock.unlock();
  changed_.notify_all();
  return true;
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !groups_.empty() || !tasks_.empty(); });
    --idle_;
    // Bands first: a thread is waiting for them.
    if (!groups_.empty()) {
      Group& group = *groups_.front();
      const std::size_t index = group.next++;
      if (group.next == group.count) groups_.pop_front();
      runClaimed(group, index, lock);
    } else if (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();  // its owner catches what it throws
      task = nullptr;
      lock.lock();
    } else {
      return;  // closing, nothing left
    }
    ++idle_;
  }
}

std::vector<RowBand> WorkerPool::bands(std::int64_t rows, std::int64_t rowLength,
                                       std::int64_t mostValues) const {
  if (rows <= 0) return {};
  std::int64_t height = rows;
  if (bandRows_) {
    height = std::max<std::int64_t>(1, std::int64_t(*bandRows_));
  } else if (limit_ > 0) {
    const std::int64_t byValues =
        std::max<std::int64_t>(1, rows * std::max<std::int64_t>(rowLength, 1) / kBandValues);
    const std::int64_t count =
        std::min<std::int64_t>(byValues, kBandsPerThread * (std::int64_t(limit_) + 1));
    height = (rows + count - 1) / count;
  }
  if (mostValues > 0 && !bandRows_)
    height = std::min(height,
                      std::max<std::int64_t>(1, mostValues / std::max<std::int64_t>(rowLength, 1)));
  std::vector<RowBand> out;
  for (std::int64_t first = 0; first < rows; first += height)
    out.push_back({first, std::min(rows, first + height)});
  return out;
}

void WorkerPool::forEachBand(std::int64_t rows, std::int64_t rowLength,
                             const std::function<void(const RowBand&)>& body) {
  const std::vector<RowBand> parts = bands(rows, rowLength);
  forEach(parts.size(), [&](std::size_t i) { body(parts[i]); });
}

}  // namespace sketchloom::ColorLayers
