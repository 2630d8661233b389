#pragma once

// A model on a real INI file, with a stepped clock and scheduler, and images
// traced by the fake engine; shared by the tests of the model's operations.

#include <memory>

#include <gtest/gtest.h>

#include <QImage>

#include "FakeTraceEngine.h"
#include "IniFile.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"

namespace sketchloom::testing {

class ModelFixture : public ::testing::Test {
 protected:
  ModelFixture() : settings(ini.open()), model(*settings) {
    model.setClock(clock);
    model.setScheduler(scheduler);
  }

  ~ModelFixture() override {
    // No worker may outlive the engine's latches.
    engine->traceGate.open();
    engine->measureGate.open();
    processEventsUntil([&] {
      return engine->traceGate.passed() == engine->traceGate.arrived() &&
             engine->measureGate.passed() == engine->measureGate.arrived();
    });
  }

  // A small image named `name`, `width` pixels wide (the fake engine reports
  // the widths it traced).
  AppModel::ItemPointer makeItem(const QString& name, int width = 4) {
    QImage image(width, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    return AppModel::ItemPointer(TraceItem::create(image, name, std::nullopt, engine, limiter));
  }

  // Adds images to the list without the intake (no trace, no undo step).
  void open(const AppModel::ItemList& items) {
    AppModel::ItemList list = model.items();
    list.insert(list.end(), items.begin(), items.end());
    model.setItems(std::move(list));
  }

  void select(const AppModel::ItemList& items) {
    QSet<QUuid> ids;
    for (const auto& item : items) ids.insert(item->id());
    model.setSelection(ids);
  }

  // Traces and waits until the outcome is applied.
  static void traceAndWait(TraceItem& item, const TraceOptions& options) {
    bool done = false;
    item.trace(options, false, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
  }

  void advance(int milliseconds) { scheduler.advance(std::chrono::milliseconds(milliseconds)); }

  UndoManager& undo() { return *model.undoManager(); }

  static TraceOptions withThreshold(double threshold) {
    TraceOptions options;
    options.threshold = threshold;
    return options;
  }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
  ManualClock clock;
  ManualScheduler scheduler{clock};
  std::shared_ptr<FakeTraceEngine> engine = std::make_shared<FakeTraceEngine>();
  TraceWorkLimiter limiter;
  AppModel model;
};

}  // namespace sketchloom::testing
