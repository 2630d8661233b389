/*
 * Tests TraceItem against a FakeTraceEngine whose gates can hold trace and measure calls on worker
 * threads until released, so tests decide the order of replies, let stale ones arrive late, or
 * make the engine run out of memory. Each test checks the item's state after tracing, cancelling,
 * failing or editing layers: generation moves with each trace request and each cancellation of
 * running work, outputRevision with each change of output, and the TraceWorkLimiter permit queues,
 * grants and returns for large images.
 */
#include "model/TraceItem.h"

#include <memory>

#include <gtest/gtest.h>

#include "FakeTraceEngine.h"

namespace sketchloom {
namespace {

using testing::FakeTraceEngine;
using testing::processEventsUntil;

// Counts the emissions of one signal.
class SignalCount {
 public:
  // Increments count_ on each emission of the given signal of one item.
  template <class Signal>
  SignalCount(TraceItem* item, Signal signal) {
    QObject::connect(item, signal, [this] { ++count_; });
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// Default options with only the threshold set; the fake engine turns the threshold into the
// layers' opacity, so a result shows which request made it, e.g. 0.6 gives opacity 0.6.
TraceOptions withThreshold(double threshold) {
  TraceOptions options;
  options.threshold = threshold;
  return options;
}

class TraceItemTest : public ::testing::Test {
 protected:
  // A one-colour image of the given size; create gives null for a null image, as the first test
  // checks.
  std::unique_ptr<TraceItem> makeItem(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    return TraceItem::create(image, "Sample", QUrl::fromLocalFile("/tmp/Sample.png"), engine,
                             limiter);
  }

  // Traces and waits until the outcome was applied or dropped.
  static void traceAndWait(TraceItem& item, const TraceOptions& options, bool selected = false) {
    // The callback runs once the outcome was applied or dropped; a failed ASSERT here only leaves
    // this helper, not the calling test.
    bool done = false;
    item.trace(options, selected, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
  }

  // Opening both gates and waiting until every arrival has passed leaves no worker blocked when
  // the engine and limiter are destroyed.
  void TearDown() override {
    // No worker may outlive the engine's latches.
    engine->traceGate.open();
    engine->measureGate.open();
    processEventsUntil([&] {
      return engine->traceGate.passed() == engine->traceGate.arrived() &&
             engine->measureGate.passed() == engine->measureGate.arrived();
    });
  }

  TraceWorkLimiter limiter;
  // Shared because each item keeps the engine for its own workers.
  std::shared_ptr<FakeTraceEngine> engine = std::make_shared<FakeTraceEngine>();
};

TEST_F(TraceItemTest, NewItemIsUntraced) {
  auto item = makeItem(4, 3);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->name(), "Sample");
  EXPECT_EQ(item->url()->toLocalFile(), "/tmp/Sample.png");
  EXPECT_EQ(item->image().size(), QSize(4, 3));
  // A new item holds no result, accuracy, options or own settings, and each item gets a distinct
  // id.
  EXPECT_FALSE(item->result() || item->accuracy() || item->tracedOptions() ||
               item->requestedOptions() || item->customSettings());
  EXPECT_TRUE(item->differenceImage().isNull());
  EXPECT_TRUE(item->layerEdits().empty());
  EXPECT_FALSE(item->isTracing());
  EXPECT_EQ(item->outputRevision(), 0);
  EXPECT_EQ(item->generation(), 0);
  EXPECT_NE(item->id(), makeItem(4, 3)->id());
  EXPECT_FALSE(TraceItem::create(QImage(), "Nothing", std::nullopt, engine, limiter));
}

TEST_F(TraceItemTest, TraceReachesTracedState) {
  auto item = makeItem(4, 3);
  SignalCount tracing(item.get(), &TraceItem::isTracingChanged);
  SignalCount results(item.get(), &TraceItem::resultChanged);
  const TraceOptions options = withThreshold(0.3);

  bool done = false;
  item->trace(options, true, [&] { done = true; });
  // These are set inside trace() before any work runs: tracing, the requested options, generation
  // 1 and a pending task.
  EXPECT_TRUE(item->isTracing());
  EXPECT_EQ(item->requestedOptions(), options);
  EXPECT_EQ(item->generation(), 1);
  EXPECT_TRUE(item->hasTraceTask());
  ASSERT_TRUE(processEventsUntil([&] { return done; }));

  EXPECT_FALSE(item->isTracing());
  EXPECT_FALSE(item->hasTraceTask());
  EXPECT_EQ(item->result(), FakeTraceEngine::resultFor(item->bitmap(), options));
  ASSERT_TRUE(item->accuracy());
  // 0.2 is the fake engine's score for an unedited trace.
  EXPECT_DOUBLE_EQ(item->accuracy()->score, 0.2);
  EXPECT_EQ(item->differenceImage().size(), QSize(4, 3));
  EXPECT_EQ(item->tracedOptions(), options);
  EXPECT_EQ(item->requestedOptions(), options);
  EXPECT_EQ(item->outputRevision(), 1);
  // Two changes: tracing switched on in trace() and off when the outcome arrived.
  EXPECT_EQ(tracing.count(), 2);
  EXPECT_EQ(results.count(), 1);
}

TEST_F(TraceItemTest, EqualRetraceMovesOutputRevisionOnly) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.4));
  const auto first = item->result();
  SignalCount results(item.get(), &TraceItem::resultChanged);
  SignalCount revisions(item.get(), &TraceItem::outputRevisionChanged);

