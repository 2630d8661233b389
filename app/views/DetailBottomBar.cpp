#include "views/DetailBottomBar.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DesktopAppearance.h"
#include "views/Icons.h"
#include "views/OutputMenus.h"
#include "views/PreviewStyle.h"
#include "views/StatusLine.h"
#include "views/UiText.h"
#include "views/ZoomControls.h"

namespace sketchloom {

namespace {

constexpr int verticalPadding = 12;
constexpr int sliderSteps = 1000;
constexpr int sliderSymbolSize = 14;
constexpr int sliderSymbolSpacing = 4;

QString viewCodeKeys() {
  return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U).toString(QKeySequence::NativeText);
}

// The width the controls take side by side, each after a gap but the first.
int usedWidth(const BottomBarRoom& room, bool status, int statusWidth, int slider, int trailing) {
  int width = room.zoom;
  if (status) width += DetailBottomBar::spacing + statusWidth;
  if (room.slider) width += DetailBottomBar::spacing + slider;
  if (room.trailing) width += DetailBottomBar::spacing + trailing;
  return width;
}

}  // namespace

// --- Fitting

BottomBarFit DetailBottomBar::fit(const BottomBarRoom& room, int width) {
  const int inside = width - 2 * padding;
  BottomBarFit fit;
  // The actions keep their labels as long as the others, at their least but
  // for the slider's last resort, leave room for them.
  fit.labels = !room.trailing || usedWidth(room, room.status, room.statusMinimum, sliderComfortable,
                                           room.trailingLabels) <= inside;
  const int trailing = fit.labels ? room.trailingLabels : room.trailingIcons;
  // The status line, down to its check mark and an ellipsis, stays as long as
  // the slider can still shrink to leave it room: the check mark alone still
  // tells that the work was done.
  fit.statusShown =
      room.status && usedWidth(room, true, room.statusMinimum, sliderLeast, trailing) <= inside;
  if (fit.statusShown) fit.status = room.statusMinimum;
  int spare =
      inside - usedWidth(room, fit.statusShown, room.statusMinimum, sliderComfortable, trailing);
  if (room.slider) {
    fit.slider = sliderComfortable;
    if (spare < 0) {
      fit.slider = std::max(sliderLeast, sliderComfortable + spare);
      return fit;
    }
  }
  // What is left goes to the message first, then to the slider's symbols,
  // then to the slider, and the rest stays free.
  if (fit.statusShown) {
    const int grow = std::clamp(room.statusIdeal - room.statusMinimum, 0, std::max(spare, 0));
    fit.status += grow;
    spare -= grow;
  }
  if (room.slider) {
    fit.sliderSymbols = spare >= room.sliderSymbols;
    if (fit.sliderSymbols) spare -= room.sliderSymbols;
    const int most = sliderMaximum - (fit.sliderSymbols ? room.sliderSymbols : 0);
    fit.slider += std::clamp(most - fit.slider, 0, std::max(spare, 0));
  }
  return fit;
}

int DetailBottomBar::minimumWidth(const BottomBarRoom& room) {
  return 2 * padding + usedWidth(room, false, 0, sliderLeast, room.trailingIcons);
}

int DetailBottomBar::idealWidth(const BottomBarRoom& room) {
  return 2 * padding +
         usedWidth(room, room.status, room.statusIdeal, sliderMaximum, room.trailingLabels);
}

// --- The bar

