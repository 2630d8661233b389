/*
 * Checks CancelToken: a default token never cancels, afterPolls(k) cancels from the k-th poll on
 * with copies sharing one poll count, isCancelledAt polls only at multiples of 4096, and a token
 * can follow a std::stop_token.
 */
#include <stop_token>

#include <gtest/gtest.h>

#include "sketchloom/CancelToken.h"

using namespace sketchloom;

TEST(CancelTokenTest, DefaultIsNeverCancelled) {
  CancelToken token;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(token.isCancelled());
  EXPECT_TRUE(CancelToken::cancelled().isCancelled());
}

TEST(CancelTokenTest, CancelsFromTheKthPollOnAcrossCopies) {
  CancelToken token = CancelToken::afterPolls(3);
  CancelToken copy = token;
  EXPECT_FALSE(token.isCancelled());
  EXPECT_FALSE(copy.isCancelled());
  EXPECT_TRUE(token.isCancelled());
  EXPECT_TRUE(copy.isCancelled());
  // Four polls were made across both copies, so the count is shared.
  EXPECT_EQ(token.pollCount(), 4);
}

TEST(CancelTokenTest, PollsOnlyAtMultiplesOf4096) {
  CancelToken token = CancelToken::afterPolls(2);
  EXPECT_FALSE(token.isCancelledAt(0));
  EXPECT_FALSE(token.isCancelledAt(1));
  EXPECT_FALSE(token.isCancelledAt(4095));
  // Index 0 was the first poll, and 1 and 4095 were not polls, so 4096 is the second poll and
  // cancels.
  EXPECT_TRUE(token.isCancelledAt(4096));
  EXPECT_EQ(token.pollCount(), 2);
}

TEST(CancelTokenTest, FollowsAStopToken) {
  std::stop_source source;
  CancelToken token(source.get_token());
  EXPECT_FALSE(token.isCancelled());
  source.request_stop();
  EXPECT_TRUE(token.isCancelled());
}
