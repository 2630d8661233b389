#pragma once

// The transient status message of the bottom bar ("Copied SVG"), behind a
// check mark, on one line: a long message is cut with an ellipsis rather than
// pushing the actions away.

#include <QString>
#include <QWidget>

class QLabel;

namespace sketchloom {

class StatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void setMessage(const QString& message);
  const QString& message() const { return message_; }
  // What is on screen now: the message, or its cut form.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateShownText();

  QLabel* symbol_;
  QLabel* text_;
  QString message_;
};

}  // namespace sketchloom
