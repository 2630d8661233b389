#include "views/DetailView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "export/ExportRendering.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/CodeView.h"
#include "views/DisplayedSVGText.h"
#include "views/Icons.h"
#include "views/StatusLine.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

constexpr int areaPadding = 20;
constexpr int paneSpacing = 16;
constexpr int spinnerTopInset = 34;
constexpr int spinnerTrailingInset = 12;
constexpr int barSpacing = 12;
constexpr int barVerticalPadding = 12;
constexpr int stripBottomPadding = 16;
constexpr int sliderMaximumWidth = 180;
constexpr int sliderSteps = 1000;
constexpr double differenceBitmapOpacity = 0.3;

// An indeterminate progress indicator: a turning arc in the text colour.
class ProgressSpinner : public QWidget {
 public:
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
    const qreal pen = std::max(1.5, width() / 9.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::WindowText), pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

// ---------------------------------------------------------------------------
// Stand-ins for the shared preview and output components until they are in:
// they keep the layout and its rules visible, nothing more.

// Draws through a callback into the image's fitted rectangle.
class CanvasStandIn : public QWidget {
 public:
  using Draw = std::function<void(QPainter&, const QRectF&)>;
  CanvasStandIn(QSizeF imageSize, Draw draw, QWidget* parent = nullptr)
      : QWidget(parent), imageSize_(imageSize), draw_(std::move(draw)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (imageSize_.width() <= 0 || imageSize_.height() <= 0) return;
    const double scale = std::min(std::max(height() - 48.0, 1.0) / imageSize_.height(),
                                  std::max(width() - 48.0, 1.0) / imageSize_.width());
    const QSizeF size = imageSize_ * scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    draw_(painter,
          QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
  }

 private:
  QSizeF imageSize_;
  Draw draw_;
};

QToolButton* actionStandIn(const QString& text, const QString& symbol, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setIcon(symbolIcon(symbol));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(false);
  return button;
}

// ---------------------------------------------------------------------------

QString viewCodeKeys() {
  return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U).toString(QKeySequence::NativeText);
}

}  // namespace

// One preview pane: its frame, the labels that change, and its content.
struct PaneWidgets {
  QFrame* frame = nullptr;
  QLabel* subtitle = nullptr;
  QLabel* badge = nullptr;
  QStackedLayout* content = nullptr;
  QWidget* canvas = nullptr;
  QWidget* progress = nullptr;
  QWidget* failure = nullptr;
  QLabel* failureText = nullptr;
};

struct DetailView::Panes {
  CompareMode mode = CompareMode::sideBySide;
  std::vector<PaneWidgets> panes;
  // The pane that shows the trace alone (side by side only).
  PaneWidgets* traced = nullptr;
};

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
  buildBottomBar();
  column->addWidget(bottomBar_);
  buildCodePopover();

  setWindowTitle(titleText());

  const auto refreshAll = [this] { refresh(); };
  connect(svg_, &DisplayedSVGText::displayedTextChanged, this, refreshAll);
  connect(&model_, &AppModel::compareModeChanged, this, [this] {
    rebuildPanes();
    refresh();
  });
  for (auto signal : {&AppModel::backgroundChanged, &AppModel::showOutlinesChanged,
                      &AppModel::showSizeStripChanged, &AppModel::overlayOpacityChanged,
                      &AppModel::statusMessageChanged, &AppModel::viewportChanged,
                      &AppModel::outputOptionsChanged, &AppModel::exportFormatChanged}) {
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
  // Closing the popover with the view is not the user dismissing it.
  if (codePopover_) codePopover_->removeEventFilter(this);
}

QString DetailView::subtitleText(const TraceItem& item) {
  if (!item.url()) return text::pastedImageSubtitle();
  return item.url()->fileName();
}

QString DetailView::titleText() const {
  return text::detailWindowTitle(item_->name(), subtitleText(*item_));
}

QString DetailView::originalSubtitle(const TraceItem& item) {
  QString format;
  if (item.url()) format = QFileInfo(item.url()->fileName()).suffix().toUpper();
  if (format.isEmpty()) format = text::bitmapFormatName();
  return text::originalPaneSubtitle(format, item.bitmap().width(), item.bitmap().height());
}

QWidget* DetailView::codePopover() const {
  return codePopover_ && codePopover_->isVisible() ? codePopover_ : nullptr;
}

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
  compareArea_->installEventFilter(this);
}

