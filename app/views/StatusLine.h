#pragma once

// The transient status message of a bottom bar ("Copied SVG") behind a check
// mark, both in the secondary text colour, on one line: the message shows
// whole whenever the line is given its ideal width, and is cut with an
// ellipsis only when the bar has no more room to give it.

#include <QString>
#include <QWidget>

namespace sketchloom {

class StatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void setMessage(const QString& message);
  const QString& message() const { return message_; }
  // What is on screen now: the message, or its cut form.
  QString shownText() const;

  // The check mark's square, in the line's coordinates.
  QRect symbolRect() const;

  // Ideal: the whole message. Minimum: the check mark and an ellipsis.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The message on one line, however it was written.
  QString line() const;
  int textLeft() const;
  int lineHeight() const;

  QString message_;
};

}  // namespace sketchloom
