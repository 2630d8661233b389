#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "PlaneBuffer.h"
#include "PlaneMemory.h"

using sketchloom::PlaneBuffer;

namespace {

constexpr std::size_t MB = std::size_t(1) << 20;

std::size_t floatsOf(std::size_t bytes) { return bytes / sizeof(float); }

// Writes every value of the buffer and reads it back: memory the store gave
// back to the system would fault here.
bool holdsWhatIsWritten(PlaneBuffer& b) {
  for (std::size_t i = 0; i < b.size(); ++i) b.data()[i] = float(i % 4093);
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b.data()[i] != float(i % 4093)) return false;
  return true;
}

// The store is the process's: each test starts from an empty one. A large
// request it cannot serve drops every kept block (the memory of the request
// itself is never touched, and goes straight back).
void emptyStore() { PlaneBuffer::uninitialized(floatsOf(std::size_t(512) << 20)); }

}  // namespace

// A large image's plane, given back and then taken for a band of rows, keeps
// only the huge pages the band needs; what it keeps still serves any request
// it is large enough for, and a larger one gets memory of its own.
TEST(PlaneBufferTest, ALargeBlockTakenForLittleKeepsOnlyWhatItNeeds) {
  const PlaneBuffer::Session session;
  emptyStore();
  ASSERT_EQ(PlaneBuffer::keptBytes(), 0u);
  {
    PlaneBuffer plane = PlaneBuffer::uninitialized(floatsOf(12 * MB));
    ASSERT_TRUE(holdsWhatIsWritten(plane));
  }
  EXPECT_EQ(PlaneBuffer::keptBytes(), 12 * MB);
  {
    PlaneBuffer band = PlaneBuffer::zeros(floatsOf(MB / 2));
    EXPECT_EQ(PlaneBuffer::keptBytes(), 0u);
    EXPECT_TRUE(
        std::all_of(band.data(), band.data() + band.size(), [](float v) { return v == 0; }));
    EXPECT_TRUE(holdsWhatIsWritten(band));
  }
  EXPECT_EQ(PlaneBuffer::keptBytes(), sketchloom::hugePageSize);
  {
    // Fits what was kept: all of it is there.
    PlaneBuffer fits = PlaneBuffer::uninitialized(floatsOf(sketchloom::hugePageSize));
    EXPECT_EQ(PlaneBuffer::keptBytes(), 0u);
    EXPECT_TRUE(holdsWhatIsWritten(fits));
    // Does not fit: fresh memory, the kept block stays for smaller requests.
    PlaneBuffer larger = PlaneBuffer::zeros(floatsOf(3 * MB));
    EXPECT_TRUE(
        std::all_of(larger.data(), larger.data() + larger.size(), [](float v) { return v == 0; }));
    EXPECT_TRUE(holdsWhatIsWritten(larger));
  }
  emptyStore();
}

// While traces run, the store keeps what later buffers will want, but of
// huge-page blocks only a little: those cost little to fault in again. A
// block it does not keep goes back to the system; what it keeps still serves.
TEST(PlaneBufferTest, WhileTracesRunFewHugePageBlocksAreKept) {
  const PlaneBuffer::Session session;
  emptyStore();
  struct Case {
    std::size_t blockBytes;
    int blocks;
    std::size_t kept;
  } cases[] = {
      {10 * MB, 1, 10 * MB},  // one large image's mask
      {10 * MB, 3, 10 * MB},  // a second one would pass the limit
      {6 * MB, 3, 12 * MB},
      {3 * MB, 8, 24 * MB},  // small pages: all of them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.blocks << " blocks of " << c.blockBytes);
    {
      std::vector<PlaneBuffer> given;
      for (int i = 0; i < c.blocks; ++i)
        given.push_back(PlaneBuffer::uninitialized(floatsOf(c.blockBytes)));
    }
    EXPECT_EQ(PlaneBuffer::keptBytes(), c.kept);
    {
      PlaneBuffer again = PlaneBuffer::uninitialized(floatsOf(c.blockBytes));
      EXPECT_EQ(PlaneBuffer::keptBytes(), c.kept - c.blockBytes);
      EXPECT_TRUE(holdsWhatIsWritten(again));
    }
    emptyStore();
  }
}

// Blocks of small pages are kept whole whatever takes them: their pages cost
// far more to fault in again than huge ones.
TEST(PlaneBufferTest, ABlockOfSmallPagesIsKeptWhole) {
  const PlaneBuffer::Session session;
  emptyStore();
  { PlaneBuffer plane = PlaneBuffer::uninitialized(floatsOf(3 * MB)); }
  const std::size_t kept = PlaneBuffer::keptBytes();
  EXPECT_GE(kept, 3 * MB);
  {
    PlaneBuffer band = PlaneBuffer::uninitialized(floatsOf(MB / 2));
    EXPECT_TRUE(holdsWhatIsWritten(band));
  }
  EXPECT_EQ(PlaneBuffer::keptBytes(), kept);
  emptyStore();
}

// A whole-image plane made outside the store to outlive the trace (a copied
// alpha, the measure's difference values) cannot use the kept blocks: from the
// size at which a miss drops them, those of huge pages go before it is made,
// and for an image of 4 M pixels or more all of them. Below that, blocks of
// small pages stay for the next trace; a plane made for the trace itself (the
// keyed alpha) leaves them all.
TEST(PlaneBufferTest, ALargePlaneKeptOutsideTheStoreDropsTheHugePagesKept) {
  const PlaneBuffer::Session session;
  struct Case {
    bool copy;
    std::size_t planeBytes;
    std::size_t kept;
  } cases[] = {
      {true, MB, 9 * MB}, {true, 7 * MB, 9 * MB}, {true, 8 * MB, 3 * MB},   {true, 15 * MB, 3 * MB},
      {true, 16 * MB, 0}, {true, 40 * MB, 0},     {false, 40 * MB, 9 * MB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.copy ? "copy of " : "plane of ") << c.planeBytes);
    emptyStore();
    {
      PlaneBuffer huge = PlaneBuffer::uninitialized(floatsOf(6 * MB));
      PlaneBuffer small = PlaneBuffer::uninitialized(floatsOf(3 * MB));
    }
    ASSERT_EQ(PlaneBuffer::keptBytes(), 9 * MB);
    const std::vector<float> source(floatsOf(c.planeBytes), 1.0f);
    const std::vector<float> plane =
        c.copy ? sketchloom::copyPlane(source) : sketchloom::newPlane(source.size(), 1.0f);
    EXPECT_EQ(PlaneBuffer::keptBytes(), c.kept);
    EXPECT_EQ(plane, source);
  }
  emptyStore();
}
