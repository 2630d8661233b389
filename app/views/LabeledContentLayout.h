#pragma once

#include <optional>
#include <vector>

#include <QLayout>
#include <QRect>

class QLabel;

namespace sketchloom {

// A labelled row whose label may wrap: on the leading side an icon, a title
// and a note under them; on the trailing side a control (of several added,
// the one shown). The control sits beside the title, level with it, while the
// title keeps room there to wrap between words in at most two even lines; in
// a narrower row it moves below the title, still on the trailing side. The
// note closes the row in either arrangement. Hidden parts take no room.
class LabeledContentLayout : public QLayout {
 public:
  explicit LabeledContentLayout(QWidget* parent);
  ~LabeledContentLayout() override;

  void setIcon(QWidget* icon) { place(icon, Role::icon); }
  void setTitle(QLabel* title);
  void setNote(QLabel* note);
  void addControl(QWidget* control) { place(control, Role::control); }

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 private:
  enum class Role { icon, title, note, control };
  struct Part {
    QLayoutItem* item;
    Role role;
  };
  // Where each shown part goes in a row of a given width, from its top left.
  struct Arrangement {
    int width = 0;  // of the row it was made for
    QRect icon, title, note, control;
    int height = 0;
  };

  void place(QWidget* widget, Role role);
  QLayoutItem* shown(Role role) const;
  Arrangement arrange(int width) const;
  Arrangement arrangeAnew(int width) const;

  std::vector<Part> items_;
  QLabel* title_ = nullptr;
  // The last arrangement: the size hints, the height for the width and the
  // placement all ask for it, and each answer costs a dozen measures of the
  // wrapped title. Dropped whenever a part changes.
  mutable std::optional<Arrangement> arranged_;
};

}  // namespace sketchloom
