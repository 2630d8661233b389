// The trace item with the real engine, on the project's own sample images.

#include "model/StandardTraceEngine.h"

#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "AddressSpaceLimit.h"
#include "FakeTraceEngine.h"
#include "RenderWithoutMemory.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/Tracer.h"

namespace sketchloom {
namespace {

using testing::processEventsUntil;

// Decodes a file from the examples folder given at build time; an empty optional means decoding
// failed, which each test asserts first.
std::optional<DecodedImage> sample(const char* name) {
  const auto path = std::filesystem::path(SKETCHLOOM_EXAMPLES_DIR) / name;
  return ImageDecoder::decodeFile(QString::fromStdString(path.string()));
}

// Compares result, accuracy, and the difference's pixel count only when both sides have a
// difference; a mismatch in that presence stops the comparison.
void expectSameOutcome(const TraceOutcome& got, const TraceOutcome& want) {
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.measured.accuracy, want.measured.accuracy);
  ASSERT_EQ(got.measured.difference.has_value(), want.measured.difference.has_value());
  if (want.measured.difference) {
    EXPECT_EQ(got.measured.difference->pixels, want.measured.difference->pixels);
  }
}

TEST(StandardTraceEngine, CancelledWorkIsAbsentNeverPartial) {
  const auto decoded = sample("icon-cloud-128.png");
  ASSERT_TRUE(decoded);
  const auto engine = StandardTraceEngine::shared();
  const TraceOptions options;

  // A token that cancels only after LONG_MAX polls lets the trace finish while counting how often
  // it checks; that count bounds the loop below.
  const CancelToken counting = CancelToken::afterPolls(LONG_MAX);
  const auto full = engine->trace(decoded->bitmap, options, counting);
  ASSERT_TRUE(full);
  ASSERT_FALSE(full->result.layers.empty());
  ASSERT_TRUE(full->measured.difference);
  const long polls = counting.pollCount();
  ASSERT_GT(polls, 3);

  EXPECT_FALSE(engine->trace(decoded->bitmap, options, CancelToken::cancelled()));
  // Cancelled at every place it looks, spread over the whole run, the work
  // either gives nothing or everything.
  const long step = std::max(1L, polls / 40);
  // With polls = 400 the step is 10, so k runs 1 to 8, then 18, 28 up to 398, then 399, 400 and
  // 401: every poll near both ends and about forty in between.
  for (long k = 1; k <= polls + 1; k += (k < 8 || k > polls - 8) ? 1 : step) {
    SCOPED_TRACE(k);
    const auto outcome = engine->trace(decoded->bitmap, options, CancelToken::afterPolls(k));
    // Past the last poll the cancellation never fires, so the trace must deliver its outcome.
    if (k > polls) {
      ASSERT_TRUE(outcome);
    }
    if (outcome) expectSameOutcome(*outcome, *full);
  }

  // A cancelled measurement gives no difference; an uncancelled one agrees with Accuracy::measure
  // called directly.
  const AccuracyOutcome cancelled =
      engine->measure(full->result, decoded->bitmap, CancelToken::cancelled());
  EXPECT_FALSE(cancelled.difference);
  const AccuracyOutcome measured = engine->measure(full->result, decoded->bitmap, {});
  EXPECT_EQ(measured.accuracy, Accuracy::measure(full->result, decoded->bitmap));
}

TEST(StandardTraceEngine, ItemReachesItsTracedState) {
  auto decoded = sample("icon-cloud-128.png");
  ASSERT_TRUE(decoded);
  // A limiter of its own per test keeps permits from carrying over between tests.
  TraceWorkLimiter limiter;
  TraceItem item(std::move(*decoded), "icon-cloud-128", std::nullopt, StandardTraceEngine::shared(),
                 limiter);
  TraceOptions options;
  options.threshold = 0.4;
  bool done = false;
  item.trace(options, true, [&] { done = true; });
  ASSERT_TRUE(processEventsUntil([&] { return done; }, 60000));

  ASSERT_TRUE(item.result());
  // The item's result must equal a direct Tracer::trace with the same options, so the engine adds
  // nothing of its own.
  EXPECT_EQ(*item.result(), Tracer::trace(item.bitmap(), options));
  EXPECT_FALSE(item.result()->layers.empty());
  ASSERT_TRUE(item.accuracy());
  EXPECT_EQ(*item.accuracy(), Accuracy::measure(*item.result(), item.bitmap()));
  EXPECT_GT(item.accuracy()->score, 0.5);
  EXPECT_EQ(item.differenceImage().size(), QSize(128, 128));
  EXPECT_EQ(item.tracedOptions(), options);
  EXPECT_EQ(item.requestedOptions(), options);
  EXPECT_FALSE(item.isTracing());
  EXPECT_EQ(item.outputRevision(), 1);

  // Hiding a layer is measured again against what is left.
  const std::string hidden = item.result()->layers.back().id;
  // After the layer edit the accuracy is cleared and measured again; the wait ends when it is
  // back, and it must match a measurement of the edited artwork.
  item.setLayerEdits({{hidden, LayerEdit{{}, {}, true, false}}});
  ASSERT_TRUE(processEventsUntil([&] { return item.accuracy().has_value(); }, 60000));
  EXPECT_EQ(*item.accuracy(),
            Accuracy::measure(applying(*item.result(), item.layerEdits()), item.bitmap()));
}

TEST(StandardTraceEngine, LargeSampleHoldsThePermitWhileItWorks) {
  auto decoded = sample("large-landscape-1600x1200.png");
  ASSERT_TRUE(decoded);
  TraceWorkLimiter limiter;
  TraceItem item(std::move(*decoded), "large", std::nullopt, StandardTraceEngine::shared(),
                 limiter);
  bool done = false;
  item.trace({}, false, [&] { done = true; });
  // A 1600x1200 image takes the limiter's permit as soon as trace is called, and gives it back
  // once done.
  EXPECT_TRUE(limiter.isOccupied());
  ASSERT_TRUE(processEventsUntil([&] { return done; }, 120000));
  EXPECT_TRUE(item.result());
  EXPECT_FALSE(limiter.isOccupied());
}

// In a forked child: traces and measures a 3000-pixel square with a few
// megabytes of address space to spare. Exits 0 when both calls told the
// caller, by std::bad_alloc, that the memory ran out.
[[noreturn]] void traceAndMeasureWithoutMemory(const ImageBitmap& bitmap,
                                               const TraceResult& layers) {
  // The engine is fetched before the limit applies, so obtaining it needs no memory under the
  // limit.
  const auto engine = StandardTraceEngine::shared();
  testing::limitAddressSpace(std::size_t(4) << 20);
  // Either call returning normally ends the child with 2 or 3, so a failure tells which call did
  // not throw.
  try {
    engine->trace(bitmap, {}, {});
    ::_exit(2);
  } catch (const std::bad_alloc&) {
  }
  try {
    engine->measure(layers, bitmap, {});
    ::_exit(3);
  } catch (const std::bad_alloc&) {
  }
  ::_exit(0);
}

TEST(StandardTraceEngine, RunningOutOfMemoryIsToldApartFromCancelling) {
  // Address-space limits do not work under a sanitizer, so the test is skipped there.
  if (!testing::addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  // A fork would inherit the heap and threads earlier tests of this program
  // left behind, and could trace inside them.
  const testing::FreshChildMalloc freshChild;
  const int side = 3000;
  // Four channels of 9,000,000 floats each, about 36 MB apiece, allocated in the parent before the
  // child limits its address space.
  const std::size_t n = std::size_t(side) * side;
  const ImageBitmap bitmap(side, side, std::vector<float>(n, 200), std::vector<float>(n, 30),
                           std::vector<float>(n, 30), std::vector<float>(n, 255));
  // A 900 by 900 square layer in the image's own colour gives measure real artwork to compare
  // against the bitmap.
  TracedLayer square{"#c81e1e", RGB{200, 30, 30}, {}, 1, std::nullopt};
  square.contours.push_back(Contour{Vec{0, 0},
                                    {Segment::line(Vec{900, 0}), Segment::line(Vec{900, 900}),
                                     Segment::line(Vec{0, 900}), Segment::line(Vec{0, 0})}});
  const TraceResult layers{side, side, {square}};
  // The death test runs the body in a child process, so the address-space limit never reaches this
  // process.
  EXPECT_EXIT(traceAndMeasureWithoutMemory(bitmap, layers), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sketchloom