  traceAndWait(*item, withThreshold(0.4));
  // An equal result emits no resultChanged, yet the revision still moves from 1 to 2 so output
  // consumers refresh.
  EXPECT_EQ(item->result(), first);
  EXPECT_EQ(item->outputRevision(), 2);
  EXPECT_EQ(results.count(), 0);
  EXPECT_EQ(revisions.count(), 1);
  EXPECT_EQ(item->generation(), 2);
}

TEST_F(TraceItemTest, StaleReplyChangesNothing) {
  auto item = makeItem(4, 3);
  // With cancellation ignored the old worker returns a full outcome, so only the generation check
  // can stop it being applied.
  engine->ignoreCancel = true;  // the old worker answers with a full outcome
  engine->traceGate.latch();
  bool oldDone = false, newDone = false;
  item->trace(withThreshold(0.3), false, [&] { oldDone = true; });
  // Waiting for the first arrival puts both workers inside the engine at once before either
  // answers.
  ASSERT_TRUE(engine->traceGate.waitForArrivals(1));
  item->trace(withThreshold(0.6), false, [&] { newDone = true; });
  ASSERT_TRUE(engine->traceGate.waitForArrivals(2));
  SignalCount results(item.get(), &TraceItem::resultChanged);
  SignalCount tracing(item.get(), &TraceItem::isTracingChanged);
  SignalCount requested(item.get(), &TraceItem::requestedOptionsChanged);

  // The older worker, generation 1, answers first; since the item is at generation 2 nothing
  // changes and no signal fires.
  engine->traceGate.release(0);
  ASSERT_TRUE(processEventsUntil([&] { return oldDone; }));
  EXPECT_FALSE(item->result());
  EXPECT_TRUE(item->isTracing());
  EXPECT_TRUE(item->hasTraceTask());
  EXPECT_EQ(item->requestedOptions(), withThreshold(0.6));
  EXPECT_EQ(item->outputRevision(), 0);
  EXPECT_EQ(item->generation(), 2);
  EXPECT_EQ(results.count() + tracing.count() + requested.count(), 0);

  engine->traceGate.release(1);
  ASSERT_TRUE(processEventsUntil([&] { return newDone; }));
  // Opacity 0.6 shows it was the second request's result that was applied.
  EXPECT_EQ(item->result()->layers[0].opacity, 0.6);
  EXPECT_EQ(item->tracedOptions(), withThreshold(0.6));
  EXPECT_FALSE(item->isTracing());
}

TEST_F(TraceItemTest, CancelWhileIdleChangesNothing) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.3));
  SignalCount generations(item.get(), &TraceItem::generationChanged);
  SignalCount requested(item.get(), &TraceItem::requestedOptionsChanged);
  item->cancelTracing();
  // Cancelling with nothing running neither moves the generation nor forgets the last requested
  // options.
  EXPECT_EQ(item->generation(), 1);
  EXPECT_EQ(item->requestedOptions(), withThreshold(0.3));
  EXPECT_TRUE(item->result());
  EXPECT_EQ(generations.count() + requested.count(), 0);
}

