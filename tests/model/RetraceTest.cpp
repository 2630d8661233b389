// The delayed retrace: one pass after a run of option changes, selected
// images first, images already traced with their options left alone.

#include <QStringList>

#include "ModelFixture.h"

namespace sketchloom {
namespace {

using testing::ModelFixture;
using testing::processEventsUntil;

class RetraceTest : public ModelFixture {
 protected:
  // Records the images whose trace requests start, in order.
  void watch(const AppModel::ItemList& items) {
    for (const auto& item : items)
      QObject::connect(item.get(), &TraceItem::generationChanged, item.get(),
                       [this, raw = item.get()] { started << raw->name(); });
  }

  // Lets the queued per-image tasks run.
  void runQueuedTasks() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Traces every image with its effective options, as the intake would.
  void traceAll() {
    for (const auto& item : model.items())
      traceAndWait(*item, model.effectiveSettings(*item).trace);
  }

  QStringList started;
};

TEST_F(RetraceTest, ARunOfChangesGivesOnePassSelectedFirst) {
  const auto a = makeItem("A"), b = makeItem("B"), c = makeItem("C"), d = makeItem("D");
  open({a, b, c, d});
  traceAll();
  select({d, b});  // the order of selecting does not matter, list order does
  watch({a, b, c, d});

  for (int change = 0; change < 5; ++change) {
    if (change > 0) advance(50);
    model.setTraceOptions(withThreshold(0.3 + 0.1 * change));
  }
  advance(119);
  runQueuedTasks();
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(model.isRetracePending());

  advance(1);  // 0.12 s after the fifth change
  EXPECT_FALSE(model.isRetracePending());
  runQueuedTasks();
  EXPECT_EQ(started, (QStringList{"B", "D", "A", "C"}));
  for (const auto& item : {a, b, c, d}) EXPECT_EQ(item->requestedOptions(), withThreshold(0.7));

  advance(1000);
  runQueuedTasks();
  EXPECT_EQ(started.size(), 4);  // one pass only
}

TEST_F(RetraceTest, ImagesWithOwnSettingsKeepTheirTrace) {
  const auto plain = makeItem("Plain"), own = makeItem("Own");
  open({plain, own});
  own->setCustomSettings(ConversionSettings{withThreshold(0.8), {}});
  traceAll();
  watch({plain, own});

  model.setTraceOptions(withThreshold(0.3));
  advance(120);
  runQueuedTasks();
  EXPECT_EQ(started, QStringList{"Plain"});
}

TEST_F(RetraceTest, AnImageTracedWithTheCurrentOptionsIsSkipped) {
  const auto item = makeItem("Busy");
  open({item});
  engine->traceGate.latch();
  item->trace(withThreshold(0.5), false);
  const auto generation = item->generation();
  model.retraceAll();
  runQueuedTasks();
  EXPECT_EQ(item->generation(), generation);
  EXPECT_TRUE(item->isTracing());  // its running trace continues
  engine->traceGate.open();
  ASSERT_TRUE(processEventsUntil([&] { return !item->isTracing(); }));
  EXPECT_TRUE(item->result());
}

TEST_F(RetraceTest, AnImageWhoseTraceWasCancelledIsTracedAgain) {
  const auto item = makeItem("Cancelled");
  open({item});
  engine->traceGate.latch();
  item->trace(withThreshold(0.5), false);
  item->cancelTracing();
  ASSERT_FALSE(item->requestedOptions());
  engine->traceGate.open();

  watch({item});
  model.retraceAll();  // no option changed
  runQueuedTasks();
  EXPECT_EQ(started, QStringList{"Cancelled"});
  ASSERT_TRUE(processEventsUntil([&] { return item->result().has_value(); }));
}

TEST_F(RetraceTest, AnImageRemovedBeforeItsTaskRunsIsLeftAlone) {
  const auto kept = makeItem("Kept"), removed = makeItem("Removed");
  open({kept, removed});
  watch({kept, removed});
  model.retraceAll();
  model.setItems({kept});
  runQueuedTasks();
  EXPECT_EQ(started, QStringList{"Kept"});
}

TEST_F(RetraceTest, OwnSettingsEqualToTheGlobalOnesWaitButTraceNothing) {
  const auto item = makeItem("Own");
  open({item});
  traceAll();
  watch({item});
  model.setCustomSettings(model.settings(std::nullopt), item, "Customize Image", false);
  EXPECT_TRUE(model.isRetracePending());
  advance(120);
  runQueuedTasks();
  EXPECT_TRUE(started.isEmpty());

  // Their undo restarts the wait too, and the image follows the global
  // settings again.
  model.setTraceOptions(withThreshold(0.3));  // does not reach the image
  advance(120);
  runQueuedTasks();
  EXPECT_TRUE(started.isEmpty());
  undo().undo();  // the global change
  undo().undo();  // "Customize Image"
  EXPECT_FALSE(item->customSettings());
  advance(120);
  runQueuedTasks();
  EXPECT_TRUE(started.isEmpty());  // global options are back to those it was traced with
}

TEST_F(RetraceTest, TheSystemSchedulerWaitsOnRealTimers) {
  model.setScheduler(Scheduler::system());
  const auto item = makeItem("Real");
  open({item});
  model.setTraceOptions(withThreshold(0.3));
  EXPECT_TRUE(model.isRetracePending());
  ASSERT_TRUE(processEventsUntil([&] { return item->requestedOptions().has_value(); }, 5000));
  EXPECT_EQ(*item->requestedOptions(), withThreshold(0.3));
}

}  // namespace
}  // namespace sketchloom
