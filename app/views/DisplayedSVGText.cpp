#include "views/DisplayedSVGText.h"

#include <new>
#include <optional>

#include <QPointer>

#include "export/ExportRendering.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/TraceItem.h"
#include "sketchloom/SVGWriter.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

// Renderings the user waits for go ahead of queued traces.
constexpr int renderingPriority = 1;

QLocale numberLocale(const QLocale& locale) {
  // The C locale has no grouping of its own; it speaks US English.
  if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

}  // namespace

QString byteSizeText(std::int64_t byteCount, const QLocale& locale) {
  if (byteCount <= 999) return text::bytesText(byteCount);
  // Tenths of a kilobyte, rounded in whole numbers: the decimal value n / 1000
  // has a tie exactly when the remainder is 50, which a double may miss.
  std::int64_t tenths = byteCount / 100;
  const std::int64_t remainder = byteCount % 100;
  if (remainder > 50 || (remainder == 50 && tenths % 2 == 1)) ++tenths;
  const QLocale numbers = numberLocale(locale);
  const QString number = numbers.toString(qlonglong(tenths / 10)) + numbers.decimalPoint() +
                         numbers.toString(qlonglong(tenths % 10));
  return text::kilobytesText(number);
}

QString svgDetailText(std::int64_t byteCount, const TraceResult& edited, const QLocale& locale) {
  std::size_t shapes = 0;
  for (const TracedLayer& layer : edited.layers) shapes += layer.contours.size();
  QStringList parts;
  if (edited.layers.size() > 1) parts << text::colorsPart(qsizetype(edited.layers.size()));
  parts << text::shapesPart(qsizetype(shapes)) << text::nodesPart(qsizetype(edited.nodeCount()))
        << byteSizeText(byteCount, locale);
  return parts.join(text::detailPartSeparator());
}

DisplayedSVGText::DisplayedSVGText(AppModel& model, std::shared_ptr<TraceItem> item,
                                   QObject* parent)
    : QObject(parent), model_(model), item_(std::move(item)) {
  connect(item_.get(), &TraceItem::outputRevisionChanged, this, &DisplayedSVGText::inputsChanged);
  connect(item_.get(), &TraceItem::customSettingsChanged, this, &DisplayedSVGText::inputsChanged);
  connect(&model_, &AppModel::outputOptionsChanged, this, &DisplayedSVGText::inputsChanged);
  restart();
}

DisplayedSVGText::~DisplayedSVGText() {
  if (pendingRender_) pendingRender_->cancel();
}

SVGKey DisplayedSVGText::currentKey() const {
  return SVGKey{item_->id(), item_->outputRevision(), model_.effectiveSettings(*item_).output};
}

const QString* DisplayedSVGText::currentSVG() const {
  if (!cached_ || !(cached_->key == currentKey())) return nullptr;
  return &cached_->text;
}

std::int64_t DisplayedSVGText::currentByteCount() const {
  return currentSVG() ? cached_->byteCount : 0;
}

QString DisplayedSVGText::tracedSubtitle() const {
  if (!currentSVG()) return text::svgSubtitle();
  return text::svgSubtitle(byteSizeText(cached_->byteCount));
}

std::optional<QString> DisplayedSVGText::svgDetail() const {
  if (!item_->result() || !currentSVG()) return std::nullopt;
  return svgDetailText(cached_->byteCount, applying(*item_->result(), item_->layerEdits()));
}

void DisplayedSVGText::inputsChanged() {
  if (taskKey_ && *taskKey_ == currentKey()) return;
  restart();
  emit displayedTextChanged();
}

void DisplayedSVGText::restart() {
  if (pendingRender_) pendingRender_->cancel();
  pendingRender_.reset();
  ++task_;
  const SVGKey key = currentKey();
  taskKey_ = key;
  if (!item_->result()) return;
  pendingRender_ = model_.scheduler().schedule(renderDelay, [this, key] { render(key); });
}

void DisplayedSVGText::render(const SVGKey& key) {
  pendingRender_.reset();
  ++renderingsStarted_;
  // The values as they are now: the worker never sees the item or the model.
  runInBackground(
      [guard = QPointer<DisplayedSVGText>(this), task = task_, key, result = *item_->result(),
       edits = item_->layerEdits()]() mutable {
        std::optional<Rendered> rendered;
        // An exception leaving a pool thread would end the whole program; a
        // text that does not fit in memory comes back as no text at all.
        try {
          const Artwork artwork = framedArtwork(result, edits, key.options.frame);
          const std::string svg = SVGWriter::svg(artwork, key.options);
          rendered = Rendered{key, QString::fromStdString(svg), std::int64_t(svg.size())};
        } catch (const std::bad_alloc&) {
          rendered.reset();
        }
        postToGuiThread([guard, task, rendered = std::move(rendered)]() mutable {
          if (guard) guard->store(task, std::move(rendered));
        });
      },
      renderingPriority);
}

void DisplayedSVGText::store(std::uint64_t task, std::optional<Rendered> rendered) {
  ++renderingsAnswered_;
  // Restarted meanwhile: the answer belongs to a task that is gone.
  if (task != task_) return;
  if (!rendered) {
    // Gave up: the text stays absent, and the next change of the inputs,
    // even one back to this very state, tries again.
    taskKey_.reset();
    emit displayedTextChanged();
    return;
  }
  // The image changed under a task that stayed: the text belongs to a state
  // that is gone.
  if (!(rendered->key == currentKey())) return;
  cached_ = std::move(*rendered);
  emit displayedTextChanged();
}

}  // namespace sketchloom
