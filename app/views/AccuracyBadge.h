#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QWidget>

#include "sketchloom/Accuracy.h"

namespace sketchloom {

// The small capsule with the match percentage ("96.4% match") in monospaced
// digits: orange when the trace needs attention, else in the secondary text
// colour; its tooltip explains the score, or the colour mismatch.
class AccuracyBadge : public QWidget {
  Q_OBJECT

 public:
  explicit AccuracyBadge(QWidget* parent = nullptr);
  explicit AccuracyBadge(const AccuracyReport& accuracy, QWidget* parent = nullptr);

  void setAccuracy(const AccuracyReport& accuracy);
  const QString& text() const { return text_; }
  bool needsAttention() const { return needsAttention_; }
  // The colour of the text: the attention orange or the secondary colour, the
  // orange darkened as far as it takes to be read on its capsule.
  QColor tint() const;
  // The colour the capsule is tinted with (at 15 %), and the capsule as it
  // shows on the window.
  QColor capsuleTint() const;
  QColor capsuleColor() const;

  // From the top of the badge to its text's baseline, for aligning it in a
  // row of text.
  int baselineOffset() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The capsule's fill and the text's colour, worked out again only when
  // what they come from (the tint, the window colour) has changed.
  struct Colors {
    QColor tint;
    QColor window;
    QColor fill;     // the tint at the capsule's opacity
    QColor capsule;  // the fill over the window
    QColor text;
  };
  const Colors& colors() const;
  QFont badgeFont() const;

  QString text_;
  bool needsAttention_ = false;
  mutable std::optional<Colors> colors_;
};

// The match text in the user's locale ("96.4% match").
QString accuracyMatchText(const AccuracyReport& accuracy);

}  // namespace sketchloom
