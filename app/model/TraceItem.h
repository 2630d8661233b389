#pragma once

// One open image: the decoded picture, its current trace and how well that
// trace matches, the image's own settings and layer edits, and the background
// work that traces it.
//
// An item lives on the GUI thread; every accessor and operation must be called
// there, and every change signal is emitted there. The heavy work runs on
// QThreadPool workers that receive copies of values and answer with queued
// calls; an answer made stale by a newer request (the generation moved on) or
// by newer output (the output revision moved on) is dropped.
//
// Setters follow one rule: assigning a value equal to the stored one emits
// nothing, any other value emits the property's signal. Assigning `result` or
// `layerEdits`, equal or not, then adds 1 to `outputRevision`; assigning
// `layerEdits` also measures the accuracy again against the edited layers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include "model/ImageDecoder.h"
#include "model/LayerEdit.h"
#include "model/TraceEngine.h"
#include "model/TraceWorkLimiter.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Options.h"

namespace sketchloom {

class TraceItem : public QObject {
  Q_OBJECT

 public:
  // `url` is the source file, absent for a pasted image; `name` is the file
  // name without extension, or the paste name. `engine` does the tracing (the
  // application passes StandardTraceEngine::shared()); large images share the
  // permit of `limiter`.
  TraceItem(DecodedImage image, QString name, std::optional<QUrl> url,
            std::shared_ptr<const TraceEngine> engine,
            TraceWorkLimiter& limiter = TraceWorkLimiter::shared(), QObject* parent = nullptr);

  // An item from an already decoded image; null when it gives no bitmap.
  static std::unique_ptr<TraceItem> create(const QImage& image, QString name,
                                           std::optional<QUrl> url,
                                           std::shared_ptr<const TraceEngine> engine,
                                           TraceWorkLimiter& limiter = TraceWorkLimiter::shared());

  // Stops the item's background work; answers still on their way are dropped.
  ~TraceItem() override;

  // Where traces and re-measurements run. Not Qt's global pool: Qt's own
  // raster painting splits large fills and image conversions over that one
  // and waits for the pieces, which then queued behind traces of a few
  // hundred milliseconds and froze the window's paint as long.
  static QThreadPool& tracePool();

  // --- the picture (constant)
  const QUuid& id() const { return id_; }
  const std::optional<QUrl>& url() const { return url_; }
  const QString& name() const { return name_; }
  const ImageBitmap& bitmap() const { return bitmap_; }
  const QImage& image() const { return image_; }  // sRGB preview, one point per pixel

  // --- observable state
  // The current trace, unedited.
  const std::optional<TraceResult>& result() const { return result_; }
  void setResult(std::optional<TraceResult> result);

  // Accuracy of the shown artwork (the edited layers when there are edits),
  // and its difference map (a null image when absent).
  const std::optional<AccuracyReport>& accuracy() const { return accuracy_; }
  const QImage& differenceImage() const { return differenceImage_; }

  // The options that produced `result`.
  const std::optional<TraceOptions>& tracedOptions() const { return tracedOptions_; }
  // The options of the latest request, while it runs and after it succeeded;
  // absent after a cancelled request, so the next retrace pass traces again.
  const std::optional<TraceOptions>& requestedOptions() const { return requestedOptions_; }

  // The image's own settings; absent means the global settings apply. A
  // change does not retrace by itself.
  const std::optional<ConversionSettings>& customSettings() const { return customSettings_; }
  void setCustomSettings(std::optional<ConversionSettings> settings);

  const LayerEdits& layerEdits() const { return layerEdits_; }
  void setLayerEdits(LayerEdits edits);

  // Counts every assignment of `result` and of `layerEdits`.
  std::int64_t outputRevision() const { return outputRevision_; }

  // The drag-out file prepared for this image; written and read only by the
  // drag-out preparation, the item just keeps it.
  const QVariant& preparedDrag() const { return preparedDrag_; }
  void setPreparedDrag(QVariant prepared);

  bool isTracing() const { return isTracing_; }
  // Why the latest trace gave no result (for example, the image is too large
  // to trace with the memory available); absent while nothing went wrong.
  // Set when a trace runs out of memory, cleared when a later one succeeds.
  const std::optional<QString>& failureReason() const { return failureReason_; }
  void setFailureReason(std::optional<QString> reason);
  // The reason given when the memory does not suffice for a trace.
  static QString outOfMemoryReason();
  // Counts trace requests and cancellations.
  std::int64_t generation() const { return generation_; }
  // A trace request's work is under way (waiting for the permit or running).
  bool hasTraceTask() const { return traceTask_ != nullptr; }
  // A re-measurement of the accuracy has not answered yet.
  bool isMeasuring() const;

  // --- operations
  // Traces with `options`, cancelling the trace and the re-measurement under
  // way. `selected`: whether the image is selected now (for the permit's
  // queue). `finished`, if given, runs on this thread once the outcome has
  // been applied or dropped (not when the item is destroyed first).
  void trace(const TraceOptions& options, bool selected, std::function<void()> finished = {});

  // Stops a running trace and drops its outcome; the previous result stays.
  // Does nothing while idle.
  void cancelTracing();

  // Measures the accuracy of the edited layers again; until the answer
  // arrives, `accuracy` and `differenceImage` are absent.
  void refreshAccuracy();

 signals:
  void resultChanged();
  void accuracyChanged();
  void differenceImageChanged();
  void tracedOptionsChanged();
  void requestedOptionsChanged();
  void customSettingsChanged();
  void layerEditsChanged();
  void outputRevisionChanged();
  void preparedDragChanged();
  void isTracingChanged();
  void failureReasonChanged();
  void generationChanged();

 private:
  struct TraceRun;
  struct MeasureRun;

  void startTraceWorker(const std::shared_ptr<TraceRun>& run);
  void applyTraceOutcome(const std::shared_ptr<TraceRun>& run, std::optional<TraceOutcome> outcome,
                         bool outOfMemory = false);
  void applyMeasurement(const std::shared_ptr<MeasureRun>& run,
                        std::optional<AccuracyOutcome> outcome);
  void stopTraceRun(TraceRun& run);

  void setAccuracy(std::optional<AccuracyReport> accuracy);
  void setDifferenceImage(QImage image);
  void setTracedOptions(std::optional<TraceOptions> options);
  void setRequestedOptions(std::optional<TraceOptions> options);
  void setIsTracing(bool tracing);
  void setGeneration(std::int64_t generation);
  void addOutputRevision();

  const QUuid id_;
  const std::optional<QUrl> url_;
  const QString name_;
  const ImageBitmap bitmap_;
  const QImage image_;
  const std::shared_ptr<const TraceEngine> engine_;
  TraceWorkLimiter* const limiter_;

  std::optional<TraceResult> result_;
  std::optional<AccuracyReport> accuracy_;
  QImage differenceImage_;
  std::optional<TraceOptions> tracedOptions_;
  std::optional<TraceOptions> requestedOptions_;
  std::optional<ConversionSettings> customSettings_;
  LayerEdits layerEdits_;
  std::int64_t outputRevision_ = 0;
  QVariant preparedDrag_;
  bool isTracing_ = false;
  std::optional<QString> failureReason_;
  std::int64_t generation_ = 0;
  std::shared_ptr<TraceRun> traceTask_;
  std::shared_ptr<MeasureRun> accuracyTask_;
};

}  // namespace sketchloom
