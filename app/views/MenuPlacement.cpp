#include "views/MenuPlacement.h"

#include <algorithm>

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>

namespace sketchloom {

namespace {

// The leftmost position of a span of `length` that lies inside [low, high],
// as close to `position` as it can be; `low` when the span is longer.
int clampInto(int position, int length, int low, int high) {
  return std::max(low, std::min(position, high - length + 1));
}

// Moves the menu as it is shown, after Qt has placed it: both a button's own
// popup and a menu opened with popup() pass through here.
class MenuPlacer : public QObject {
 public:
  MenuPlacer(QMenu* menu, QWidget* button) : QObject(menu), button_(button) {
    menu->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && button_ && button_->isVisible())
      place(*static_cast<QMenu*>(watched));
    return false;
  }

 private:
  void place(QMenu& menu) const {
    const QWidget* window = button_->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect opener(button_->mapToGlobal(QPoint(0, 0)), button_->size());
    const QRect placed = menu.geometry();

    int left = placed.left();
    if (placed.right() > area.right())
      left = opener.right() - placed.width() + 1;
    else if (placed.left() < area.left())
      left = opener.left();  // the mirror image, in a right-to-left layout
    left = clampInto(left, placed.width(), area.left(), area.right());

    int top = placed.top();
    if (placed.bottom() > area.bottom() && opener.top() - placed.height() >= area.top())
      top = opener.top() - placed.height();

    if (const QScreen* screen = menu.screen()) {
      const QRect room = screen->availableGeometry();
      left = clampInto(left, placed.width(), room.left(), room.right());
      top = clampInto(top, placed.height(), room.top(), room.bottom());
    }
    if (QPoint(left, top) != placed.topLeft()) menu.move(left, top);
  }

  QPointer<QWidget> button_;
};

}  // namespace

void keepMenuInsideWindow(QMenu* menu, QWidget* button) { new MenuPlacer(menu, button); }

}  // namespace sketchloom
