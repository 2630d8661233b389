#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "sketchloom/Accuracy.h"

namespace sketchloom {

// The small capsule with the match percentage ("96.4% match"): orange when
// the trace needs attention, else in the secondary text colour; its tooltip
// explains the score, or the colour mismatch.
class AccuracyBadge : public QWidget {
  Q_OBJECT

 public:
  explicit AccuracyBadge(QWidget* parent = nullptr);
  explicit AccuracyBadge(const AccuracyReport& accuracy, QWidget* parent = nullptr);

  void setAccuracy(const AccuracyReport& accuracy);
  const QString& text() const { return text_; }
  bool needsAttention() const { return needsAttention_; }
  // The colour of the text; the capsule is the same at 15 %.
  QColor tint() const;

  // From the top of the badge to its text's baseline, for aligning it in a
  // row of text.
  int baselineOffset() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont badgeFont() const;

  QString text_;
  bool needsAttention_ = false;
};

// The match text in the user's locale ("96.4% match").
QString accuracyMatchText(const AccuracyReport& accuracy);

}  // namespace sketchloom
