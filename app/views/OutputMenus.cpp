/*
 * Three output controls, each wired straight to the model. `CopyMenu` and `ExportMenu` are split
 * tool buttons: a click runs the copy or export in the default format, and the menu lists each
 * format. `DragOutChip` is a painted chip that starts a file drag. Each control relabels itself on
 * the model's `exportFormatChanged`, and the two buttons recheck their enabled state on each
 * item's `resultChanged`. The chip has the model's `DragPreparer` hold its current item and
 * releases it when the item changes or the chip is destroyed, so it holds at most one item at a
 * time.
 */
#include "views/OutputMenus.h"

#include <string_view>

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "export/Pasteboard.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "views/DragPreparer.h"
#include "views/Icons.h"
#include "views/MenuPlacement.h"
#include "views/UiText.h"

namespace sketchloom {

namespace {

// Uses the view's explicit length, so the text need not end in a null character.
QString name(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The pull-down look shared by both menus: the button runs the primary action,
// its arrow opens the formats, over the window even from its trailing corner;
// always at its ideal size.
void setUpMenuButton(QToolButton& button, QMenu* menu, const QIcon& icon, const QString& help) {
  button.setPopupMode(QToolButton::MenuButtonPopup);
  button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button.setIcon(icon);
  button.setToolTip(help);
  button.setMenu(menu);
  // The placer is parented to the menu, so it lives exactly as long as the menu.
  keepMenuInsideWindow(menu, &button);
  // A fixed policy keeps the button at its size hint whatever room the layout offers.
  button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void showLabel(QToolButton& button, const QString& label) {
  button.setText(label);
  // The accessible name follows the label, so screen readers still hear it when only the icon
  // shows.
  button.setAccessibleName(label);
}

}  // namespace

// --- CopyMenu

CopyMenu::CopyMenu(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent)
    : QToolButton(parent),
      model_(model),
      pasteboard_(&SystemPasteboard::general()),
      menu_(new QMenu(this)) {
  setUpMenuButton(*this, menu_, symbolIcon(QStringLiteral("doc.on.doc")), text::copyHelp());
  for (const ExportFormat format : ExportFormat::allCases) {
    // The image set format gets no copy entry.
    if (format == ExportFormat::imageSet) continue;  // it copies as its PDF
    menu_->addAction(text::copyAs(name(format.displayName())), this, [this, format] {
      // `item_` is read when the action fires, so after `setItem(nullptr)` the menu's actions do
      // nothing.
      if (item_) model_.copy(*item_, format, *pasteboard_);
    });
  }
  menu_->addSeparator();
  menu_->addAction(text::copyAsDataURI(), this, [this] {
    if (item_) model_.copyDataURI(*item_, *pasteboard_);
  });
  connect(this, &QToolButton::clicked, this, [this] {
    // With no format given, the model copies in its default format.
    if (item_) model_.copy(*item_, std::nullopt, *pasteboard_);
  });
  connect(&model_, &AppModel::exportFormatChanged, this, &CopyMenu::rebuild);
  // The label is built before `setItem`, which only updates the enabled state.
  rebuild();
  setItem(std::move(item));
}

void CopyMenu::setItem(std::shared_ptr<TraceItem> item) {
  // Cuts every connection from the old item to this button, not just `resultChanged`.
  if (item_) disconnect(item_.get(), nullptr, this, nullptr);
  item_ = std::move(item);
  if (item_) connect(item_.get(), &TraceItem::resultChanged, this, &CopyMenu::updateEnabled);
  updateEnabled();
}

void CopyMenu::setIconOnly(bool iconOnly) {
  setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void CopyMenu::rebuild() {
  label_ = text::copyLabel(name(model_.exportFormat().clipboardName()));
  showLabel(*this, label_);
}

void CopyMenu::updateEnabled() { setEnabled(item_ && item_->result()); }

// --- ExportMenu

ExportMenu::ExportMenu(AppModel& model, std::vector<std::shared_ptr<TraceItem>> items,
                       QWidget* parent)
    : QToolButton(parent), model_(model), menu_(new QMenu(this)) {
  setUpMenuButton(*this, menu_, symbolIcon(QStringLiteral("square.and.arrow.up")),
                  text::exportHelp());
  for (const ExportFormat format : ExportFormat::allCases) {
    const QString title = format == ExportFormat::imageSet
                              ? text::exportAsImageSetInto()
                              : text::exportAs(name(format.displayName()));
    // The lambda reads `items_` when it fires, so it always exports the current selection.
    menu_->addAction(title, this, [this, format] { model_.exportItems(items_, format); });
  }
  connect(this, &QToolButton::clicked, this, [this] { model_.exportItems(items_); });
  connect(&model_, &AppModel::exportFormatChanged, this, &ExportMenu::rebuild);
  setItems(std::move(items));
}

void ExportMenu::setItems(std::vector<std::shared_ptr<TraceItem>> items) {
  for (const auto& item : items_)
    if (item) disconnect(item.get(), nullptr, this, nullptr);
  items_ = std::move(items);
  for (const auto& item : items_)
    if (item) connect(item.get(), &TraceItem::resultChanged, this, &ExportMenu::updateEnabled);
  // The label changes with the number of items, so it is rebuilt on every new selection.
  rebuild();
  updateEnabled();
}

void ExportMenu::setIconOnly(bool iconOnly) {
  setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void ExportMenu::rebuild() {
  label_ = text::exportLabel(qsizetype(items_.size()), name(model_.exportFormat().shortName()));
  showLabel(*this, label_);
}

void ExportMenu::updateEnabled() {
  bool enabled = !items_.empty();
  // For example, an empty list gives false, and three items of which one has no result also give
  // false.
  for (const auto& item : items_) enabled = enabled && item && item->result();
  setEnabled(enabled);
}

// --- DragOutChip

namespace {

constexpr int chipHorizontalPadding = 8;
constexpr int chipVerticalPadding = 4;
constexpr int chipSpacing = 4;
constexpr qreal chipCornerRadius = 6;

QFont calloutFont(const QFont& base) {
  QFont font = base;
  // A font sized in pixels reports a point size of -1; it is then left unchanged.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.93);
  return font;
}

}  // namespace

DragOutChip::DragOutChip(AppModel& model, std::shared_ptr<TraceItem> item, QWidget* parent)
    : QWidget(parent), model_(model), preparer_(&DragPreparer::of(model)) {
  setCursor(Qt::OpenHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&model_, &AppModel::exportFormatChanged, this, &DragOutChip::rebuild);
  rebuild();
  setItem(std::move(item));
}

DragOutChip::~DragOutChip() {
  if (item_ && preparer_) preparer_->release(item_->id());
}

void DragOutChip::setItem(std::shared_ptr<TraceItem> item) {
  // Setting the same item again returns early, so the preparer never sees a release and hold of
  // one item.
  if (item_ == item) return;
  if (item_ && preparer_) preparer_->release(item_->id());
  item_ = std::move(item);
  if (item_ && preparer_) preparer_->hold(item_);
}

void DragOutChip::setIconOnly(bool iconOnly) {
  if (iconOnly_ == iconOnly) return;
  iconOnly_ = iconOnly;
  // The size hint depends on `iconOnly_`, so the layout must ask again.
  updateGeometry();
  update();
}

void DragOutChip::rebuild() {
  const ExportFormat format = model_.exportFormat();
  label_ = text::dragLabel(name(format.shortName()));
  setToolTip(text::dragHelp(name(format.displayName())));
  setAccessibleName(text::dragAccessibleName(name(format.displayName())));
  updateGeometry();
  update();
}

std::unique_ptr<QMimeData> DragOutChip::dragData() const {
  // Empty mime data has no formats, which `startDrag` takes as nothing to drag.
  if (!item_) return std::make_unique<QMimeData>();
  return model_.dragMimeData(*item_);
}

QSize DragOutChip::sizeHint() const {
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  const QFontMetrics metrics(calloutFont(font()));
  int width = iconSize + 2 * chipHorizontalPadding;
  // For example, with 16-pixel icons the chip is 32 pixels wide icon-only, and with a label 4
  // pixels plus the label's advance wider.
  if (!iconOnly_) width += chipSpacing + metrics.horizontalAdvance(label_);
  const int height = std::max(iconSize, metrics.height()) + 2 * chipVerticalPadding;
  return {width, height};
}

void DragOutChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.08f);
  QPainterPath chip;
  // The half-pixel inset keeps the antialiased edge of the rounded rectangle inside the widget.
  chip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipCornerRadius,
                      chipCornerRadius);
  painter.fillPath(chip, fill);

  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  const QRect content = rect().adjusted(chipHorizontalPadding, chipVerticalPadding,
                                        -chipHorizontalPadding, -chipVerticalPadding);
  const QRect iconRect(content.left(), content.center().y() - iconSize / 2, iconSize, iconSize);
  symbolIcon(QStringLiteral("arrow.up.doc"))
      .paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  if (iconOnly_) return;
  painter.setFont(calloutFont(font()));
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect textRect = content.adjusted(iconSize + chipSpacing, 0, 0, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, label_);
}

void DragOutChip::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms a drag; `pressPosition_` stays empty otherwise.
  if (event->button() == Qt::LeftButton) pressPosition_ = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void DragOutChip::mouseMoveEvent(QMouseEvent* event) {
  // A drag starts once the left button is held and the pointer has moved the platform's start
  // distance from the press, counted as a Manhattan length.
  if (pressPosition_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - *pressPosition_).manhattanLength() >=
          QApplication::startDragDistance()) {
    // The press is cleared first, so the moves after the drag cannot start a second one.
    pressPosition_.reset();
    startDrag();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void DragOutChip::mouseReleaseEvent(QMouseEvent* event) {
  pressPosition_.reset();
  QWidget::mouseReleaseEvent(event);
}

void DragOutChip::changeEvent(QEvent* event) {
  // The size hint depends on the font metrics and the style's icon size.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QWidget::changeEvent(event);
}

void DragOutChip::startDrag() {
  std::unique_ptr<QMimeData> data = dragData();
  if (data->formats().isEmpty()) return;  // nothing traced yet
  auto* drag = new QDrag(this);
  // `QDrag` takes ownership of the mime data, hence the release from the unique pointer.
  drag->setMimeData(data.release());
  drag->setPixmap(grab());
  // `exec` blocks until the drop or the cancel and offers only a copy.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace sketchloom
