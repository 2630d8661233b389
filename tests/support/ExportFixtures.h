#pragma once

// Traced images for export tests: a model on a throw-away settings file and
// items that carry a hand-made result, so exports need no real trace.

#include <memory>

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include "../model/FakeTraceEngine.h"
#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/TraceItem.h"

namespace sketchloom::testing {

// Two layers: a red square and a blue square with a square hole.
inline TraceResult twoSquares() {
  auto square = [](double x, double y, double size) {
    return Contour{{x, y},
                   {Segment::line({x + size, y}), Segment::line({x + size, y + size}),
                    Segment::line({x, y + size}), Segment::line({x, y})}};
  };
  return TraceResult{
      20,
      20,
      {TracedLayer{"#ff0000", {255, 0, 0}, {square(2, 2, 6)}, 1, std::nullopt},
       TracedLayer{
           "#0000ff", {0, 0, 255}, {square(10, 10, 8), square(12, 12, 4)}, 1, std::nullopt}}};
}

inline std::shared_ptr<TraceItem> tracedItem(const QString& name,
                                             std::optional<TraceResult> result = twoSquares()) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  auto item = std::make_shared<TraceItem>(*ImageDecoder::fromImage(image), name, std::nullopt,
                                          std::make_shared<FakeTraceEngine>());
  if (result) item->setResult(std::move(result));
  return item;
}

class ExportTestModel {
 public:
  ExportTestModel()
      : settings_(directory_.filePath("Sketchloom.conf"), QSettings::IniFormat),
        model_(settings_) {}
  AppModel& model() { return model_; }
  QString path(const QString& name) const { return directory_.filePath(name); }

 private:
  QTemporaryDir directory_;
  QSettings settings_;
  AppModel model_;
};

}  // namespace sketchloom::testing
