/*
 * Builds the detail view of one traced image as a column: a compare area whose panes depend on the
 * compare mode, a size strip row, a divider and the bottom bar, plus a code panel that floats over
 * the window. Nearly every model and item signal funnels into refresh(), which updates the panes,
 * the size strip, the bottom bar, the code panel and the retrace spinner in that order. A
 * compare-mode change first throws the panes away and builds the set for the new mode. The code
 * panel opens and closes in syncCodePopover, which follows the model's showingCode flag and
 * whether the view is visible.
 */
#include "views/DetailView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/CodeView.h"
#include "views/DesktopAppearance.h"
#include "views/DetailBottomBar.h"
#include "views/DisplayedSVGText.h"
#include "views/Icons.h"
#include "views/PreviewDrawing.h"
#include "views/PreviewPane.h"
#include "views/PreviewStyle.h"
#include "views/SizeStrip.h"
#include "views/UiText.h"
#include "views/ZoomablePane.h"

namespace sketchloom {

namespace {

constexpr int areaPadding = 20;
constexpr int paneSpacing = 16;
// The retrace spinner's offset from the compare area's top and trailing edges, added to
// areaPadding.
constexpr int spinnerTopInset = 34;
constexpr int spinnerTrailingInset = 12;
constexpr int stripBottomPadding = 16;
// The original bitmap shows at 30% under the difference image, so the differences stand out
// against it.
constexpr double differenceBitmapOpacity = 0.3;

// An indeterminate progress indicator: a turning arc in the text colour.
class ProgressSpinner : public QWidget {
 public:
  // Every 50 ms tick turns the arc by 30 degrees, so a full turn takes 12 ticks, 600 ms; the timer
  // runs only while the spinner is shown.
  explicit ProgressSpinner(int size, QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(size, size);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 30) % 360;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is a ninth of the width but at least 1.5: a 16-point spinner gets about 1.78, a
    // 24-point one 2.67; the ring is inset by the pen on every side.
    const qreal pen = std::max(1.5, width() / 9.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::WindowText), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree; a 100-degree arc starts at minus angle_, so
    // a growing angle_ turns it clockwise.
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace

// The panes of one compare mode; only the pointers that mode uses are set. tracedContent starts at
// none, so the first refresh always gives the traced pane its content.
struct DetailView::Panes {
  CompareMode mode = CompareMode::sideBySide;
  std::vector<PreviewPane*> panes;
  // The panes but the original, which carry the accuracy badge.
  std::vector<PreviewPane*> measured;
  PreviewPane* original = nullptr;
  PreviewPane* traced = nullptr;
  PreviewPane* overlay = nullptr;
  PreviewPane* difference = nullptr;
  TracedContent tracedContent = TracedContent::none;
  QLabel* failureText = nullptr;
};

// svg_ comes first because refresh reads it; the code panel is built after the bottom bar because
// it needs the View Code button and the placed signal; the panes are built before the first
// refresh, which dereferences panes_.
DetailView::DetailView(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)) {
  svg_ = new DisplayedSVGText(model_, item_, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildCompareArea();
  buildSizeStripRow();
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(compareArea_, 1);
  column->addWidget(sizeStripRow_);
  column->addWidget(divider);
  bottomBar_ = new DetailBottomBar(model_, item_, this);
  bottomBar_->setObjectName(QStringLiteral("bottomBar"));
  column->addWidget(bottomBar_);
  buildCodePopover();

  setWindowTitle(titleText());

  const auto refreshAll = [this] { refresh(); };
  connect(svg_, &DisplayedSVGText::displayedTextChanged, this, refreshAll);
  connect(&model_, &AppModel::compareModeChanged, this, [this] {
    rebuildPanes();
    refresh();
  });
  // These changes need only a refresh of what is shown, never new panes.
  for (auto signal : {&AppModel::backgroundChanged, &AppModel::showOutlinesChanged,
                      &AppModel::showSizeStripChanged, &AppModel::overlayOpacityChanged,
                      &AppModel::statusMessageChanged, &AppModel::viewportChanged,
                      &AppModel::outputOptionsChanged}) {
    connect(&model_, signal, this, refreshAll);
  }
  connect(&model_, &AppModel::showingCodeChanged, this, [this] { syncCodePopover(); });
  for (auto signal : {&TraceItem::resultChanged, &TraceItem::accuracyChanged,
                      &TraceItem::differenceImageChanged, &TraceItem::layerEditsChanged,
                      &TraceItem::outputRevisionChanged, &TraceItem::isTracingChanged,
                      &TraceItem::failureReasonChanged, &TraceItem::customSettingsChanged}) {
    connect(item_.get(), signal, this, refreshAll);
  }

  rebuildPanes();
  refresh();
}

DetailView::~DetailView() {
  // The panel belongs to the window, not to the view, so that it can float
  // over the panes beside the view; it goes with the view, or it would
  // outlive it.
  delete codePopover_.data();
}

// The file name of the image, or the pasted-image text when the item has no URL.
QString DetailView::subtitleText(const TraceItem& item) {
  if (!item.url()) return text::pastedImageSubtitle();
  return item.url()->fileName();
}

QString DetailView::titleText() const {
  return text::detailWindowTitle(item_->name(), subtitleText(*item_));
}

// The format comes from the file's suffix in capitals, so "photo.png" reads PNG; with no URL or no
// suffix the generic bitmap name stands in.
QString DetailView::originalSubtitle(const TraceItem& item) {
  QString format;
  if (item.url()) format = QFileInfo(item.url()->fileName()).suffix().toUpper();
  if (format.isEmpty()) format = text::bitmapFormatName();
  return text::originalPaneSubtitle(format, item.bitmap().width(), item.bitmap().height());
}

// Callers get the panel only while it is open; otherwise null.
CodePanel* DetailView::codePopover() const {
  return codePopover_ && codePopover_->isVisible() ? codePopover_.data() : nullptr;
}

bool DetailView::actionsShowLabels() const { return bottomBar_->actionsShowLabels(); }

// --- building

void DetailView::buildCompareArea() {
  compareArea_ = new QWidget(this);
  compareArea_->setObjectName(QStringLiteral("compareArea"));
  panesLayout_ = new QHBoxLayout(compareArea_);
  panesLayout_->setContentsMargins(areaPadding, areaPadding, areaPadding, areaPadding);
  panesLayout_->setSpacing(paneSpacing);
  retraceSpinner_ = new ProgressSpinner(16, compareArea_);
  retraceSpinner_->setObjectName(QStringLiteral("retraceSpinner"));
  retraceSpinner_->hide();
  // The filter keeps the retrace spinner at the area's corner whenever the area is resized.
  compareArea_->installEventFilter(this);
}

void DetailView::buildSizeStripRow() {
  sizeStripRow_ = new QWidget(this);
  sizeStripRow_->setObjectName(QStringLiteral("sizeStripRow"));
  auto* layout = new QHBoxLayout(sizeStripRow_);
  layout->setContentsMargins(areaPadding, 0, areaPadding, stripBottomPadding);
  sizeStrip_ = new SizeStrip(sizeStripRow_);
  sizeStrip_->setObjectName(QStringLiteral("sizeStrip"));
  layout->addWidget(sizeStrip_);
  layout->addStretch(1);
  // The row never asks for the strip's width: a narrow window drops the strip.
  sizeStripRow_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  sizeStripRow_->setMinimumWidth(0);
  sizeStripRow_->installEventFilter(this);
}

void DetailView::buildCodePopover() {
  auto* progressBox = new QWidget;
  auto* progressLayout = new QHBoxLayout(progressBox);
  progressLayout->setContentsMargins(16, 16, 16, 16);
  auto* progress = new ProgressSpinner(20, progressBox);
  progress->setObjectName(QStringLiteral("codeProgress"));
  progressLayout->addWidget(progress, 0, Qt::AlignCenter);
  // The panel is parented to the window the view has now; syncCodePopover parents it anew if the
  // view moves to another window.
  codePopover_ = new CodePanel(window(), progressBox);
  codePopover_->setToggle(bottomBar_->viewCodeButton());
  // Dismissing writes the model; the resulting showingCodeChanged reaches syncCodePopover, which
  // finds the panel already closed and does nothing.
  connect(codePopover_, &CodePanel::dismissed, this, [this] { model_.setShowingCode(false); });
  // When the bar moves its controls, an open panel follows the View Code button.
  connect(bottomBar_, &DetailBottomBar::placed, this, [this] {
    if (codePopover_ && codePopover_->isVisible()) codePopover_->follow();
  });
}

// --- panes

void DetailView::rebuildPanes() {
  // The old panes are deleted by hand; the fresh Panes also drops failureText and sets
  // tracedContent back to none.
  if (panes_) {
    for (PreviewPane* pane : panes_->panes) delete pane;
  }
  panes_ = std::make_unique<Panes>();
  panes_->mode = model_.compareMode();

  // Each pane gets stretch 1 so they share the width equally, and show() is needed because a child
  // added to a widget already on screen stays hidden until shown.
  const auto makePane = [this](const char* name, const QString& title) {
    auto* pane = new PreviewPane(compareArea_);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setTitle(title);
    panesLayout_->addWidget(pane, 1);
    pane->show();
    panes_->panes.push_back(pane);
    return pane;
  };

  switch (panes_->mode) {
    case CompareMode::sideBySide:
      // In side-by-side mode the traced pane starts empty: refreshPanes picks its content. Only
      // the traced pane carries the accuracy badge, never the original.
      panes_->original = makePane("originalPane", text::originalPaneTitle());
      panes_->original->setSubtitle(originalSubtitle(*item_));
      panes_->original->setContent(makeZoomable([this](QPainter& painter, const QRectF& rect) {
        paintBitmap(painter, item_->image(), rect);
      }));
      panes_->traced = makePane("tracedPane", text::tracedPaneTitle());
      panes_->measured.push_back(panes_->traced);
      break;
    case CompareMode::overlay:
      panes_->overlay = makePane("overlayPane", text::overlayPaneTitle());
      panes_->overlay->setSubtitle(text::overlayPaneSubtitle());
      // The opacity is read at paint time, so a slider move only needs the repaint that refresh
      // asks for.
      panes_->overlay->setContent(makeZoomable([this](QPainter& painter, const QRectF& rect) {
        paintBitmap(painter, item_->image(), rect);
        paintEditedArtwork(painter, rect, model_.overlayOpacity());
      }));
      panes_->measured.push_back(panes_->overlay);
      break;
    case CompareMode::difference:
      panes_->difference = makePane("differencePane", text::differencePaneTitle());
      panes_->difference->setSubtitle(text::differencePaneSubtitle());
      panes_->difference->setContent(makeZoomable([this](QPainter& painter, const QRectF& rect) {
        // The faint bitmap goes down first, then the difference image at full opacity, skipped
        // while there is none.
        painter.setOpacity(differenceBitmapOpacity);
        paintBitmap(painter, item_->image(), rect);
        painter.setOpacity(1);
        if (!item_->differenceImage().isNull())
          paintBitmap(painter, item_->differenceImage(), rect);
      }));
      panes_->measured.push_back(panes_->difference);
      break;
  }
  // Panes added later stack above the spinner, so it is raised again.
  retraceSpinner_->raise();
}

ZoomablePane* DetailView::makeZoomable(std::function<void(QPainter&, const QRectF&)> content) {
  auto* pane =
      new ZoomablePane(model_, QSizeF(item_->bitmap().width(), item_->bitmap().height()), nullptr);
  pane->setContent(std::move(content));
  return pane;
}

void DetailView::paintEditedArtwork(QPainter& painter, const QRectF& rect, double opacity) {
  const std::shared_ptr<const ArtworkPaths> paths = editedArtworkPaths(*item_);
  // With no edited paths, or an opacity of zero or less, nothing is drawn.
  if (!paths || opacity <= 0) return;
  const LayerFill fill = layerFill();
  const QColor accent = palette().color(QPalette::Highlight);
  // At full opacity the artwork is drawn straight onto the pane, with no offscreen image.
  if (opacity >= 1) {
    paintArtwork(painter, *paths, fill, rect, model_.showOutlines(), accent);
    return;
  }
  // The artwork fades as one picture: layers over each other must not show
  // through one another.
  const QRect area = painter.clipBoundingRect().toAlignedRect().intersected(
      painter.device() ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                       : QRect());
  if (area.isEmpty()) return;
  const qreal ratio = painter.device()->devicePixelRatioF();
  // The image is sized in device pixels: an area of 200 by 100 at ratio 2 gets 400 by 200, and the
  // set ratio makes it draw back at 200 by 100.
  QImage layer(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(painter.renderHints());
    // The shift makes the artwork land in the image where it would land on the pane.
    layerPainter.translate(-area.topLeft());
    paintArtwork(layerPainter, *paths, fill, rect, model_.showOutlines(), accent);
  }
  painter.save();
  // The whole layer is blended once at the opacity, so where layers overlap they do not blend
  // twice.
  painter.setOpacity(opacity);
  painter.drawImage(area.topLeft(), layer);
  painter.restore();
}

std::function<QColor(const TracedLayer&)> DetailView::layerFill() const {
  // The colour scheme is captured when the fill is made; a palette change calls refresh, which
  // builds a new fill.
  return [this, scheme = colorSchemeOf(palette())](const TracedLayer& layer) {
    return model_.previewColor(layer, *item_, scheme);
  };
}

QWidget* DetailView::makeTracedPlaceholder(TracedContent content) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  // Progress gets a spinner; any other content gets the failure message.
  if (content == TracedContent::progress) {
    auto* spinner = new ProgressSpinner(24, box);
    spinner->setObjectName(QStringLiteral("tracedProgress"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
  } else {
    box->setObjectName(QStringLiteral("traceFailure"));
    auto* symbol = new QLabel(box);
    followPalette(*symbol, [symbol] {
      symbol->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(28));
    });
    symbol->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(text::traceFailedTitle(), box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(previewHeadlineFont(heading->font()));
    heading->setWordWrap(true);
    // failureText is kept in panes_ so refreshPanes can write the reason; plain text shows the
    // reason literally.
    panes_->failureText = new QLabel(box);
    panes_->failureText->setObjectName(QStringLiteral("traceFailureReason"));
    panes_->failureText->setTextFormat(Qt::PlainText);
    panes_->failureText->setWordWrap(true);
    panes_->failureText->setAlignment(Qt::AlignCenter);
    useSecondaryText(*panes_->failureText);
    column->addWidget(symbol);
    column->addWidget(heading);
    column->addWidget(panes_->failureText);
    column->setContentsMargins(24, 24, 24, 24);
  }
  column->addStretch(1);
  return box;
}

void DetailView::refresh() {
  refreshPanes();
  refreshSizeStrip();
  refreshBottomBar();
  refreshCodePopover();
  placeSpinner();
}

void DetailView::refreshPanes() {
  for (PreviewPane* pane : panes_->panes) pane->setBackground(model_.background());
  for (PreviewPane* pane : panes_->measured) pane->setAccuracy(item_->accuracy());
  const std::optional<QString> detail = svg_->svgDetail();
  if (panes_->overlay) panes_->overlay->setDetail(detail);

  if (PreviewPane* traced = panes_->traced) {
    traced->setSubtitle(svg_->tracedSubtitle());
    traced->setDetail(detail);
    // With a result the pane shows the trace; without one, a failure reason on an item not tracing
    // shows the failure, otherwise progress. A retry after a failure has isTracing true, so it
    // shows progress.
    TracedContent content = TracedContent::trace;
    if (!item_->result())
      content = item_->failureReason() && !item_->isTracing() ? TracedContent::failure
                                                              : TracedContent::progress;
    // Content is replaced only when its kind changes; failureText is cleared first because the
    // placeholder that owned it is replaced.
    if (content != panes_->tracedContent) {
      panes_->failureText = nullptr;
      panes_->tracedContent = content;
      if (content == TracedContent::trace) {
        traced->setContent(makeZoomable([this](QPainter& painter, const QRectF& rect) {
          paintEditedArtwork(painter, rect, 1);
        }));
      } else {
        traced->setContent(makeTracedPlaceholder(content));
      }
    }
    // The reason is written on every refresh, so a new reason shows without a new placeholder.
    if (panes_->failureText)
      panes_->failureText->setText(item_->failureReason().value_or(QString()));
  }
  // Zoomable panes read the model while painting, so each is asked to repaint.
  for (ZoomablePane* pane : compareArea_->findChildren<ZoomablePane*>()) pane->update();
}

void DetailView::refreshSizeStrip() {
  const std::shared_ptr<const ArtworkPaths> framed = framedArtworkPaths(model_, *item_);
  // The row hides when the strip is switched off or there is no framed artwork.
  sizeStripRow_->setVisible(model_.showSizeStrip() && framed);
  sizeStrip_->setArtwork(framed);
  sizeStrip_->setBackground(model_.background());
  sizeStrip_->setFill(layerFill());
  fitSizeStrip();
}

void DetailView::fitSizeStrip() {
  // The strip shows whole or not at all; its row keeps its padding.
  const int room = sizeStripRow_->width() - 2 * areaPadding;
  // A strip of 300 points in a row 320 wide has 280 inside the padding and hides.
  sizeStrip_->setVisible(sizeStrip_->sizeHint().width() <= room);
}

// View Code is enabled only while there is an SVG to show.
void DetailView::refreshBottomBar() { bottomBar_->refresh(svg_->currentSVG() != nullptr); }

void DetailView::refreshCodePopover() {
  if (codePopover_) codePopover_->setSVG(svg_->currentSVG());
}

void DetailView::placeSpinner() {
  // The corner spinner shows only while a retrace runs over an existing result; a first trace
  // shows its progress inside the traced pane.
  const bool shown = item_->isTracing() && item_->result().has_value();
  retraceSpinner_->setVisible(shown);
  if (!shown) return;
  retraceSpinner_->move(
      compareArea_->width() - areaPadding - spinnerTrailingInset - retraceSpinner_->width(),
      areaPadding + spinnerTopInset);
  retraceSpinner_->raise();
}

// --- code popover

void DetailView::syncCodePopover() {
  if (!codePopover_) return;
  // The view may have moved into another window since the panel was made.
  if (codePopover_->parentWidget() != window()) codePopover_->setParent(window());
  // The panel is open only when the model asks for code and the view is visible.
  const bool open = model_.showingCode() && isVisible();
  if (open == codePopover_->isVisible()) return;
  if (!open) {
    codePopover_->close();
    return;
  }
  QToolButton* button = bottomBar_->viewCodeButton();
  // The panel anchors to the View Code button, or to the bar when the button is hidden.
  codePopover_->open(button->isVisible() ? static_cast<QWidget*>(button) : bottomBar_);
  // The text goes in once the panel is open.
  refreshCodePopover();
}

// --- events

void DetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The title is set only when the view sits inside another window.
  if (window() != this) window()->setWindowTitle(titleText());
  placeSpinner();
  // Opened from the menu before the view was on screen.
  QTimer::singleShot(0, this, [this] { syncCodePopover(); });
}

void DetailView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (codePopover_) codePopover_->close();
  // The window names the image only while it is shown.
  if (window() != this && window()->windowTitle() == titleText())
    window()->setWindowTitle(text::appName());
}

void DetailView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Layer colours and the checkerboard follow the appearance.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::StyleChange)
    refresh();
}

void DetailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSpinner();
}

bool DetailView::eventFilter(QObject* watched, QEvent* event) {
  // The spinner follows the compare area's size; the strip is fitted again whenever its row is
  // resized.
  if (watched == compareArea_ && event->type() == QEvent::Resize) {
    placeSpinner();
  } else if (watched == sizeStripRow_ && event->type() == QEvent::Resize) {
    fitSizeStrip();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace sketchloom
