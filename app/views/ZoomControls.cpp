#include "views/ZoomControls.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QToolButton>

#include "model/AppModel.h"
#include "views/Icons.h"
#include "views/UiText.h"
#include "views/ViewportGeometry.h"

namespace sketchloom {

namespace {

constexpr int itemSpacing = 2;
constexpr int fitMinimumWidth = 38;
constexpr double zoomInFactor = 2;
constexpr double zoomOutFactor = 0.5;

QToolButton* symbolButton(const QString& title, const QString& symbol, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setAccessibleName(title);
  button->setText(title);
  const QIcon icon = symbolIcon(symbol);
  button->setIcon(icon);
  button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

ZoomControls::ZoomControls(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      zoomOut_(symbolButton(text::zoomOut(), QStringLiteral("minus.magnifyingglass"), this)),
      fit_(new QToolButton(this)),
      zoomIn_(symbolButton(text::zoomIn(), QStringLiteral("plus.magnifyingglass"), this)) {
  fit_->setAutoRaise(true);
  fit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fit_->setMinimumWidth(fitMinimumWidth);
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
  sync();
}

void ZoomControls::sync() {
  const Viewport& viewport = model_.viewport();
  zoomOut_->setEnabled(viewport.zoom > Viewport::minZoom);
  zoomIn_->setEnabled(viewport.zoom < Viewport::maxZoom);
  fit_->setText(zoomLabel(viewport));
}

}  // namespace sketchloom