void DetailView::buildSizeStripRow() {
  sizeStripRow_ = new QWidget(this);
  sizeStripRow_->setObjectName(QStringLiteral("sizeStripRow"));
  auto* layout = new QHBoxLayout(sizeStripRow_);
  layout->setContentsMargins(areaPadding, 0, areaPadding, stripBottomPadding);
  sizeStrip_ = new QWidget(sizeStripRow_);
  sizeStrip_->setObjectName(QStringLiteral("sizeStrip"));
  sizeStrip_->setFixedHeight(90);
  layout->addWidget(sizeStrip_);
  sizeStripRow_->installEventFilter(this);
}

void DetailView::buildBottomBar() {
  bottomBar_ = new QWidget(this);
  bottomBar_->setObjectName(QStringLiteral("bottomBar"));
  auto* bar = new QHBoxLayout(bottomBar_);
  bar->setContentsMargins(areaPadding, barVerticalPadding, areaPadding, barVerticalPadding);
  bar->setSpacing(barSpacing);

  zoomControls_ = new QWidget(bottomBar_);
  zoomControls_->setObjectName(QStringLiteral("zoomControls"));
  zoomControls_->setFixedSize(100, 24);
  bar->addWidget(zoomControls_);

  statusLine_ = new StatusLine(bottomBar_);
  statusLine_->setObjectName(QStringLiteral("statusLine"));
  bar->addWidget(statusLine_, 0);

  opacityGroup_ = new QWidget(bottomBar_);
  opacityGroup_->setObjectName(QStringLiteral("overlayOpacity"));
  opacityGroup_->setMaximumWidth(sliderMaximumWidth);
  auto* group = new QHBoxLayout(opacityGroup_);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(4);
  auto* minimum = new QLabel(opacityGroup_);
  minimum->setPixmap(symbolIcon(QStringLiteral("photo")).pixmap(14));
  minimum->setToolTip(text::overlayOpacityMinimumHelp());
  opacitySlider_ = new QSlider(Qt::Horizontal, opacityGroup_);
  opacitySlider_->setObjectName(QStringLiteral("overlayOpacitySlider"));
  opacitySlider_->setRange(0, sliderSteps);
  opacitySlider_->setAccessibleName(text::overlayOpacityLabel());
  // A wheel over an unfocused slider must not change the opacity by accident.
  opacitySlider_->setFocusPolicy(Qt::StrongFocus);
  auto* maximum = new QLabel(opacityGroup_);
  maximum->setPixmap(
      symbolIcon(QStringLiteral("point.topleft.down.to.point.bottomright.curvepath")).pixmap(14));
  maximum->setToolTip(text::overlayOpacityMaximumHelp());
  group->addWidget(minimum);
  group->addWidget(opacitySlider_, 1);
  group->addWidget(maximum);
  bar->addWidget(opacityGroup_, 0);
  // Every user move writes the model; the slider's position follows the model
  // only under a signal blocker.
  connect(opacitySlider_, &QSlider::actionTriggered, this, [this](int) {
    model_.setOverlayOpacity(double(opacitySlider_->sliderPosition()) / sliderSteps);
  });

  bar->addStretch(1);

  actions_ = new QWidget(bottomBar_);
  actions_->setObjectName(QStringLiteral("actions"));
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(barSpacing);
  dragChip_ = actionStandIn(QStringLiteral("Drag"), QStringLiteral("arrow.up.doc"), actions_);
  viewCodeButton_ = new QToolButton(actions_);
  viewCodeButton_->setObjectName(QStringLiteral("viewCodeButton"));
  viewCodeButton_->setText(text::viewCodeTitle());
  viewCodeButton_->setIcon(symbolIcon(QStringLiteral("chevron.left.forwardslash.chevron.right")));
  viewCodeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  viewCodeButton_->setToolTip(text::viewCodeHelp(viewCodeKeys()));
  viewCodeButton_->setAccessibleName(text::viewCodeTitle());
  connect(viewCodeButton_, &QToolButton::clicked, this,
          [this] { model_.setShowingCode(!model_.showingCode()); });
  copyMenu_ = actionStandIn(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), actions_);
  exportMenu_ =
      actionStandIn(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), actions_);
  row->addWidget(dragChip_);
  row->addWidget(viewCodeButton_);
  row->addWidget(copyMenu_);
  row->addWidget(exportMenu_);
  bar->addWidget(actions_, 0);

  tracingLabel_ = new QLabel(text::tracingInProgress(), bottomBar_);
  tracingLabel_->setObjectName(QStringLiteral("tracingLabel"));
  tracingLabel_->setForegroundRole(QPalette::PlaceholderText);
  bar->addWidget(tracingLabel_, 0);
  bottomBar_->installEventFilter(this);
}