TEST_F(TraceItemTest, CancelWhileRunningKeepsPreviousResultAndDropsTheLateOutcome) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.3));
  const auto previous = item->result();
  const auto accuracy = item->accuracy();

  engine->ignoreCancel = true;
  engine->traceGate.latch();
  bool done = false;
  item->trace(withThreshold(0.7), false, [&] { done = true; });
  // Two arrivals because the earlier traceAndWait already passed the gate once.
  ASSERT_TRUE(engine->traceGate.waitForArrivals(2));
  item->cancelTracing();
  EXPECT_FALSE(item->isTracing());
  EXPECT_FALSE(item->requestedOptions());
  EXPECT_FALSE(item->hasTraceTask());
  // Generation 3: one for each trace request and one for the cancellation of running work.
  EXPECT_EQ(item->generation(), 3);

  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_EQ(item->result(), previous);
  EXPECT_EQ(item->accuracy(), accuracy);
  EXPECT_EQ(item->tracedOptions(), withThreshold(0.3));
  EXPECT_FALSE(item->requestedOptions());
  EXPECT_EQ(item->outputRevision(), 1);
  EXPECT_FALSE(item->differenceImage().isNull());
}

TEST_F(TraceItemTest, CancelledWorkEndsIdleWithoutResult) {
  // A worker that sees its cancellation answers with nothing; when no newer
  // request took over, the item goes idle and forgets the request.
  class RefusingEngine : public FakeTraceEngine {
    std::optional<TraceOutcome> trace(const ImageBitmap&, const TraceOptions&,
                                      const CancelToken&) const override {
      return std::nullopt;
    }
  };
  auto refusing = std::make_shared<RefusingEngine>();
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  auto item = TraceItem::create(image, "Red", std::nullopt, refusing, limiter);
  traceAndWait(*item, withThreshold(0.5));
  EXPECT_FALSE(item->isTracing());
  EXPECT_FALSE(item->requestedOptions());
  EXPECT_FALSE(item->result());
  // Going idle without a result does not count as a new generation.
  EXPECT_EQ(item->generation(), 1);
}

TEST_F(TraceItemTest, ATraceWithoutMemoryFailsWithItsReasonUntilOneSucceeds) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.3));
  const auto previous = item->result();
  const std::int64_t revision = item->outputRevision();
  SignalCount reasons(item.get(), &TraceItem::failureReasonChanged);

  engine->outOfMemory = true;
  traceAndWait(*item, withThreshold(0.6));
  EXPECT_EQ(item->failureReason(), TraceItem::outOfMemoryReason());
  EXPECT_EQ(reasons.count(), 1);
  EXPECT_FALSE(item->isTracing());
  EXPECT_FALSE(item->hasTraceTask());
  // The earlier result stays with the options that made it; the failed
  // request stays recorded so the retrace pass does not repeat it.
  EXPECT_EQ(item->result(), previous);
  EXPECT_EQ(item->tracedOptions(), withThreshold(0.3));
  EXPECT_EQ(item->requestedOptions(), withThreshold(0.6));
  EXPECT_EQ(item->outputRevision(), revision);

  engine->outOfMemory = false;
  traceAndWait(*item, withThreshold(0.5));
  EXPECT_FALSE(item->failureReason());
  // Two changes: the reason was set by the failed trace and cleared by this one.
  EXPECT_EQ(reasons.count(), 2);
  EXPECT_EQ(item->tracedOptions(), withThreshold(0.5));
}

