#pragma once

// The SVG code of the shown image: the whole document verbatim, scrolling both
// ways and never wrapping, monospaced and selectable so it can be copied; and
// the floating panel that shows it over the window.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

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

// The code popover: a panel floating over the window above the button that
// opens it. It is part of the window rather than a pop-up window of its own,
// so it takes no keyboard or mouse grab: every menu shortcut of the window
// keeps working while it is open, and the click that dismisses it also
// reaches whatever was clicked (one click on another row closes the code and
// selects the row). Escape, or a press anywhere outside it but on its own
// button and the menus, dismisses it; its owner then closes it.
class CodePanel : public QWidget {
  Q_OBJECT

 public:
  // `window`: the window the panel floats over, its parent. `placeholder`
  // shows while there is no code (the panel takes it over).
  CodePanel(QWidget* window, QWidget* placeholder);

  CodeView* codeView() const { return code_; }
  // Shows the code, or the placeholder while `svg` is null.
  void setSVG(const QString* svg);

  // The button that opens and closes the panel: a press on it is its own
  // toggle, not a press elsewhere.
  void setToggle(QWidget* toggle) { toggle_ = toggle; }

  // Shows the panel above `anchor`, its trailing edge on the anchor's, kept
  // inside the window, and gives it the keyboard focus.
  void open(QWidget* anchor);
  // Places the open panel again at its anchor (the window was resized).
  void follow();
  // Hides the panel; the focus goes back where it was if it was inside.
  void close();

  // The edge around the panel and its fill, in the panel's palette.
  static QColor edgeColor(const QPalette& palette);
  static QColor surfaceColor(const QPalette& palette);
  // The rectangle of the panel's surface, inside its shadow.
  QRect surfaceRect() const;

 signals:
  // The user dismissed the panel (Escape, or a press elsewhere).
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool dismissesOnPress(QWidget* target) const;
  void applySurface();

  QStackedWidget* stack_;
  CodeView* code_;
  QWidget* placeholder_;
  QPointer<QWidget> anchor_;
  QPointer<QWidget> toggle_;
  QPointer<QWidget> focusBefore_;
};

}  // namespace sketchloom