void DetailView::buildCodePopover() {
  codePopover_ = new QFrame(this, Qt::Popup);
  codePopover_->setObjectName(QStringLiteral("codePopover"));
  codePopover_->setFrameShape(QFrame::StyledPanel);
  // A click on View Code while the popover is open only closes it.
  codePopover_->setAttribute(Qt::WA_NoMouseReplay);
  codeStack_ = new QStackedLayout(codePopover_);
  codeStack_->setContentsMargins(1, 1, 1, 1);
  codeView_ = new CodeView(codePopover_);
  codeView_->setObjectName(QStringLiteral("codeView"));
  auto* progressBox = new QWidget(codePopover_);
  auto* progressLayout = new QHBoxLayout(progressBox);
  progressLayout->setContentsMargins(16, 16, 16, 16);
  codeProgress_ = new ProgressSpinner(20, progressBox);
  codeProgress_->setObjectName(QStringLiteral("codeProgress"));
  progressLayout->addWidget(codeProgress_);
  codeStack_->addWidget(codeView_);
  codeStack_->addWidget(progressBox);
  codePopover_->installEventFilter(this);
}

// --- panes

void DetailView::rebuildPanes() {
  if (panes_) {
    for (PaneWidgets& pane : panes_->panes) delete pane.frame;
  }
  panes_ = std::make_unique<Panes>();
  panes_->mode = model_.compareMode();
  const QSizeF imageSize(item_->bitmap().width(), item_->bitmap().height());

  const auto makePane = [&](const QString& name, const QString& title, CanvasStandIn::Draw draw) {
    PaneWidgets pane;
    pane.frame = new QFrame(compareArea_);
    pane.frame->setObjectName(name);
    pane.frame->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(pane.frame);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* titleLabel = new QLabel(title, pane.frame);
    titleLabel->setObjectName(QStringLiteral("paneTitle"));
    pane.subtitle = new QLabel(pane.frame);
    pane.subtitle->setObjectName(QStringLiteral("paneSubtitle"));
    pane.subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pane.badge = new QLabel(pane.frame);
    pane.badge->setObjectName(QStringLiteral("paneBadge"));
    header->addWidget(titleLabel);
    header->addWidget(pane.subtitle, 1);
    header->addWidget(pane.badge);
    column->addLayout(header);
    pane.content = new QStackedLayout;
    pane.canvas = new CanvasStandIn(imageSize, std::move(draw), pane.frame);
    pane.content->addWidget(pane.canvas);
    column->addLayout(pane.content, 1);
    panesLayout_->addWidget(pane.frame, 1);
    pane.frame->show();
    return pane;
  };

  const auto drawBitmap = [this](double opacity) {
    return [this, opacity](QPainter& painter, const QRectF& rect) {
      painter.setOpacity(opacity);
      painter.drawImage(rect, item_->image());
      painter.setOpacity(1);
    };
  };

  switch (panes_->mode) {
    case CompareMode::sideBySide: {
      panes_->panes.push_back(
          makePane(QStringLiteral("originalPane"), text::originalPaneTitle(), drawBitmap(1)));
      PaneWidgets traced = makePane(QStringLiteral("tracedPane"), text::tracedPaneTitle(),
                                    [](QPainter&, const QRectF&) {});
      // Before the first result, a progress indicator or the reason the trace
      // failed stands in place of the preview.
      auto* progressBox = new QWidget(traced.frame);
      auto* progressLayout = new QVBoxLayout(progressBox);
      traced.progress = new ProgressSpinner(24, progressBox);
      traced.progress->setObjectName(QStringLiteral("tracedProgress"));
      progressLayout->addWidget(traced.progress, 0, Qt::AlignCenter);
      traced.content->addWidget(progressBox);
      traced.failure = new QWidget(traced.frame);
      traced.failure->setObjectName(QStringLiteral("traceFailure"));
      auto* failureLayout = new QVBoxLayout(traced.failure);
      failureLayout->addStretch(1);
      auto* symbol = new QLabel(traced.failure);
      symbol->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(28));
      symbol->setAlignment(Qt::AlignCenter);
      auto* heading = new QLabel(text::traceFailedTitle(), traced.failure);
      heading->setAlignment(Qt::AlignCenter);
      QFont headingFont = heading->font();
      headingFont.setBold(true);
      heading->setFont(headingFont);
      traced.failureText = new QLabel(traced.failure);
      traced.failureText->setObjectName(QStringLiteral("traceFailureReason"));
      traced.failureText->setTextFormat(Qt::PlainText);
      traced.failureText->setWordWrap(true);
      traced.failureText->setAlignment(Qt::AlignCenter);
      traced.failureText->setForegroundRole(QPalette::PlaceholderText);
      failureLayout->addWidget(symbol);
      failureLayout->addWidget(heading);
      failureLayout->addWidget(traced.failureText);
      failureLayout->addStretch(1);
      traced.content->addWidget(traced.failure);
      panes_->panes.push_back(traced);
      panes_->traced = &panes_->panes.back();
      break;
    }
    case CompareMode::overlay:
      panes_->panes.push_back(
          makePane(QStringLiteral("overlayPane"), text::overlayPaneTitle(), drawBitmap(1)));
      break;
    case CompareMode::difference:
      panes_->panes.push_back(makePane(QStringLiteral("differencePane"),
                                       text::differencePaneTitle(),
                                       [this, faded = drawBitmap(differenceBitmapOpacity)](
                                           QPainter& painter, const QRectF& rect) {
                                         faded(painter, rect);
                                         if (!item_->differenceImage().isNull())
                                           painter.drawImage(rect, item_->differenceImage());
                                       }));
      break;
  }
  retraceSpinner_->raise();
}

