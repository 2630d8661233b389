#include "views/CodeView.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "views/PreviewDrawing.h"

namespace sketchloom {

// --- CodeView

CodeView::CodeView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFixedSize(viewWidth, viewHeight);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A caption size: a step below the body text.
  const QFont body = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (body.pointSizeF() > 0) font.setPointSizeF(std::max(7.0, body.pointSizeF() - 1));
  setFont(font);
  document()->setDocumentMargin(12);
  setFrameShape(QFrame::NoFrame);
}

void CodeView::setSVG(const QString& svg) {
  if (svg == svg_) return;
  svg_ = svg;
  setPlainText(svg);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

// --- CodePanel

namespace {

// Room around the surface for the shadow, and between the edge and the code.
constexpr int shadowMargin = 6;
constexpr int innerPadding = 4;
constexpr double cornerRadius = 8;
// Between the panel and its anchor.
constexpr int anchorGap = 4;

}  // namespace

CodePanel::CodePanel(QWidget* window, QWidget* placeholder)
    : QWidget(window), code_(new CodeView(this)), placeholder_(placeholder) {
  setObjectName(QStringLiteral("codePopover"));
  auto* frame = new QVBoxLayout(this);
  const int inset = shadowMargin + innerPadding;
  frame->setContentsMargins(inset, inset, inset, inset);
  stack_ = new QStackedWidget(this);
  frame->addWidget(stack_);
  code_->setObjectName(QStringLiteral("codeView"));
  stack_->addWidget(code_);
  stack_->addWidget(placeholder_);
  setFixedSize(CodeView::viewWidth + 2 * inset, CodeView::viewHeight + 2 * inset);
  applySurface();
  hide();
}

void CodePanel::setSVG(const QString* svg) {
  if (svg) {
    // Only an open panel holds the text: a long document is laid out once it
    // is looked at.
    if (isVisible()) code_->setSVG(*svg);
    const bool placeholderFocused = placeholder_->hasFocus();
    stack_->setCurrentWidget(code_);
    if (placeholderFocused) code_->setFocus(Qt::OtherFocusReason);
  } else {
    stack_->setCurrentWidget(placeholder_);
  }
}

void CodePanel::open(QWidget* anchor) {
  anchor_ = anchor;
  QWidget* focus = QApplication::focusWidget();
  if (focus != this && !isAncestorOf(focus)) focusBefore_ = focus;
  follow();
  show();
  raise();
  qApp->installEventFilter(this);
  stack_->currentWidget()->setFocus(Qt::OtherFocusReason);
}

void CodePanel::follow() {
  QWidget* window = parentWidget();
  if (!anchor_ || !window) return;
  // Above the anchor, its trailing edge on the anchor's (less the shadow).
  const QPoint topRight = anchor_->mapTo(window, QPoint(anchor_->width(), 0));
  QPoint position(topRight.x() - width() + shadowMargin,
                  topRight.y() - height() + shadowMargin - anchorGap);
  position.setX(std::clamp(position.x(), 0, std::max(0, window->width() - width())));
  position.setY(std::clamp(position.y(), 0, std::max(0, window->height() - height())));
  move(position);
}

void CodePanel::close() {
  qApp->removeEventFilter(this);
  if (isHidden()) return;
  QWidget* focus = QApplication::focusWidget();
  const bool hadFocus = focus == this || isAncestorOf(focus);
  hide();
  if (hadFocus && focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
}

QColor CodePanel::edgeColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(isDark(palette) ? 0.32f : 0.26f);
  return color;
}

QColor CodePanel::surfaceColor(const QPalette& palette) {
  // Dark: a step lighter than the window, as a raised surface is; light: the
  // page colour.
  if (isDark(palette)) return palette.color(QPalette::Window).lighter(135);
  return palette.color(QPalette::Base);
}

QRect CodePanel::surfaceRect() const {
  return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void CodePanel::applySurface() {
  QPalette palette = code_->palette();
  palette.setColor(QPalette::Base, surfaceColor(this->palette()));
  palette.setColor(QPalette::Text, this->palette().color(QPalette::Text));
  code_->setPalette(palette);
}

void CodePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF surface = QRectF(surfaceRect());
  // A soft shadow, a little below the panel: each ring lays the same faint
  // layer over the wider ones, so it deepens toward the panel.
  painter.setPen(Qt::NoPen);
  const int shadowStrength = isDark(palette()) ? 60 : 22;
  painter.setBrush(QColor(0, 0, 0, shadowStrength / shadowMargin));
  for (int i = shadowMargin; i >= 1; --i) {
    painter.drawRoundedRect(surface.adjusted(-i, -i + 2, i, std::min(i + 2, shadowMargin)),
                            cornerRadius + i, cornerRadius + i);
  }
  painter.setBrush(surfaceColor(palette()));
  painter.setPen(QPen(edgeColor(palette()), 1));
  painter.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void CodePanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    emit dismissed();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CodePanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applySurface();
}

bool CodePanel::dismissesOnPress(QWidget* target) const {
  if (target == this || isAncestorOf(target)) return false;
  if (toggle_ && (target == toggle_ || toggle_->isAncestorOf(target))) return false;
  // Choosing a menu command (View SVG Code among them) is not a click
  // elsewhere.
  if (qobject_cast<QMenuBar*>(target) || qobject_cast<QMenu*>(target->window())) return false;
  return true;
}

bool CodePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    // The press still goes on to what it was aimed at.
    auto* target = qobject_cast<QWidget*>(watched);
    if (target && dismissesOnPress(target)) emit dismissed();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace sketchloom
