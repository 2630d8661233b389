/*
 * Implements the trace item's setters and its two kinds of background work. A trace request
 * becomes a TraceRun, numbered with the item's generation, which for a large image first waits for
 * a permit from the work limiter and then runs the engine on the trace pool. Its answer is posted
 * back to the GUI thread, where applyTraceOutcome drops it unless the generation still matches. A
 * re-measurement becomes a MeasureRun tagged with the output revision, applied only if no stop and
 * no newer output came in between. Each run shares its stop_source with its worker through a
 * CancelToken.
 */
#include "model/TraceItem.h"

#include <new>
#include <stop_token>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include "model/BackgroundPriority.h"
#include "model/GuiThread.h"

namespace sketchloom {

// One trace request. Touched on the GUI thread only, except `stop`, which the
// worker polls through its CancelToken.
struct TraceItem::TraceRun {
  // `waiting`: asked of the limiter, not granted yet; `held`: granted, not yet released. This
  // state decides whether a stop must cancel the request or the answer must release the permit.
  enum class Permit { none, waiting, held };

  std::stop_source stop;
  // The item's generation when the run began; an answer whose run carries a different generation
  // is stale.
  std::int64_t generation = 0;
  TraceOptions options;
  Permit permit = Permit::none;
  // The limiter's id for the queued request, used to cancel it while it waits.
  std::uint64_t permitRequest = 0;
  std::function<void()> finished;
};

// One re-measurement of the edited layers.
struct TraceItem::MeasureRun {
  std::stop_source stop;
  // The output revision when the measure began; any later assignment of result or edits makes the
  // answer stale.
  std::int64_t outputRevision = 0;
  // Set when the answer reaches the GUI thread, even if it is then dropped, so isMeasuring turns
  // false.
  bool answered = false;
};

QThreadPool& TraceItem::tracePool() {
  struct TracePool : QThreadPool {
    TracePool() { setMaxThreadCount(QThread::idealThreadCount()); }
  };
  static TracePool pool;
  return pool;
}

TraceItem::TraceItem(DecodedImage image, QString name, std::optional<QUrl> url,
                     std::shared_ptr<const TraceEngine> engine, TraceWorkLimiter& limiter,
                     QObject* parent)
    : QObject(parent),
      id_(QUuid::createUuid()),
      url_(std::move(url)),
      name_(std::move(name)),
      bitmap_(std::move(image.bitmap)),
      image_(std::move(image.preview)),
      engine_(std::move(engine)),
      limiter_(&limiter) {
  Q_ASSERT(engine_);
  Q_ASSERT(QCoreApplication::instance());
}

std::unique_ptr<TraceItem> TraceItem::create(const QImage& image, QString name,
                                             std::optional<QUrl> url,
                                             std::shared_ptr<const TraceEngine> engine,
                                             TraceWorkLimiter& limiter) {
  auto decoded = ImageDecoder::fromImage(image);
  if (!decoded) return nullptr;
  return std::make_unique<TraceItem>(std::move(*decoded), std::move(name), std::move(url),
                                     std::move(engine), limiter);
}

TraceItem::~TraceItem() {
  // The runs stay alive after the item, because workers hold them by shared_ptr and the item only
  // by QPointer; answers arriving later find `self` null and are dropped.
  if (traceTask_) stopTraceRun(*traceTask_);
  if (accuracyTask_) accuracyTask_->stop.request_stop();
}

// --- observable state

void TraceItem::setResult(std::optional<TraceResult> result) {
  // An equal result is still moved in and still bumps the revision, which makes a re-measurement
  // under way stale.
  if (result_ == result) {
    result_ = std::move(result);
  } else {
    result_ = std::move(result);
    emit resultChanged();
  }
  addOutputRevision();
}

void TraceItem::setCustomSettings(std::optional<ConversionSettings> settings) {
  if (customSettings_ == settings) return;
  customSettings_ = std::move(settings);
  emit customSettingsChanged();
}

void TraceItem::setLayerEdits(LayerEdits edits) {
  if (layerEdits_ == edits) {
    layerEdits_ = std::move(edits);
  } else {
    layerEdits_ = std::move(edits);
    emit layerEditsChanged();
  }
  // The revision is bumped before refreshAccuracy, so the new MeasureRun records the current
  // revision; the other order would make its answer stale at once.
  addOutputRevision();
  refreshAccuracy();
}

void TraceItem::setPreparedDrag(QVariant prepared) {
  if (preparedDrag_ == prepared) return;
  preparedDrag_ = std::move(prepared);
  emit preparedDragChanged();
}

bool TraceItem::isMeasuring() const {
  // A stopped run counts as not measuring even before its answer arrives.
  return accuracyTask_ && !accuracyTask_->answered && !accuracyTask_->stop.stop_requested();
}

void TraceItem::setAccuracy(std::optional<AccuracyReport> accuracy) {
  if (accuracy_ == accuracy) return;
  accuracy_ = std::move(accuracy);
  emit accuracyChanged();
}

void TraceItem::setDifferenceImage(QImage image) {
  // Images compare by identity: comparing pixels would cost a pass over the
  // picture on the GUI thread for nothing.
  if (differenceImage_.cacheKey() == image.cacheKey() ||
      (differenceImage_.isNull() && image.isNull()))
    return;
  differenceImage_ = std::move(image);
  emit differenceImageChanged();
}

void TraceItem::setTracedOptions(std::optional<TraceOptions> options) {
  if (tracedOptions_ == options) return;
  tracedOptions_ = std::move(options);
  emit tracedOptionsChanged();
}

void TraceItem::setRequestedOptions(std::optional<TraceOptions> options) {
  if (requestedOptions_ == options) return;
  requestedOptions_ = std::move(options);
  emit requestedOptionsChanged();
}

void TraceItem::setFailureReason(std::optional<QString> reason) {
  if (failureReason_ == reason) return;
  failureReason_ = std::move(reason);
  emit failureReasonChanged();
}

void TraceItem::setIsTracing(bool tracing) {
  if (isTracing_ == tracing) return;
  isTracing_ = tracing;
  emit isTracingChanged();
}

void TraceItem::setGeneration(std::int64_t generation) {
  if (generation_ == generation) return;
  generation_ = generation;
  emit generationChanged();
}

void TraceItem::addOutputRevision() {
  ++outputRevision_;
  emit outputRevisionChanged();
}

// --- tracing

void TraceItem::trace(const TraceOptions& options, bool selected, std::function<void()> finished) {
  if (traceTask_) stopTraceRun(*traceTask_);
  // The re-measurement belongs to the result being replaced; what it already
  // cleared stays cleared until the new outcome arrives.
  if (accuracyTask_) accuracyTask_->stop.request_stop();

  // The new generation makes the stopped run's answer stale; this run records it for
  // applyTraceOutcome's check.
  setGeneration(generation_ + 1);
  auto run = std::make_shared<TraceRun>();
  run->generation = generation_;
  run->options = options;
  run->finished = std::move(finished);

  setRequestedOptions(options);
  setIsTracing(true);
  traceTask_ = run;

  // A small image starts at once; only one the limiter judges large waits in its queue.
  if (!TraceWorkLimiter::needsPermit(bitmap_.width(), bitmap_.height())) {
    startTraceWorker(run);
    return;
  }
  run->permit = TraceRun::Permit::waiting;
  // The callback may run after the limiter or the item is gone, so both are held by QPointer and
  // the run by shared_ptr.
  QPointer<TraceWorkLimiter> limiter(limiter_);
  run->permitRequest =
      limiter_->acquire(selected, [self = QPointer<TraceItem>(this), run, limiter](bool granted) {
        // Refused: the run ends as a cancel would, clearing the requested options if the
        // generation still matches, and calling `finished` either way.
        if (!granted) {
          run->permit = TraceRun::Permit::none;
          if (self) self->applyTraceOutcome(run, std::nullopt);
          return;
        }
        run->permit = TraceRun::Permit::held;
        // Cancelled after the permit was already on its way: hand it on.
        if (!self || run->stop.stop_requested()) {
          run->permit = TraceRun::Permit::none;
          if (limiter) limiter->release();
          if (self) self->applyTraceOutcome(run, std::nullopt);
          return;
        }
        self->startTraceWorker(run);
      });
}

void TraceItem::startTraceWorker(const std::shared_ptr<TraceRun>& run) {
  // The worker gets everything by value, plus a token on the run's stop_source, and reaches the
  // item only through the posted call.
  tracePool().start([bitmap = bitmap_, options = run->options, engine = engine_,
                     cancel = CancelToken(run->stop.get_token()), run,
                     self = QPointer<TraceItem>(this),
                     limiter = QPointer<TraceWorkLimiter>(limiter_)]() mutable {
    useBackgroundPriority();
    std::optional<TraceOutcome> outcome;
    bool outOfMemory = false;
    // An exception leaving a pool thread would end the whole program.
    try {
      outcome = engine->trace(bitmap, options, cancel);
    } catch (const std::bad_alloc&) {
      // Out of memory travels separately from an empty outcome, so the item can show a failure
      // instead of taking it for a cancel.
      outcome.reset();
      outOfMemory = true;
    }
    postToGuiThread([run = std::move(run), self = std::move(self), limiter = std::move(limiter),
                     outcome = std::move(outcome), outOfMemory]() mutable {
      // The permit goes back whatever becomes of the outcome, also when
      // the item is gone.
      if (run->permit == TraceRun::Permit::held) {
        run->permit = TraceRun::Permit::none;
        if (limiter) limiter->release();
      }
      // The posted lambda keeps the run alive; the outcome is applied only while the item still
      // exists.
      if (self) self->applyTraceOutcome(run, std::move(outcome), outOfMemory);
    });
  });
}

QString TraceItem::outOfMemoryReason() {
  return QStringLiteral("The image is too large to trace with the memory available.");
}

void TraceItem::applyTraceOutcome(const std::shared_ptr<TraceRun>& run,
                                  std::optional<TraceOutcome> outcome, bool outOfMemory) {
  // `finished` is taken out first, so each path below calls it once, whether the answer is stale
  // or applied.
  const auto finished = std::move(run->finished);
  run->finished = nullptr;
  // A newer request or a cancellation owns the state now.
  if (generation_ != run->generation) {
    if (finished) finished();
    return;
  }
  traceTask_.reset();
  // If a stop was requested after the engine ran out of memory, the answer is treated as a cancel,
  // not a failure.
  if (outOfMemory && !run->stop.stop_requested()) {
    // The previous result, if any, stays with the options that made it. The
    // request stays recorded, so the retrace pass does not try the same
    // trace again; other options will.
    setFailureReason(outOfMemoryReason());
    setIsTracing(false);
    if (finished) finished();
    return;
  }
  // Empty here means the engine saw the cancel or the permit was refused; clearing the requested
  // options lets the next retrace pass ask again.
  if (!outcome || run->stop.stop_requested()) {
    setIsTracing(false);
    setRequestedOptions(std::nullopt);
    if (finished) finished();
    return;
  }
  // A success clears an earlier out-of-memory reason.
  setFailureReason(std::nullopt);
  setResult(std::move(outcome->result));
  setAccuracy(std::move(outcome->measured.accuracy));
  setDifferenceImage(outcome->measured.difference
                         ? ImageDecoder::toQImage(std::move(*outcome->measured.difference))
                         : QImage());
  setTracedOptions(run->options);
  setIsTracing(false);
  // What was just stored measured the unedited layers.
  if (!layerEdits_.empty()) refreshAccuracy();
  if (finished) finished();
}

void TraceItem::stopTraceRun(TraceRun& run) {
  run.stop.request_stop();
  // Only a queued permit request is cancelled here; a held permit is released when the worker's
  // answer is handled on the GUI thread.
  if (run.permit == TraceRun::Permit::waiting) limiter_->cancel(run.permitRequest);
}

void TraceItem::cancelTracing() {
  if (!isTracing_) return;
  // The bump makes the worker's later answer stale, so it only runs `finished` and changes no
  // state.
  setGeneration(generation_ + 1);
  if (traceTask_) stopTraceRun(*traceTask_);
  // Reset here because applyTraceOutcome returns before its own reset when the answer is stale.
  traceTask_.reset();
  setRequestedOptions(std::nullopt);
  setIsTracing(false);
}

// --- accuracy of the edited layers

void TraceItem::refreshAccuracy() {
  // The previous measurement is stopped even when there is no result, so its answer is dropped.
  if (accuracyTask_) accuracyTask_->stop.request_stop();
  if (!result_) return;
  auto run = std::make_shared<MeasureRun>();
  run->outputRevision = outputRevision_;
  // The edits are applied on the GUI thread, and the edited copy moves into the worker, which
  // never reads the item's own result.
  TraceResult edited = applying(*result_, layerEdits_);
  // Cleared at once, so figures from before the edits never show while the new ones are measured.
  setAccuracy(std::nullopt);
  setDifferenceImage(QImage());
  accuracyTask_ = run;
  tracePool().start([edited = std::move(edited), bitmap = bitmap_, engine = engine_,
                     cancel = CancelToken(run->stop.get_token()), run,
                     self = QPointer<TraceItem>(this)]() mutable {
    useBackgroundPriority();
    std::optional<AccuracyOutcome> outcome;
    try {
      outcome = engine->measure(edited, bitmap, cancel);
    } catch (const std::bad_alloc&) {
      // No accuracy rather than the end of the program.
      outcome.reset();
    }
    postToGuiThread(
        [run = std::move(run), self = std::move(self), outcome = std::move(outcome)]() mutable {
          if (self) self->applyMeasurement(run, std::move(outcome));
        });
  });
}

void TraceItem::applyMeasurement(const std::shared_ptr<MeasureRun>& run,
                                 std::optional<AccuracyOutcome> outcome) {
  run->answered = true;
  // Dropped when the run was stopped or a newer result or edit came in, for example when the run
  // recorded revision 4 and the item is now at 5.
  if (run->stop.stop_requested() || outputRevision_ != run->outputRevision) return;
  // A measure that ran out of memory leaves the accuracy absent, as it is
  // while measuring: an empty report would read as a 0 % match.
  if (!outcome) return;
  setAccuracy(std::move(outcome->accuracy));
  setDifferenceImage(outcome->difference ? ImageDecoder::toQImage(std::move(*outcome->difference))
                                         : QImage());
}

}  // namespace sketchloom
