#pragma once

// The SVG document of the image the detail view shows, exactly as an SVG
// export of it would be written now, rendered off the GUI thread a moment
// after its inputs last changed, so that dragging a setting or a run of layer
// edits ends in one rendering. A text is shown only while it still belongs to
// the current state of the image; anything rendered for an older state is
// dropped or hidden, never shown.

#include <cstdint>
#include <memory>
#include <optional>

#include <QLocale>
#include <QObject>
#include <QString>
#include <QUuid>

#include "model/Clock.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

namespace sketchloom {

class AppModel;
class ScheduledCall;
class TraceItem;

// The identity of one rendering: the image, the state of its output and the
// options it is written with.
struct SVGKey {
  QUuid itemID;
  std::int64_t revision = 0;
  OutputOptions options;

  friend bool operator==(const SVGKey&, const SVGKey&) = default;
};

// "999 B", "1.0 KB", "1,234.6 KB": thousands of bytes with one fraction digit
// in `locale`, halves rounded to the even tenth.
QString byteSizeText(std::int64_t byteCount, const QLocale& locale = QLocale());

// The tooltip of the traced artwork: "3 colors · 12 shapes · 1480 nodes ·
// 23.5 KB", from the document's size and the edited (unframed) result.
QString svgDetailText(std::int64_t byteCount, const TraceResult& edited,
                      const QLocale& locale = QLocale());

class DisplayedSVGText : public QObject {
  Q_OBJECT

 public:
  // How long the inputs must rest before a rendering starts.
  static constexpr Clock::Duration renderDelay = std::chrono::milliseconds(120);

  // Starts rendering for the image's current state at once (after the delay).
  DisplayedSVGText(AppModel& model, std::shared_ptr<TraceItem> item, QObject* parent = nullptr);
  // A rendering still under way runs to its end; its text is dropped.
  ~DisplayedSVGText() override;

  // The key of the image's state as it is now.
  SVGKey currentKey() const;

  // The displayed text: the stored rendering when it belongs to the current
  // key, else nothing.
  const QString* currentSVG() const;
  // Its length in UTF-8 bytes; 0 without a displayed text.
  std::int64_t currentByteCount() const;

  // "SVG", or "SVG · 12.4 KB" while a text is displayed.
  QString tracedSubtitle() const;
  // Shapes, nodes and size of the displayed text; absent without one or
  // without a result.
  std::optional<QString> svgDetail() const;

  // How many renderings have been started off the GUI thread, and how many of
  // them have come back (shown, dropped or given up).
  int renderingsStarted() const { return renderingsStarted_; }
  int renderingsAnswered() const { return renderingsAnswered_; }

 signals:
  // The displayed text may have appeared, changed or gone.
  void displayedTextChanged();

 private:
  struct Rendered {
    SVGKey key;
    QString text;
    std::int64_t byteCount = 0;
  };

  void inputsChanged();
  void restart();
  void render(const SVGKey& key);
  // `rendered` is absent when the rendering gave up (out of memory).
  void store(std::uint64_t task, std::optional<Rendered> rendered);

  AppModel& model_;
  const std::shared_ptr<TraceItem> item_;
  std::optional<SVGKey> taskKey_;
  std::shared_ptr<ScheduledCall> pendingRender_;
  // Moves on with every restart; an answer of an earlier task is dropped.
  std::uint64_t task_ = 0;
  std::optional<Rendered> cached_;
  int renderingsStarted_ = 0;
  int renderingsAnswered_ = 0;
};

}  // namespace sketchloom