const Artwork* DetailView::editedArtwork() {
  if (!item_->result()) return nullptr;
  if (editedRevision_ != item_->outputRevision() || !edited_) {
    const TraceResult edited = applying(*item_->result(), item_->layerEdits());
    edited_ = Artwork{double(edited.width), double(edited.height), edited.layers};
    editedRevision_ = item_->outputRevision();
  }
  return &*edited_;
}

const std::optional<Artwork>& DetailView::framedArtwork() {
  if (!item_->result()) {
    framed_.reset();
    framedKey_.reset();
    return framed_;
  }
  const FrameOptions frame = model_.effectiveSettings(*item_).output.frame;
  const std::pair<std::int64_t, FrameOptions> key{item_->outputRevision(), frame};
  if (framedKey_ != key) {
    framed_ = sketchloom::framedArtwork(*item_->result(), item_->layerEdits(), frame);
    framedKey_ = key;
  }
  return framed_;
}

void DetailView::refresh() {
  refreshPanes();
  refreshSizeStrip();
  refreshBottomBar();
  refreshCodePopover();
  placeSpinner();
}

void DetailView::refreshPanes() {
  const bool hasResult = item_->result().has_value();
  const QString accuracy =
      item_->accuracy() ? QString::fromStdString(item_->accuracy()->matchText()) : QString();
  for (PaneWidgets& pane : panes_->panes) {
    const bool isOriginal = panes_->mode == CompareMode::sideBySide && &pane != panes_->traced;
    if (isOriginal) {
      pane.subtitle->setText(originalSubtitle(*item_));
      pane.badge->hide();
    } else {
      switch (panes_->mode) {
        case CompareMode::sideBySide:
          pane.subtitle->setText(svg_->tracedSubtitle());
          pane.subtitle->setToolTip(svg_->svgDetail().value_or(QString()));
          break;
        case CompareMode::overlay:
          pane.subtitle->setText(text::overlayPaneSubtitle());
          pane.subtitle->setToolTip(svg_->svgDetail().value_or(QString()));
          break;
        case CompareMode::difference:
          pane.subtitle->setText(text::differencePaneSubtitle());
          pane.subtitle->setToolTip(QString());
          break;
      }
      pane.badge->setText(accuracy);
      pane.badge->setVisible(item_->accuracy().has_value());
    }
    if (&pane == panes_->traced) {
      QWidget* shown = pane.canvas;
      if (!hasResult) {
        const bool failed = item_->failureReason() && !item_->isTracing();
        if (failed) pane.failureText->setText(*item_->failureReason());
        shown = failed ? pane.failure : pane.progress->parentWidget();
      }
      pane.content->setCurrentWidget(shown);
    }
    pane.canvas->update();
  }
}

void DetailView::refreshSizeStrip() {
  const bool shown = model_.showSizeStrip() && framedArtwork().has_value();
  sizeStripRow_->setVisible(shown);
}

