#pragma once

// The SVG code of the shown image: the whole document verbatim, scrolling both
// ways and never wrapping, monospaced and selectable so it can be copied.

#include <QPlainTextEdit>

namespace sketchloom {

class CodeView : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int viewWidth = 520;
  static constexpr int viewHeight = 320;

  explicit CodeView(QWidget* parent = nullptr);

  // Replaces the document; the view scrolls back to its start.
  void setSVG(const QString& svg);
  const QString& svg() const { return svg_; }

 private:
  QString svg_;
};

}  // namespace sketchloom
