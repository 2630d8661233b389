#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "model/PreviewBackground.h"
#include "sketchloom/Accuracy.h"

namespace sketchloom {

class AccuracyBadge;

// The titled frame around one preview: a header line (the title, a one-line
// subtitle with a detail tooltip, and an accuracy badge at the end when a
// report is given) over the content, which stretches over the rest on the
// chosen backdrop inside a rounded rectangle with a hairline border.
class PreviewPane : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPane(QWidget* parent = nullptr);

  const QString& title() const;
  // Shown in full, never cut.
  void setTitle(const QString& title);
  const QString& subtitle() const;
  // Cut at the end when short of room.
  void setSubtitle(const QString& subtitle);
  const std::optional<QString>& detail() const;
  // The subtitle's tooltip; none gives an empty one.
  void setDetail(std::optional<QString> detail);

  PreviewBackground background() const { return background_; }
  void setBackground(PreviewBackground background);

  // A report shows the badge; none hides it.
  void setAccuracy(const std::optional<AccuracyReport>& accuracy);
  // The badge while a report is shown, else null.
  AccuracyBadge* badge() const;

  // The pane takes `content` over (deleting the previous one) and lays it
  // over the backdrop, clipped to the rounded frame. Null leaves it empty.
  void setContent(QWidget* content);
  QWidget* content() const;

  // Where the subtitle is drawn, in the pane's coordinates (its tooltip area).
  QRect subtitleRect() const;
  // The subtitle as it fits now, possibly cut with an ellipsis.
  QString shownSubtitle() const;

 private:
  class Header;
  class Frame;

  Header* header_;
  Frame* frame_;
  PreviewBackground background_ = PreviewBackground::checkerboard;
};

}  // namespace sketchloom
