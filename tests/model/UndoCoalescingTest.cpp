// Undo registration through the model and the bursts that join quick changes
// of one target into one step, on a stepped clock.

#include <vector>

#include "ModelFixture.h"
#include "SignalCounter.h"

namespace sketchloom {
namespace {

using testing::ModelFixture;
using testing::SignalCounter;

class UndoCoalescingTest : public ModelFixture {};

TEST_F(UndoCoalescingTest, TheModelHasAnUndoStackFromItsCreation) {
  ASSERT_NE(model.undoManager(), nullptr);
  model.setTraceOptions(withThreshold(0.3));
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(undo().undoText(), "Change Settings");
}

TEST_F(UndoCoalescingTest, RegisterUndoHandsTheModelToTheHandler) {
  int value = 0;
  std::function<void(AppModel&, int)> set = [&](AppModel& m, int v) {
    const int old = value;
    value = v;
    m.registerUndo("Set Value", [&, old](AppModel& m2) { set(m2, old); });
  };
  set(model, 5);
  EXPECT_EQ(undo().undoText(), "Set Value");
  undo().undo();
  EXPECT_EQ(value, 0);
  EXPECT_EQ(undo().redoText(), "Set Value");
  undo().redo();
  EXPECT_EQ(value, 5);
}

TEST_F(UndoCoalescingTest, WithoutAnUndoManagerNothingIsRegistered) {
  model.setUndoManager(nullptr);
  bool ran = false;
  model.registerUndo("Anything", [&](AppModel&) { ran = true; });
  model.setTraceOptions(withThreshold(0.3));
  EXPECT_FALSE(model.settingsBurst());
  EXPECT_FALSE(ran);
  EXPECT_EQ(model.traceOptions().threshold, 0.3);  // the change itself still applies

  // The first change once a manager is there registers a step.
  UndoManager window;
  model.setUndoManager(&window);
  model.setTraceOptions(withThreshold(0.4));
  EXPECT_EQ(window.stack().count(), 1);
  window.undo();
  EXPECT_EQ(model.traceOptions().threshold, 0.3);
}

TEST_F(UndoCoalescingTest, AStepOfAClosedModelDoesNothing) {
  UndoManager window;
  {
    AppModel other(*settings);
    other.setUndoManager(&window);
    other.setTraceOptions(withThreshold(0.3));
  }
  ASSERT_TRUE(window.canUndo());
  window.undo();  // must not touch the destroyed model
  EXPECT_EQ(AppModel(*settings).traceOptions().threshold, 0.3);
}

// One row: wait `afterMs` on the stepped clock, then ask about `target`.
struct Ask {
  int afterMs;
  BurstTarget target;
  bool joins;
};

TEST_F(UndoCoalescingTest, TheBurstSlidesWithEveryChange) {
  const BurstTarget global = BurstTarget::global();
  const BurstTarget a = BurstTarget::forItem(QUuid::createUuid());
  const BurstTarget b = BurstTarget::forItem(QUuid::createUuid());
  const BurstTarget layerA = BurstTarget::forLayer(a.item, "#ff0000");
  const BurstTarget layerB = BurstTarget::forLayer(a.item, "#0000ff");
  const std::vector<std::vector<Ask>> table{
      // Within the window joins; each change moves the end.
      {{0, global, false}, {500, global, true}, {500, global, true}, {599, global, true}},
      // Exactly at the end a new step starts.
      {{0, global, false}, {600, global, false}, {600, global, false}},
      {{0, a, false}, {1, a, true}, {700, a, false}},
      // Alternating targets each start their own burst.
      {{0, global, false}, {100, a, false}, {100, global, false}, {100, global, true}},
      {{0, a, false}, {100, b, false}, {100, a, false}},
      {{0, layerA, false}, {100, layerB, false}, {100, layerB, true}},
  };
  for (std::size_t row = 0; row < table.size(); ++row) {
    model.setSettingsBurst(std::nullopt);
    for (std::size_t i = 0; i < table[row].size(); ++i) {
      const Ask& ask = table[row][i];
      advance(ask.afterMs);
      EXPECT_EQ(model.shouldCoalesce(ask.target), ask.joins) << "row " << row << " change " << i;
      ASSERT_TRUE(model.settingsBurst());
      EXPECT_EQ(model.settingsBurst()->target, ask.target);
      EXPECT_EQ(model.settingsBurst()->end, clock.now() + std::chrono::milliseconds(600));
    }
  }
}

TEST_F(UndoCoalescingTest, EveryBurstAssignmentAnnounces) {
  SignalCounter counter(&model, &AppModel::settingsBurstChanged);
  model.setSettingsBurst(std::nullopt);
  model.setSettingsBurst(std::nullopt);
  model.shouldCoalesce(BurstTarget::global());
  EXPECT_EQ(counter.count(), 3);
}

// Global changes of the threshold at the given gaps; how many steps they make.
struct Gaps {
  std::vector<int> afterMs;
  int steps;
};

TEST_F(UndoCoalescingTest, GlobalChangesShareAStepWithinTheWindow) {
  const std::vector<Gaps> table{
      {{0, 500, 500}, 1},  // 1.0 s in all, each within 0.6 s of the previous
      {{0, 600}, 2},       // exactly at the burst's end
      {{0, 599}, 1},
      {{0, 700, 100}, 2},
  };
  for (const Gaps& gaps : table) {
    UndoManager window;
    model.setUndoManager(&window);
    model.setSettingsBurst(std::nullopt);
    const TraceOptions before = model.traceOptions();
    double threshold = 0.2;
    for (int gap : gaps.afterMs) {
      advance(gap);
      model.setTraceOptions(withThreshold(threshold += 0.1));
    }
    EXPECT_EQ(window.stack().count(), gaps.steps) << gaps.afterMs.size() << " changes";
    while (window.canUndo()) window.undo();
    EXPECT_EQ(model.traceOptions(), before);
  }
}

TEST_F(UndoCoalescingTest, AGlobalThenOwnThenGlobalChangeMakeThreeSteps) {
  const auto item = makeItem("A");
  open({item});
  model.setCustomSettings(ConversionSettings{}, item, "Customize Image", false);
  const int before = undo().stack().count();

  model.setTraceOptions(withThreshold(0.3));
  advance(100);
  ConversionSettings own;
  own.trace.threshold = 0.7;
  model.setCustomSettings(own, item, "Change Settings", true);
  advance(100);
  model.setTraceOptions(withThreshold(0.4));
  EXPECT_EQ(undo().stack().count() - before, 3);
}

// A change may join only the step at the top of the stack; joining one below
// a newer step would leave the change out of that step's undo.
TEST_F(UndoCoalescingTest, ANewerStepEndsTheBurst) {
  model.setTraceOptions(withThreshold(0.3));
  advance(100);
  int images = 1;  // as an intake would have added one
  model.registerUndo("Add Image", [&](AppModel&) { images = 0; });
  advance(100);
  model.setTraceOptions(withThreshold(0.4));
  ASSERT_EQ(undo().stack().count(), 3);
  undo().undo();
  EXPECT_EQ(model.traceOptions().threshold, 0.3);
  EXPECT_EQ(images, 1);

  // A manager handed over within the window starts a step of its own there.
  UndoManager window;
  model.setTraceOptions(withThreshold(0.5));
  advance(100);
  model.setUndoManager(&window);
  model.setTraceOptions(withThreshold(0.6));
  EXPECT_EQ(window.stack().count(), 1);
  window.undo();
  EXPECT_EQ(model.traceOptions().threshold, 0.5);
}

TEST_F(UndoCoalescingTest, UndoAndRedoRegisterNothingThroughTheSetters) {
  model.setTraceOptions(withThreshold(0.3));
  advance(100);
  model.setTraceOptions(withThreshold(0.4));
  ASSERT_EQ(undo().stack().count(), 1);

  SignalCounter restoring(&model, &AppModel::isRestoringSettingsChanged);
  undo().undo();
  EXPECT_EQ(model.traceOptions().threshold, 0.5);
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_FALSE(model.settingsBurst());
  EXPECT_FALSE(model.isRestoringSettings());
  EXPECT_EQ(restoring.take(), 2);  // set and cleared around the re-application
  undo().redo();
  EXPECT_EQ(model.traceOptions().threshold, 0.4);
  EXPECT_EQ(undo().stack().count(), 1);
  EXPECT_EQ(undo().undoText(), "Change Settings");

  // A change right after a redo starts a step of its own, within 0.6 s.
  advance(100);
  model.setTraceOptions(withThreshold(0.6));
  EXPECT_EQ(undo().stack().count(), 2);
  undo().undo();
  EXPECT_EQ(model.traceOptions().threshold, 0.4);
}

}  // namespace
}  // namespace sketchloom
