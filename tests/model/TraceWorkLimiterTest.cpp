/*
 * Tests a permit limiter for large trace work, whose answers reach each request's `Resume`
 * callback only through the Qt event loop. `acquire` either takes a free permit or queues the
 * request, with selected requests ahead of unselected ones and arrival order kept within each
 * group. `release` hands the permit straight to the next waiter. `cancel` answers a queued request
 * with false and ignores ids that are granted or unknown.
 */
#include "model/TraceWorkLimiter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace sketchloom {
namespace {

// Records the order in which requests are answered.
struct Journal {
  std::vector<std::string> entries;
  TraceWorkLimiter::Resume note(std::string name) {
    // The lambda captures `this`, so the journal must outlive every answer still waiting in the
    // event loop.
    return [this, name](bool granted) { entries.push_back(name + (granted ? "+" : "-")); };
  }
};

// Answers are posted rather than called, so a test sees them only after the pending events run.
void deliver() { QCoreApplication::processEvents(); }

TEST(TraceWorkLimiter, LargeMeansAMillionPixels) {
  // 1000 × 1000 is exactly one million pixels and counts as large, while 999 × 1001 = 999,999 does
  // not.
  EXPECT_TRUE(TraceWorkLimiter::needsPermit(1000, 1000));
  EXPECT_FALSE(TraceWorkLimiter::needsPermit(999, 1001));
  // 10^10 pixels is beyond a 32-bit int; this still has to count as large.
  EXPECT_TRUE(TraceWorkLimiter::needsPermit(100000, 100000));  // no overflow
}

TEST(TraceWorkLimiter, FreePermitIsGrantedAtOnceButNeverFromInsideTheCall) {
  TraceWorkLimiter limiter;
  Journal journal;
  limiter.acquire(false, journal.note("A"));
  EXPECT_TRUE(limiter.isOccupied());
  EXPECT_TRUE(journal.entries.empty());
  deliver();
  EXPECT_EQ(journal.entries, std::vector<std::string>{"A+"});

  limiter.release();
  EXPECT_FALSE(limiter.isOccupied());
  limiter.acquire(true, journal.note("B"));
  deliver();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+", "B+"}));
  EXPECT_EQ(limiter.waitingCount(), 0u);
}

TEST(TraceWorkLimiter, SelectedRequestsGoFirstAndReleaseHandsOver) {
  TraceWorkLimiter limiter;
  Journal journal;
  limiter.acquire(false, journal.note("holder"));
  limiter.acquire(true, journal.note("A"));
  limiter.acquire(true, journal.note("B"));
  limiter.acquire(false, journal.note("C"));
  limiter.acquire(false, journal.note("D"));
  // A selected request joins after the selected ones already waiting but ahead of every unselected
  // one.
  limiter.acquire(true, journal.note("E"));   // between B and C
  limiter.acquire(false, journal.note("F"));  // after D
  deliver();
  EXPECT_EQ(journal.entries, std::vector<std::string>{"holder+"});
  EXPECT_EQ(limiter.waitingCount(), 6u);

  for (int i = 0; i < 6; ++i) {
    limiter.release();
    // Handed straight over: never free in between, so a newcomer cannot
    // overtake the queue.
    EXPECT_TRUE(limiter.isOccupied());
    deliver();
  }
  EXPECT_EQ(journal.entries,
            (std::vector<std::string>{"holder+", "A+", "B+", "E+", "C+", "D+", "F+"}));
  limiter.release();
  EXPECT_FALSE(limiter.isOccupied());
}

TEST(TraceWorkLimiter, NewcomerWaitsBehindAHandOver) {
  TraceWorkLimiter limiter;
  Journal journal;
  limiter.acquire(false, journal.note("A"));
  limiter.acquire(false, journal.note("B"));
  limiter.release();  // to B, not to whoever asks next
  limiter.acquire(true, journal.note("C"));
  deliver();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+", "B+"}));
  limiter.release();
  deliver();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+", "B+", "C+"}));
}

TEST(TraceWorkLimiter, WithdrawnRequestLeavesTheQueueInOrder) {
  TraceWorkLimiter limiter;
  Journal journal;
  limiter.acquire(false, journal.note("holder"));
  limiter.acquire(true, journal.note("A"));
  limiter.acquire(true, journal.note("B"));
  const auto c = limiter.acquire(false, journal.note("C"));
  limiter.acquire(false, journal.note("D"));
  limiter.cancel(c);
  deliver();
  // A withdrawn request is answered with "-" through the event loop, just as a grant would be.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"holder+", "C-"}));
  EXPECT_TRUE(limiter.isOccupied());  // still the holder's
  EXPECT_EQ(limiter.waitingCount(), 3u);

  limiter.cancel(c);  // no longer queued
  // Unknown ids are ignored too, and neither call changes the queue.
  limiter.cancel(12345);
  for (int i = 0; i < 3; ++i) limiter.release();
  deliver();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"holder+", "C-", "A+", "B+", "D+"}));
}

TEST(TraceWorkLimiter, WithdrawingAGrantedRequestKeepsThePermit) {
  TraceWorkLimiter limiter;
  Journal journal;
  const auto a = limiter.acquire(false, journal.note("A"));
  const auto b = limiter.acquire(false, journal.note("B"));
  // `a` already holds the permit, so cancelling it answers nothing and leaves it in place until
  // `release`.
  limiter.cancel(a);
  limiter.release();
  limiter.cancel(b);  // already handed the permit
  deliver();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"A+", "B+"}));
  EXPECT_TRUE(limiter.isOccupied());
}

}  // namespace
}  // namespace sketchloom