TEST_F(TraceItemTest, ALargeImageWithoutMemoryGivesThePermitBack) {
  // 1000x1000 needs the permit; the next item, 1000x1001, can only trace if the failed one gave it
  // back.
  auto large = makeItem(1000, 1000);
  auto next = makeItem(1000, 1001);
  engine->outOfMemory = true;
  traceAndWait(*large, withThreshold(0.5));
  EXPECT_TRUE(large->failureReason());
  EXPECT_FALSE(large->result());
  EXPECT_FALSE(limiter.isOccupied());

  engine->outOfMemory = false;
  traceAndWait(*next, withThreshold(0.5));
  EXPECT_TRUE(next->result());
  EXPECT_FALSE(next->failureReason());
}

TEST_F(TraceItemTest, AMeasureWithoutMemoryLeavesTheAccuracyAbsent) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.5));
  ASSERT_TRUE(item->accuracy());
  engine->outOfMemory = true;
  // With no memory the re-measurement after the edit fails instead of producing a report.
  item->setLayerEdits({{"#0000ff", LayerEdit{{}, {}, true, false}}});
  ASSERT_TRUE(processEventsUntil([&] { return !item->isMeasuring(); }));
  // Not an empty report, which would read as a 0 % match.
  EXPECT_FALSE(item->accuracy());
  EXPECT_TRUE(item->differenceImage().isNull());
  EXPECT_TRUE(item->result());
}

TEST_F(TraceItemTest, EditsAfterATraceAreMeasuredAgain) {
  auto item = makeItem(4, 3);
  // Edits made before any result only cancel; nothing is measured.
  item->setLayerEdits({{"#0000ff", LayerEdit{{}, {}, true, false}}});
  // Edits move the output revision even before any result exists.
  EXPECT_EQ(item->outputRevision(), 1);
  EXPECT_FALSE(item->isMeasuring());

  engine->measureGate.latch();
  // The latched measure gate keeps the re-measurement after the trace from finishing, so the
  // cleared accuracy can be observed.
  traceAndWait(*item, withThreshold(0.5));
  // The trace's own report saw two layers; the edited artwork has one.
  EXPECT_FALSE(item->accuracy());
  EXPECT_TRUE(item->differenceImage().isNull());
  EXPECT_TRUE(item->isMeasuring());
  engine->measureGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return item->accuracy().has_value(); }));
  // 0.1 is the fake's score for the artwork with one layer hidden; applying it moves the revision
  // to 2.
  EXPECT_DOUBLE_EQ(item->accuracy()->score, 0.1);
  EXPECT_FALSE(item->differenceImage().isNull());
  EXPECT_EQ(item->outputRevision(), 2);
}

TEST_F(TraceItemTest, StaleMeasurementIsDropped) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.5));
  engine->ignoreCancel = true;
  engine->measureGate.latch();

  // A measurement under way when the output moves on is not applied.
  SignalCount accuracies(item.get(), &TraceItem::accuracyChanged);
  item->setLayerEdits({{"#0000ff", LayerEdit{{}, {}, true, false}}});
  EXPECT_FALSE(item->accuracy());
  EXPECT_TRUE(item->isMeasuring());
  ASSERT_TRUE(engine->measureGate.waitForArrivals(1));
  // An equal result still counts as a new output revision, which makes the running measurement
  // stale.
  item->setResult(item->result());  // equal, but a new revision
  engine->measureGate.release(0);
  ASSERT_TRUE(processEventsUntil([&] { return !item->isMeasuring(); }));
  EXPECT_FALSE(item->accuracy());
  // The stale answer set nothing, so the only accuracy change is the clearing from the edit.
  EXPECT_EQ(accuracies.count(), 1);  // only the clearing

  // Of two edits in a row, only the second measurement counts.
  item->setLayerEdits({});
  ASSERT_TRUE(engine->measureGate.waitForArrivals(2));
  item->setLayerEdits(
      {{"#ff0000", LayerEdit{{}, {}, false, true}}, {"#0000ff", LayerEdit{{}, {}, false, true}}});
  ASSERT_TRUE(engine->measureGate.waitForArrivals(3));
  // Taken after both edits have cleared the accuracy, so the final check counts only the setting
  // that follows.
  const int cleared = accuracies.count();
  engine->measureGate.release(1);
  // Releasing the older measurement first and waiting until it passed lets its answer arrive
  // before the newer one.
  ASSERT_TRUE(processEventsUntil([&] { return engine->measureGate.passed() == 2; }));
  engine->measureGate.release(2);
  ASSERT_TRUE(processEventsUntil([&] { return item->accuracy().has_value(); }));
  // Both measurements have ended and every answer has arrived: the first,
  // whenever it came, set nothing.
  ASSERT_TRUE(TraceItem::tracePool().waitForDone(10000));
  // Delivers answers still queued for the GUI thread once the pool is idle.
  QCoreApplication::processEvents();
  // 0.0 is the fake's score with both layers edited.
  EXPECT_DOUBLE_EQ(item->accuracy()->score, 0.0);
  EXPECT_EQ(accuracies.count(), cleared + 1);
}