DetailBottomBar::DetailBottomBar(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  zoom_ = new ZoomControls(model_, this);
  zoom_->setObjectName(QStringLiteral("zoomControls"));
  status_ = new StatusLine(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->hide();
  buildSlider();
  buildActions();
  tracing_ = new QLabel(text::tracingInProgress(), this);
  tracing_->setObjectName(QStringLiteral("tracingLabel"));
  useSecondaryText(*tracing_);
  tracing_->hide();
  room_ = measureRoom();
  // The labels name the default format: measure them again.
  connect(&model_, &AppModel::exportFormatChanged, this, [this] {
    actionWidths_.reset();
    updateRoom();
    place();
  });
}

void DetailBottomBar::buildSlider() {
  opacity_ = new QWidget(this);
  opacity_->setObjectName(QStringLiteral("overlayOpacity"));
  opacity_->hide();
  auto* group = new QHBoxLayout(opacity_);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(sliderSymbolSpacing);
  sliderMinimumSymbol_ = new QLabel(opacity_);
  followPalette(*sliderMinimumSymbol_, [symbol = sliderMinimumSymbol_] {
    symbol->setPixmap(symbolIcon(QStringLiteral("photo")).pixmap(sliderSymbolSize));
  });
  sliderMinimumSymbol_->setToolTip(text::overlayOpacityMinimumHelp());
  slider_ = new QSlider(Qt::Horizontal, opacity_);
  slider_->setObjectName(QStringLiteral("overlayOpacitySlider"));
  slider_->setRange(0, sliderSteps);
  // The bar gives the slider its width; never less than it can be dragged in.
  slider_->setMinimumWidth(sliderLeast);
  slider_->setAccessibleName(text::overlayOpacityLabel());
  // A wheel over an unfocused slider must not change the opacity by accident.
  slider_->setFocusPolicy(Qt::StrongFocus);
  sliderMaximumSymbol_ = new QLabel(opacity_);
  followPalette(*sliderMaximumSymbol_, [symbol = sliderMaximumSymbol_] {
    symbol->setPixmap(
        symbolIcon(QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"))
            .pixmap(sliderSymbolSize));
  });
  sliderMaximumSymbol_->setToolTip(text::overlayOpacityMaximumHelp());
  group->addWidget(sliderMinimumSymbol_);
  group->addWidget(slider_, 1);
  group->addWidget(sliderMaximumSymbol_);
  // Every user move writes the model; the slider's position follows the model
  // only under a signal blocker.
  connect(slider_, &QSlider::actionTriggered, this, [this](int) {
    model_.setOverlayOpacity(double(slider_->sliderPosition()) / sliderSteps);
  });
}

void DetailBottomBar::buildActions() {
  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("actions"));
  actions_->hide();
  actionsRow_ = new QHBoxLayout(actions_);
  actionsRow_->setContentsMargins(0, 0, 0, 0);
  actionsRow_->setSpacing(spacing);
  dragChip_ = new DragOutChip(model_, item_, actions_);
  viewCode_ = new QToolButton(actions_);
  viewCode_->setObjectName(QStringLiteral("viewCodeButton"));
  viewCode_->setText(text::viewCodeTitle());
  viewCode_->setIcon(symbolIcon(QStringLiteral("chevron.left.forwardslash.chevron.right")));
  viewCode_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  viewCode_->setToolTip(text::viewCodeHelp(viewCodeKeys()));
  viewCode_->setAccessibleName(text::viewCodeTitle());
  connect(viewCode_, &QToolButton::clicked, this,
          [this] { model_.setShowingCode(!model_.showingCode()); });
  copyMenu_ = new CopyMenu(model_, item_, actions_);
  exportMenu_ = new ExportMenu(model_, {item_}, actions_);
  actionsRow_->addWidget(dragChip_);
  actionsRow_->addWidget(viewCode_);
  actionsRow_->addWidget(copyMenu_);
  actionsRow_->addWidget(exportMenu_);
}

void DetailBottomBar::refresh(bool codeAvailable) {
  const std::optional<QString>& status = model_.statusMessage();
  wantsStatus_ = status.has_value();
  if (status) status_->setMessage(*status);

  wantsSlider_ = model_.compareMode() == CompareMode::overlay;
  {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(int(std::lround(model_.overlayOpacity() * sliderSteps)));
  }
  // Truncated toward zero: 0.255 reads 25%.
  const int percent = int(std::clamp(model_.overlayOpacity(), 0.0, 1.0) * 100);
  opacity_->setToolTip(text::overlayOpacityHelp(percent));
  slider_->setToolTip(text::overlayOpacityHelp(percent));

  const bool hasResult = item_->result().has_value();
  wantsActions_ = hasResult;
  // A trace that failed is not under way.
  wantsTracing_ = !hasResult && !(item_->failureReason() && !item_->isTracing());
  viewCode_->setEnabled(codeAvailable);

  updateRoom();
  place();
}

void DetailBottomBar::updateRoom() {
  // Most refreshes (a pan, a zoom step) change nothing the bar needs: the
  // window is laid out again only when something did.
  const BottomBarRoom now = measureRoom();
  if (room_ == now) return;
  room_ = now;
  updateGeometry();
}

void DetailBottomBar::showActionLabels(bool labels) const {
  viewCode_->setToolButtonStyle(labels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  dragChip_->setIconOnly(!labels);
  copyMenu_->setIconOnly(!labels);
  exportMenu_->setIconOnly(!labels);
  actionsRow_->setSpacing(labels ? spacing : iconSpacing);
  actionsRow_->invalidate();
}

std::pair<int, int> DetailBottomBar::actionWidths() const {
  if (!actionWidths_) {
    showActionLabels(true);
    const int labels = actions_->sizeHint().width();
    showActionLabels(false);
    const int icons = actions_->sizeHint().width();
    showActionLabels(fit_.labels);
    actionWidths_ = {labels, icons};
  }
  return *actionWidths_;
}

BottomBarRoom DetailBottomBar::measureRoom() const {
  BottomBarRoom room;
  room.zoom = std::max(zoom_->sizeHint().width(), zoom_->minimumSizeHint().width());
  room.status = wantsStatus_;
  room.statusMinimum = status_->minimumSizeHint().width();
  room.statusIdeal = status_->sizeHint().width();
  room.slider = wantsSlider_;
  room.sliderSymbols = sliderMinimumSymbol_->sizeHint().width() +
                       sliderMaximumSymbol_->sizeHint().width() + 2 * sliderSymbolSpacing;
  if (wantsActions_) {
    room.trailing = true;
    std::tie(room.trailingLabels, room.trailingIcons) = actionWidths();
  } else if (wantsTracing_) {
    room.trailing = true;
    room.trailingLabels = room.trailingIcons = tracing_->sizeHint().width();
  }
  return room;
}

void DetailBottomBar::place() {
  if (placing_) return;
  placing_ = true;
  const BottomBarFit fit = DetailBottomBar::fit(room_, width());
  if (fit.labels != fit_.labels) showActionLabels(fit.labels);
  fit_ = fit;

  status_->setVisible(fit.statusShown);
  opacity_->setVisible(wantsSlider_);
  sliderMinimumSymbol_->setVisible(fit.sliderSymbols);
  sliderMaximumSymbol_->setVisible(fit.sliderSymbols);
  actions_->setVisible(wantsActions_);
  tracing_->setVisible(!wantsActions_ && wantsTracing_);

  // Each control at its own height, centred on the bar's middle.
  const auto put = [this](QWidget* widget, int x, int width) {
    const int height = widget->sizeHint().height();
    widget->setGeometry(x, (this->height() - height) / 2, width, height);
  };
  int x = padding;
  put(zoom_, x, room_.zoom);
  x += room_.zoom + spacing;
  if (status_->isVisibleTo(this)) {
    put(status_, x, fit.status);
    x += fit.status + spacing;
  }
  if (wantsSlider_) {
    const int symbols = fit.sliderSymbols ? room_.sliderSymbols : 0;
    put(opacity_, x, fit.slider + symbols);
  }
  // The trailing part keeps to the trailing edge.
  for (QWidget* trailing : {actions_, static_cast<QWidget*>(tracing_)}) {
    if (!trailing->isVisibleTo(this)) continue;
    const int trailingWidth = trailing->sizeHint().width();
    put(trailing, width() - padding - trailingWidth, trailingWidth);
  }
  placing_ = false;
  emit placed();
}

QSize DetailBottomBar::sizeHint() const {
  int height = 0;
  const QWidget* children[] = {zoom_, status_, opacity_, actions_, tracing_};
  for (const QWidget* child : children) height = std::max(height, child->sizeHint().height());
  return {idealWidth(room_), height + 2 * verticalPadding};
}

QSize DetailBottomBar::minimumSizeHint() const {
  return {minimumWidth(room_), sizeHint().height()};
}

bool DetailBottomBar::event(QEvent* event) {
  // A control asked for another size (a new message, a label, a font).
  if (event->type() == QEvent::LayoutRequest) {
    updateRoom();
    place();
    return true;
  }
  return QWidget::event(event);
}

void DetailBottomBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // What the controls need does not depend on the bar's size: the room stands.
  place();
}

void DetailBottomBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    actionWidths_.reset();
    updateRoom();
    place();
  }
}

}  // namespace sketchloom
