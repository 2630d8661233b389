#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stop_token>

namespace sketchloom {

// The cancellation flag of the task that runs an engine call. It is passed by
// value as the last argument of every long engine operation; the default token
// is never cancelled and costs nothing to poll.
class CancelToken {
 public:
  CancelToken() = default;
  explicit CancelToken(std::stop_token token);

  // A token that is cancelled from the start.
  static CancelToken cancelled();

  // A token that reports cancellation from its k-th poll on (k >= 1). Tests
  // use it to cancel a computation at every point where it looks.
  static CancelToken afterPolls(long k);

  // Polls the flag. Every call counts as one poll.
  bool isCancelled() const;

  // Engine loops look at the flag at every index that is a multiple of 4096,
  // index 0 included.
  bool isCancelledAt(std::size_t index) const { return (index & 4095u) == 0 && isCancelled(); }

  // Polls made so far through this token and its copies.
  long pollCount() const;

 private:
  struct State {
    std::stop_token stop;
    bool hasStop = false;
    long cancelAtPoll = 0;  // 0: never by count
    std::atomic<long> polls{0};
  };
  std::shared_ptr<State> state_;
};

}  // namespace sketchloom
