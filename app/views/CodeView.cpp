#include "views/CodeView.h"

#include <algorithm>

#include <QFontDatabase>
#include <QScrollBar>

namespace sketchloom {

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

}  // namespace sketchloom
