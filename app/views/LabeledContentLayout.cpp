#include "views/LabeledContentLayout.h"

#include <algorithm>

#include <QLabel>

namespace sketchloom {

namespace {

constexpr int labelSpacing = 6;  // between the icon, the title and the control
constexpr int rowSpacing = 3;    // between the title, a control below it and the note

// A title wrapped into more lines than this beside a control reads as a
// column of a word or two a line: the control goes below it instead, where
// the title takes one line or two long ones.
constexpr int mostLinesBeside = 2;

int heightAt(const QLayoutItem& item, int width) {
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

// Whether `title` wraps in `width` without cutting a word and in few lines.
bool fitsBeside(const QLayoutItem& title, int width) {
  if (width < title.minimumSize().width()) return false;
  const QWidget* label = title.widget();
  const int line = label ? label->fontMetrics().lineSpacing() : 0;
  return heightAt(title, width) <= heightAt(title, QWIDGETSIZE_MAX) + (mostLinesBeside - 1) * line;
}

// The narrowest width at which `title` takes as many lines as in `width`, so
// that its lines come out even rather than one long line and a short one.
int balancedWidth(const QLayoutItem& title, int width) {
  const int height = heightAt(title, width);
  int low = std::min(width, title.minimumSize().width());
  int high = width;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (heightAt(title, middle) <= height)
      high = middle;
    else
      low = middle + 1;
  }
  return high;
}

// The width `label` needs to show its text on one line. Measured as the
// label measures itself when it wraps: a line's advance rounded down would
// leave the last glyph a fraction of a point short and wrap the last word.
int oneLineWidth(const QLabel& label) {
  const QRect line = label.fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                      Qt::TextWordWrap, label.text());
  const QMargins margins = label.contentsMargins();
  return line.width() + margins.left() + margins.right() + 2 * label.margin();
}

}  // namespace

LabeledContentLayout::LabeledContentLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
}

LabeledContentLayout::~LabeledContentLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void LabeledContentLayout::setTitle(QLabel* title) {
  title_ = title;
  place(title, Role::title);
}

void LabeledContentLayout::setNote(QLabel* note) { place(note, Role::note); }

void LabeledContentLayout::place(QWidget* widget, Role role) {
  addChildWidget(widget);
  items_.push_back({new QWidgetItem(widget), role});
  invalidate();
}

void LabeledContentLayout::addItem(QLayoutItem* item) {
  items_.push_back({item, Role::control});
  invalidate();
}

QLayoutItem* LabeledContentLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[std::size_t(index)].item : nullptr;
}

QLayoutItem* LabeledContentLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)].item;
  items_.erase(items_.begin() + index);
  if (item->widget() == title_) title_ = nullptr;
  invalidate();
  return item;
}

QLayoutItem* LabeledContentLayout::shown(Role role) const {
  for (const Part& part : items_)
    if (part.role == role && !part.item->isEmpty()) return part.item;
  return nullptr;
}

LabeledContentLayout::Arrangement LabeledContentLayout::arrange(int width) const {
  if (!arranged_ || arranged_->width != width) arranged_ = arrangeAnew(width);
  return *arranged_;
}

LabeledContentLayout::Arrangement LabeledContentLayout::arrangeAnew(int width) const {
  Arrangement at;
  at.width = width;
  const QLayoutItem* icon = shown(Role::icon);
  const QLayoutItem* title = shown(Role::title);
  const QLayoutItem* note = shown(Role::note);
  const QLayoutItem* control = shown(Role::control);
  const QSize iconSize = icon ? icon->sizeHint() : QSize(0, 0);
  const int indent = icon ? iconSize.width() + labelSpacing : 0;
  const int labelWidth = std::max(0, width - indent);
  const QSize controlSize = control ? control->sizeHint() : QSize(0, 0);

  const int besideWidth = labelWidth - labelSpacing - controlSize.width();
  const bool beside = control && (!title || fitsBeside(*title, besideWidth));
  int titleWidth = beside ? std::max(0, besideWidth) : labelWidth;
  if (title) titleWidth = balancedWidth(*title, titleWidth);
  const int titleHeight = title ? heightAt(*title, titleWidth) : 0;
  int y = 0;
  if (beside) {
    const int row = std::max(titleHeight, controlSize.height());
    at.title = QRect(indent, (row - titleHeight) / 2, titleWidth, titleHeight);
    at.control =
        QRect(QPoint(width - controlSize.width(), (row - controlSize.height()) / 2), controlSize);
    y = row;
  } else {
    at.title = QRect(indent, 0, titleWidth, titleHeight);
    y = titleHeight;
    if (control) {
      y += rowSpacing;
      const int controlWidth = std::min(controlSize.width(), width);
      at.control = QRect(width - controlWidth, y, controlWidth, controlSize.height());
      y += controlSize.height();
    }
  }
  if (note) {
    if (y > 0) y += rowSpacing;
    at.note = QRect(indent, y, labelWidth, heightAt(*note, labelWidth));
    y = at.note.bottom() + 1;
  }
  if (icon) {
    // Level with the title's first line.
    const int line = title_ ? title_->fontMetrics().height() : iconSize.height();
    at.icon = QRect(QPoint(0, at.title.top() + (line - iconSize.height()) / 2), iconSize);
    y = std::max(y, at.icon.bottom() + 1);
  }
  at.height = y;
  return at;
}

QSize LabeledContentLayout::sizeHint() const {
  // The title on one line, with the control beside it.
  const QLayoutItem* icon = shown(Role::icon);
  const QLayoutItem* control = shown(Role::control);
  int width = title_ && shown(Role::title) ? oneLineWidth(*title_) : 0;
  if (icon) width += icon->sizeHint().width() + labelSpacing;
  if (control) width += labelSpacing + control->sizeHint().width();
  const QMargins margins = contentsMargins();
  width += margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

QSize LabeledContentLayout::minimumSize() const {
  // The control below the title, which wraps down to its longest word.
  const QLayoutItem* icon = shown(Role::icon);
  const QLayoutItem* title = shown(Role::title);
  const QLayoutItem* control = shown(Role::control);
  int width = title ? title->minimumSize().width() : 0;
  if (icon) width += icon->sizeHint().width() + labelSpacing;
  if (control) width = std::max(width, control->minimumSize().width());
  const QMargins margins = contentsMargins();
  width += margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

int LabeledContentLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return arrange(width - margins.left() - margins.right()).height + margins.top() +
         margins.bottom();
}

void LabeledContentLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = rect.marginsRemoved(contentsMargins());
  const Arrangement at = arrange(area.width());
  const std::pair<Role, QRect> places[] = {{Role::icon, at.icon},
                                           {Role::title, at.title},
                                           {Role::note, at.note},
                                           {Role::control, at.control}};
  for (const auto& [role, place] : places)
    if (QLayoutItem* item = shown(role)) item->setGeometry(place.translated(area.topLeft()));
}

void LabeledContentLayout::invalidate() {
  arranged_.reset();
  QLayout::invalidate();
}

}  // namespace sketchloom
