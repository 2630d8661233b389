#pragma once

// One permit for the heavy work of large images, so that two of them are
// never traced at the same time and a selected image goes ahead of the rest.
// The limiter lives on the GUI thread and never makes anyone wait by
// blocking: a request is answered later, through a callback on that thread.

#include <cstdint>
#include <deque>
#include <functional>

#include <QObject>

namespace sketchloom {

class TraceWorkLimiter : public QObject {
  Q_OBJECT

 public:
  // Images of this many pixels or more take the permit; smaller ones never wait.
  static constexpr std::int64_t largeImagePixels = 1'000'000;
  static bool needsPermit(std::int64_t width, std::int64_t height) {
    return width * height >= largeImagePixels;
  }

  // Called exactly once, on the limiter's thread and never from inside the
  // call that caused it: true when the caller now holds the permit (it must
  // call release() once when its work is done), false when its request was
  // withdrawn (it holds nothing and gives nothing back).
  using Resume = std::function<void(bool granted)>;

  explicit TraceWorkLimiter(QObject* parent = nullptr);

  // The application's one limiter, made on first use on the GUI thread.
  static TraceWorkLimiter& shared();

  // Asks for the permit. A free permit is granted at once; otherwise the
  // request queues behind the selected requests (when `selected`) or at the
  // end, first come first served within each group. Returns the request's id
  // for cancel(). Must not be called by work that is already cancelled.
  std::uint64_t acquire(bool selected, Resume resume);

  // Gives the permit back. The first queued request gets it straight away, so
  // a request made in between cannot overtake the queue.
  void release();

  // Withdraws a queued request (its Resume gets false). A request that was
  // already granted keeps the permit; an unknown id changes nothing.
  void cancel(std::uint64_t id);

  bool isOccupied() const { return occupied_; }
  std::size_t waitingCount() const { return waiting_.size(); }

 private:
  struct Waiter {
    std::uint64_t id;
    bool selected;
    Resume resume;
  };

  void resumeLater(Resume resume, bool granted);

  bool occupied_ = false;
  std::deque<Waiter> waiting_;  // selected waiters before unselected ones
  std::uint64_t lastId_ = 0;
};

}  // namespace sketchloom