TEST_F(TraceItemTest, NewTraceCancelsTheMeasurementAndKeepsItCleared) {
  auto item = makeItem(4, 3);
  traceAndWait(*item, withThreshold(0.5));
  engine->ignoreCancel = true;
  engine->measureGate.latch();
  engine->traceGate.latch();
  item->setLayerEdits({{"#ff0000", LayerEdit{"Ink", {}, false, false}}});
  ASSERT_TRUE(engine->measureGate.waitForArrivals(1));
  // A new trace while the measurement runs: the measurement's answer is dropped and the accuracy
  // stays empty until the new trace reports 0.2.
  item->trace(withThreshold(0.5), false);
  engine->measureGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return !item->isMeasuring(); }));
  EXPECT_FALSE(item->accuracy());
  EXPECT_TRUE(item->differenceImage().isNull());
  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return !item->isTracing(); }));
  ASSERT_TRUE(processEventsUntil([&] { return item->accuracy().has_value(); }));
  EXPECT_DOUBLE_EQ(item->accuracy()->score, 0.2);
}

TEST_F(TraceItemTest, SettersNotifyOnlyOnChange) {
  auto item = makeItem(4, 3);
  SignalCount edits(item.get(), &TraceItem::layerEditsChanged);
  SignalCount revisions(item.get(), &TraceItem::outputRevisionChanged);
  SignalCount settings(item.get(), &TraceItem::customSettingsChanged);
  // Equal edits emit no layerEditsChanged, but the output revision still moves to 1.
  item->setLayerEdits({});
  EXPECT_EQ(edits.count(), 0);
  EXPECT_EQ(revisions.count(), 1);
  item->setLayerEdits({{"#ff0000", LayerEdit{}}});
  EXPECT_EQ(edits.count(), 1);
  EXPECT_EQ(item->outputRevision(), 2);

  item->setCustomSettings(ConversionSettings{});
  // The second equal assignment notifies nothing.
  item->setCustomSettings(ConversionSettings{});
  EXPECT_EQ(settings.count(), 1);
  EXPECT_FALSE(item->isTracing());  // own settings do not retrace by themselves
}

// --- the permit for large images

TEST_F(TraceItemTest, SmallImagesNeverWaitLargeOnesDo) {
  // The test holds the permit itself, so any large image must queue for it.
  bool held = false;
  limiter.acquire(false, [&](bool granted) { held = granted; });
  ASSERT_TRUE(processEventsUntil([&] { return held; }));

  auto large = makeItem(1000, 1000);
  // 999x1001 has more rows but fewer pixels, 999,999 against 1,000,000, and traces at once while
  // 1000x1000 waits.
  auto small = makeItem(999, 1001);
  bool largeDone = false;
  large->trace(withThreshold(0.5), true, [&] { largeDone = true; });
  traceAndWait(*small, withThreshold(0.5));
  EXPECT_TRUE(small->result());
  EXPECT_FALSE(largeDone);
  EXPECT_TRUE(large->isTracing());
  EXPECT_EQ(limiter.waitingCount(), 1u);
  // Only width 999 reached the engine; the large image never started.
  EXPECT_EQ(engine->tracedWidths(), std::vector<int>{999});

  limiter.release();
  ASSERT_TRUE(processEventsUntil([&] { return largeDone; }));
  EXPECT_TRUE(large->result());
  EXPECT_FALSE(limiter.isOccupied());  // given back after the work
}

