/*
 * A row of three buttons (zoom out, a caption button that returns to fit, zoom in) that steer the
 * shared viewport held by AppModel. A click only writes a new viewport to the model. The model's
 * viewportChanged signal then runs sync, which sets the enabled states and the caption, so the row
 * also follows zooms made anywhere else. The middle button is a local subclass whose size stays
 * fixed at its widest possible caption.
 */
#include "views/ZoomControls.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include "model/AppModel.h"
#include "views/Icons.h"
#include "views/UiText.h"
#include "views/ViewportGeometry.h"

namespace sketchloom {

namespace {

constexpr int itemSpacing = 2;
constexpr int fitMinimumWidth = 38;
// One click doubles or halves the current zoom, for example 4 becomes 8 or 2.
constexpr double zoomInFactor = 2;
constexpr double zoomOutFactor = 0.5;

// The fit button, captioned with the zoom ("Fit", "2×", "12.5×"), keeps the
// width of the widest caption it can show, so the zoom-in button beside it
// stays where it is as the zoom changes.
class ZoomLabelButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

  // The hint stays the same whatever caption is showing, which is what keeps the zoom-in button
  // from moving.
  QSize sizeHint() const override {
    // Measured as the button measures its own caption, for the widest one.
    const QFontMetrics metrics(font());
    QSize widest = metrics.size(Qt::TextShowMnemonic, text::zoomFit());
    // Two digits before the point and one after: up to 64×, in any digit.
    for (int digit = 0; digit <= 9; ++digit) {
      // Each digit is tried because digit widths can differ in a proportional font; for example,
      // digit 3 gives "33.3".
      const QString number = QStringLiteral("%1%1.%1").arg(digit);
      widest = widest.expandedTo(metrics.size(Qt::TextShowMnemonic, text::zoomFactor(number)));
    }
    // Adds one space's advance on each side of the text as padding.
    widest.rwidth() += 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.rect.setSize(widest);
    // Lets the style add its own tool-button frame and margins around the measured text size.
    const QSize hint = style()->sizeFromContents(QStyle::CT_ToolButton, &option, widest, this);
    // The width is at least 38; the height comes from the stock hint so the button lines up with
    // the symbol buttons.
    return {std::max(fitMinimumWidth, hint.width()), QToolButton::sizeHint().height()};
  }
  // Matching the minimum to the hint stops a tight layout from squeezing the caption.
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// The title doubles as the accessible name and as the visible text when no symbol icon can be
// found.
QToolButton* symbolButton(const QString& title, const QString& symbol, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setAccessibleName(title);
  button->setText(title);
  const QIcon icon = symbolIcon(symbol);
  button->setIcon(icon);
  // A null icon from symbolIcon makes the button show its title instead.
  button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  // Tab focus only, so a click does not take focus.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

ZoomControls::ZoomControls(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      zoomOut_(symbolButton(text::zoomOut(), QStringLiteral("minus.magnifyingglass"), this)),
      fit_(new ZoomLabelButton(this)),
      zoomIn_(symbolButton(text::zoomIn(), QStringLiteral("plus.magnifyingglass"), this)) {
  fit_->setAutoRaise(true);
  fit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  fit_->setToolTip(text::zoomToFitHelp());
  fit_->setFocusPolicy(Qt::TabFocus);

  setToolTip(text::zoomControlsHelp(
      QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText),
      QKeySequence(QKeySequence::ZoomOut).toString(QKeySequence::NativeText)));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(itemSpacing);
  layout->addWidget(zoomOut_, 0, Qt::AlignVCenter);
  layout->addWidget(fit_, 0, Qt::AlignVCenter);
  layout->addWidget(zoomIn_, 0, Qt::AlignVCenter);

  connect(zoomOut_, &QToolButton::clicked, this,
          [this] { model_.setViewport(model_.viewport().zoomedBy(zoomOutFactor)); });
  connect(fit_, &QToolButton::clicked, this, [this] { model_.setViewport(Viewport::fit()); });
  connect(zoomIn_, &QToolButton::clicked, this,
          [this] { model_.setViewport(model_.viewport().zoomedBy(zoomInFactor)); });
  connect(&model_, &AppModel::viewportChanged, this, &ZoomControls::sync);
  // Runs once here so the buttons match the viewport before any change signal arrives.
  sync();
}

void ZoomControls::sync() {
  const Viewport& viewport = model_.viewport();
  // The comparisons are strict, so zoom out is disabled exactly at minZoom and zoom in exactly at
  // maxZoom.
  zoomOut_->setEnabled(viewport.zoom > Viewport::minZoom);
  zoomIn_->setEnabled(viewport.zoom < Viewport::maxZoom);
  fit_->setText(zoomLabel(viewport));
}

}  // namespace sketchloom
