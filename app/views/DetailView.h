#pragma once

// The comparison of the one selected image with its trace: side by side,
// overlaid or as a difference map, with the spinner of a retrace, the strip of
// small sizes, and a bottom bar with the zoom controls, the status message,
// the overlay's opacity slider and the output actions (drag, code, copy,
// export). The window makes a new one whenever another image becomes the one
// shown; the model resets the zoom and closes the code popover then.
//
// The view keeps only view state (the displayed SVG text and the widgets);
// everything else it reads from the model and the image and follows through
// their change signals.

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "sketchloom/Geometry.h"
#include "sketchloom/Options.h"

class QHBoxLayout;
class QLabel;
class QPainter;
class QRectF;

namespace sketchloom {

class AppModel;
class CodePanel;
class DetailBottomBar;
class DisplayedSVGText;
class SizeStrip;
class TraceItem;
class ZoomablePane;

class DetailView : public QWidget {
  Q_OBJECT

 public:
  DetailView(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent = nullptr);
  ~DetailView() override;

  const std::shared_ptr<TraceItem>& item() const { return item_; }
  DisplayedSVGText& displayedSVG() const { return *svg_; }

  // The window title while this image is shown: its name and its file name
  // ("Pasted image" without a file).
  QString titleText() const;
  static QString subtitleText(const TraceItem& item);
  // "PNG · 512×256", "Bitmap · 64×64".
  static QString originalSubtitle(const TraceItem& item);

  // Whether the actions show their labels (else icons only).
  bool actionsShowLabels() const;
  DetailBottomBar& bottomBar() const { return *bottomBar_; }

  // The code popover, while it is open.
  CodePanel* codePopover() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCompareArea();
  void buildSizeStripRow();
  void buildCodePopover();

  // Rebuilds the panes for the comparison mode.
  void rebuildPanes();
  // Brings every figure, caption and visibility up to date.
  void refresh();
  void refreshPanes();
  void refreshBottomBar();
  void refreshSizeStrip();
  void refreshCodePopover();
  void placeSpinner();
  void syncCodePopover();

  void fitSizeStrip();

  // What the Traced pane shows in place of its preview, if anything.
  enum class TracedContent { none, progress, failure, trace };
  QWidget* makeTracedPlaceholder(TracedContent content);
  ZoomablePane* makeZoomable(std::function<void(QPainter&, const QRectF&)> content);
  // The edited artwork into `rect`, faded as one picture below full opacity.
  void paintEditedArtwork(QPainter& painter, const QRectF& rect, double opacity);
  std::function<QColor(const TracedLayer&)> layerFill() const;

  AppModel& model_;
  const std::shared_ptr<TraceItem> item_;
  DisplayedSVGText* svg_;

  QWidget* compareArea_ = nullptr;
  QHBoxLayout* panesLayout_ = nullptr;
  QWidget* retraceSpinner_ = nullptr;
  struct Panes;
  std::unique_ptr<Panes> panes_;

  QWidget* sizeStripRow_ = nullptr;
  SizeStrip* sizeStrip_ = nullptr;

  DetailBottomBar* bottomBar_ = nullptr;

  // Floats over the window, outside this view: deleted with it.
  QPointer<CodePanel> codePopover_;
};

}  // namespace sketchloom