TEST_F(TraceItemTest, SelectedLargeImagesGoFirst) {
  bool held = false;
  limiter.acquire(false, [&](bool granted) { held = granted; });
  ASSERT_TRUE(processEventsUntil([&] { return held; }));

  // Told apart by their widths, which the engine records as it starts.
  auto a = makeItem(1001, 1000);
  auto b = makeItem(1002, 1000);
  auto c = makeItem(1003, 1000);
  int done = 0;
  // A and B ask first, unselected; C is selected, so it goes first, then A and B in the order
  // asked: widths 1003, 1001, 1002.
  a->trace(withThreshold(0.5), false, [&] { ++done; });
  b->trace(withThreshold(0.5), false, [&] { ++done; });
  c->trace(withThreshold(0.5), true, [&] { ++done; });
  limiter.release();
  ASSERT_TRUE(processEventsUntil([&] { return done == 3; }));
  EXPECT_EQ(engine->tracedWidths(), (std::vector<int>{1003, 1001, 1002}));
  EXPECT_FALSE(limiter.isOccupied());
}

TEST_F(TraceItemTest, CancelWhileWaitingForThePermit) {
  bool held = false;
  limiter.acquire(false, [&](bool granted) { held = granted; });
  ASSERT_TRUE(processEventsUntil([&] { return held; }));

  auto large = makeItem(1000, 1000);
  bool done = false;
  large->trace(withThreshold(0.5), false, [&] { done = true; });
  ASSERT_EQ(limiter.waitingCount(), 1u);
  // Cancelling a waiting request takes it out of the queue at once.
  large->cancelTracing();
  EXPECT_EQ(limiter.waitingCount(), 0u);
  EXPECT_FALSE(large->isTracing());
  EXPECT_FALSE(large->requestedOptions());
  // Its callback still runs, though the work never started.
  ASSERT_TRUE(processEventsUntil([&] { return done; }));
  EXPECT_TRUE(limiter.isOccupied());  // still the holder's
  limiter.release();
  // Released once, the permit is free: the withdrawn request never held it.
  EXPECT_FALSE(limiter.isOccupied());  // the withdrawn request gave nothing back
  EXPECT_TRUE(engine->tracedWidths().empty());

  // A second request replaces a waiting first one in the queue.
  limiter.acquire(false, [](bool) {});
  bool firstAnswered = false;
  // The second request on the same item answers the first one's callback and takes its single
  // place in the queue.
  large->trace(withThreshold(0.5), false, [&] { firstAnswered = true; });
  large->trace(withThreshold(0.6), false);
  ASSERT_TRUE(processEventsUntil([&] { return firstAnswered; }));
  EXPECT_EQ(limiter.waitingCount(), 1u);
  limiter.release();
  ASSERT_TRUE(processEventsUntil([&] { return large->result().has_value(); }));
  EXPECT_EQ(large->tracedOptions(), withThreshold(0.6));
  // Only the later request ran, with threshold 0.6.
  EXPECT_EQ(engine->tracedWidths().size(), 1u);
  EXPECT_FALSE(limiter.isOccupied());
}

TEST_F(TraceItemTest, DestroyedItemGivesThePermitBack) {
  auto large = makeItem(1000, 1000);
  engine->traceGate.latch();
  large->trace(withThreshold(0.5), false);
  // Waits until the worker is inside the engine holding the permit.
  ASSERT_TRUE(processEventsUntil([&] { return engine->traceGate.arrived() == 1; }));
  EXPECT_TRUE(limiter.isOccupied());
  // Destroying the item while its worker is blocked must still return the permit once the worker
  // ends.
  large.reset();
  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return !limiter.isOccupied(); }));
}

}  // namespace
}  // namespace sketchloom