void DetailView::refreshBottomBar() {
  const std::optional<QString>& status = model_.statusMessage();
  statusLine_->setVisible(status.has_value());
  if (status) statusLine_->setMessage(*status);

  const bool overlay = model_.compareMode() == CompareMode::overlay;
  opacityGroup_->setVisible(overlay);
  {
    const QSignalBlocker blocker(opacitySlider_);
    opacitySlider_->setValue(int(std::lround(model_.overlayOpacity() * sliderSteps)));
  }
  // Truncated toward zero: 0.255 reads 25%.
  const int percent = int(std::clamp(model_.overlayOpacity(), 0.0, 1.0) * 100);
  opacityGroup_->setToolTip(text::overlayOpacityHelp(percent));
  opacitySlider_->setToolTip(text::overlayOpacityHelp(percent));

  const bool hasResult = item_->result().has_value();
  actions_->setVisible(hasResult);
  // A trace that failed is not under way.
  tracingLabel_->setVisible(!hasResult && !(item_->failureReason() && !item_->isTracing()));
  viewCodeButton_->setEnabled(svg_->currentSVG() != nullptr);
  // Place the bar's children now, so the status message is cut to the room
  // it really has before anything is painted.
  bottomBar_->layout()->activate();
  fitActions();
}

void DetailView::refreshCodePopover() {
  if (const QString* svg = svg_->currentSVG()) {
    if (codePopover_->isVisible()) codeView_->setSVG(*svg);
    codeStack_->setCurrentIndex(0);
  } else {
    codeStack_->setCurrentIndex(1);
  }
}

void DetailView::placeSpinner() {
  const bool shown = item_->isTracing() && item_->result().has_value();
  retraceSpinner_->setVisible(shown);
  if (!shown) return;
  retraceSpinner_->move(
      compareArea_->width() - areaPadding - spinnerTrailingInset - retraceSpinner_->width(),
      areaPadding + spinnerTopInset);
  retraceSpinner_->raise();
}

void DetailView::fitActions() {
  if (!actions_->isVisibleTo(this)) return;
  // The actions take the bar's width before the zoom controls, the status
  // message and the slider: labels go only when even their least does not
  // leave room for them.
  const auto styleAll = [this](Qt::ToolButtonStyle style) {
    for (QToolButton* button : actions_->findChildren<QToolButton*>())
      button->setToolButtonStyle(style);
    actions_->layout()->invalidate();
  };
  styleAll(Qt::ToolButtonIconOnly);
  // The window may become as narrow as the icons alone.
  actions_->setMinimumWidth(actions_->sizeHint().width());
  styleAll(Qt::ToolButtonTextBesideIcon);
  const int fullWidth = actions_->sizeHint().width();
  int others = std::max(zoomControls_->sizeHint().width(), zoomControls_->minimumWidth());
  int count = 1;
  if (statusLine_->isVisibleTo(this)) {
    others += statusLine_->minimumSizeHint().width();
    ++count;
  }
  if (opacityGroup_->isVisibleTo(this)) {
    others += opacityGroup_->minimumSizeHint().width();
    ++count;
  }
  const int available = width() - 2 * areaPadding - count * barSpacing - others;
  actionsShowLabels_ = fullWidth <= available;
  if (!actionsShowLabels_) styleAll(Qt::ToolButtonIconOnly);
}

// --- code popover

void DetailView::syncCodePopover() {
  const bool open = model_.showingCode() && isVisible();
  if (open == codePopover_->isVisible()) return;
  if (!open) {
    codePopover_->hide();
    return;
  }
  refreshCodePopover();
  if (const QString* svg = svg_->currentSVG()) codeView_->setSVG(*svg);
  codePopover_->adjustSize();
  // Above the button, its trailing edge on the button's, kept on the screen.
  QWidget* anchor =
      viewCodeButton_->isVisible() ? static_cast<QWidget*>(viewCodeButton_) : bottomBar_;
  const QPoint anchorTopRight = anchor->mapToGlobal(QPoint(anchor->width(), 0));
  QPoint position(anchorTopRight.x() - codePopover_->width(),
                  anchorTopRight.y() - codePopover_->height() - 4);
  if (const QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    position.setX(std::clamp(position.x(), area.left(),
                             std::max(area.left(), area.right() - codePopover_->width())));
    if (position.y() < area.top())
      position.setY(anchor->mapToGlobal(QPoint(0, anchor->height())).y() + 4);
  }
  codePopover_->move(position);
  codePopover_->show();
}

// --- events

void DetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() != this) window()->setWindowTitle(titleText());
  fitActions();
  placeSpinner();
  // Opened from the menu before the view was on screen.
  QTimer::singleShot(0, this, [this] { syncCodePopover(); });
}

void DetailView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The window names the image only while it is shown.
  if (window() != this && window()->windowTitle() == titleText())
    window()->setWindowTitle(text::appName());
}

void DetailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitActions();
  placeSpinner();
}

bool DetailView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == codePopover_ && event->type() == QEvent::Hide) {
    // Dismissed by a click elsewhere or Escape.
    model_.setShowingCode(false);
  } else if (watched == compareArea_ && event->type() == QEvent::Resize) {
    placeSpinner();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace sketchloom
