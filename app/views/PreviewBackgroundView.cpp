/*
 * A widget that keeps a backdrop style and a checkerboard cell size, repaints only when one of
 * them really changes, and hands its whole rectangle to paintPreviewBackground with the palette's
 * colour scheme.
 */
#include "views/PreviewBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

#include "views/PreviewDrawing.h"

namespace sketchloom {

PreviewBackgroundView::PreviewBackgroundView(PreviewBackground style, double cell, QWidget* parent)
    : QWidget(parent), style_(style), cell_(cell) {
  // Each paint covers every pixel of the exposed rectangle, so Qt need not erase behind it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewBackgroundView::setStyle(PreviewBackground style) {
  if (style == style_) return;
  style_ = style;
  update();
}

void PreviewBackgroundView::setCell(double cell) {
  // The negated test also turns away NaN, so the checkerboard never gets a zero, negative or NaN
  // cell.
  if (cell == cell_ || !(cell > 0)) return;
  cell_ = cell;
  update();
}

void PreviewBackgroundView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRect(event->rect());
  paintPreviewBackground(painter, rect(), style_, cell_, colorSchemeOf(palette()));
}

}  // namespace sketchloom
