/*
 * A row for one traced layer and the user's edit of it: a visibility button, a color well, a name
 * field and a delete button, plus reset actions offered in a context menu. No control changes the
 * layer itself: each one calls `change_` with an action title and a function that alters a
 * `LayerEdit`, and the owner sends the result back through `setLayer`. The name field holds a
 * draft that is committed on Return or when focus leaves for another control in the window.
 * `setLayer` replaces the draft only when the stored name changed, and `detach` stops any further
 * commit.
 */
#include "views/LayerRow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include "model/DisplayColor.h"
#include "views/ColorWell.h"
#include "views/Icons.h"
#include "views/UiText.h"

namespace sketchloom {

namespace ui = sketchloom::text::inspector;

// `layer_` and `edit_` start as copies of the arguments, and `display` assigns them again before
// the row first shows anything.
LayerRow::LayerRow(const QString& identity, const TracedLayer& layer, const LayerEdit& edit,
                   bool colorsEditable, Change change, QWidget* parent)
    : QWidget(parent), layer_(layer), edit_(edit), change_(std::move(change)) {
  setObjectName(identity);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  visibility_ = new QToolButton(this);
  visibility_->setObjectName(QStringLiteral("visibility"));
  visibility_->setAutoRaise(true);
  visibility_->setFixedWidth(18);
  visibility_->setFocusPolicy(Qt::TabFocus);
  layout->addWidget(visibility_);

  colorWell_ = new ColorWell(this);
  colorWell_->setObjectName(QStringLiteral("layerColor"));
  colorWell_->setAccessibleName(ui::layerColorLabel());
  colorWell_->setFixedSize(30, 18);
  layout->addWidget(colorWell_);

  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("layerName"));
  nameField_->setFrame(false);
  nameField_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  nameField_->setAccessibleName(ui::layerNameLabel());
  nameField_->setToolTip(ui::layerNameHelp());
  // The frameless field sits on the card, not on a box of its own.
  nameField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  nameField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  // The filter takes the field's context menu and its focus loss; see `eventFilter`.
  nameField_->installEventFilter(this);
  layout->addWidget(nameField_, 1);

  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("delete"));
  delete_->setAutoRaise(true);
  delete_->setIcon(symbolIcon(QStringLiteral("trash")));
  delete_->setToolTip(ui::deleteLayerHelp());
  delete_->setAccessibleName(ui::deleteLayerLabel());
  delete_->setFocusPolicy(Qt::TabFocus);
  layout->addWidget(delete_);

  // Both actions belong to the row and are added to every menu `popUpMenu` builds, so their
  // enabled state, set in `display`, carries over to each menu.
  resetColor_ = new QAction(ui::resetColor(), this);
  resetName_ = new QAction(ui::resetName(), this);

  // Each action acts on the edit as the row last received it.
  connect(visibility_, &QToolButton::clicked, this, [this] {
    // The title follows the state before the toggle: a hidden layer offers the show action.
    change_(edit_.isHidden ? ui::showLayerAction() : ui::hideLayerAction(),
            [](LayerEdit& e) { e.isHidden = !e.isHidden; });
  });
  connect(colorWell_, &ColorWell::colorPicked, this, [this](const QColor& color) {
    const RGB picked = rgbFromColor(color);
    change_(ui::changeLayerColorAction(), [picked](LayerEdit& e) { e.color = picked; });
  });
  connect(nameField_, &QLineEdit::returnPressed, this, &LayerRow::commitName);
  connect(delete_, &QToolButton::clicked, this,
          [this] { change_(ui::deleteLayerAction(), [](LayerEdit& e) { e.isDeleted = true; }); });
  connect(resetColor_, &QAction::triggered, this,
          [this] { change_(ui::resetLayerColorAction(), [](LayerEdit& e) { e.color.reset(); }); });
  connect(resetName_, &QAction::triggered, this,
          [this] { change_(ui::renameLayerAction(), [](LayerEdit& e) { e.name.reset(); }); });

  // The draft starts from the stored name, or empty when there is none.
  display(layer, edit, colorsEditable);
  syncDraftName();
}

// QWidget deletes its children only after this destructor has run, so the filter is removed first
// and `eventFilter` is not called on a row that is partly destroyed.
LayerRow::~LayerRow() { nameField_->removeEventFilter(this); }

void LayerRow::setLayer(const TracedLayer& layer, const LayerEdit& edit, bool colorsEditable) {
  // This compares against the previous edit before `display` overwrites `edit_`. A color or
  // visibility change that arrives while the user is typing therefore leaves the typed draft in
  // place.
  const bool nameChanged = edit.name != edit_.name;
  display(layer, edit, colorsEditable);
  if (nameChanged) syncDraftName();
}

void LayerRow::display(const TracedLayer& layer, const LayerEdit& edit, bool colorsEditable) {
  layer_ = layer;
  edit_ = edit;
  visibility_->setIcon(
      symbolIcon(edit.isHidden ? QStringLiteral("eye.slash") : QStringLiteral("eye")));
  visibility_->setToolTip(edit.isHidden ? ui::showLayerHelp() : ui::hideLayerHelp());
  visibility_->setAccessibleName(edit.isHidden ? ui::showLayerLabel() : ui::hideLayerLabel());
  // The user's color override wins; without one the well shows the traced color.
  colorWell_->setColor(displayColor(edit.color.value_or(layer.color)));
  colorWell_->setEnabled(colorsEditable);
  // The layer's hex color shows as the name while the field is empty.
  nameField_->setPlaceholderText(QString::fromStdString(layer.color.hexString()));
  resetColor_->setEnabled(edit.color.has_value());
  resetName_->setEnabled(edit.name.has_value());

  // The half-opacity effect is made once while the layer stays hidden. Setting a null effect when
  // it is shown again makes Qt delete the effect.
  if (edit.isHidden) {
    if (!graphicsEffect()) {
      auto* dimmed = new QGraphicsOpacityEffect(this);
      dimmed->setOpacity(0.5);
      setGraphicsEffect(dimmed);
    }
  } else if (graphicsEffect()) {
    setGraphicsEffect(nullptr);
  }
}

void LayerRow::syncDraftName() {
  const QSignalBlocker blocker(nameField_);
  // Signals are blocked so setting the text does not read as an edit; without a custom name the
  // field is left empty and the placeholder shows.
  nameField_->setText(edit_.name ? QString::fromStdString(*edit_.name) : QString());
}

QString LayerRow::draftName() const { return nameField_->text(); }

void LayerRow::commitName() {
  // After `detach` a commit does nothing, so the field's focus loss cannot write to a layer the
  // row no longer stands for.
  if (!change_) return;
  // QString::trimmed removes white space and line breaks at both ends.
  const QString trimmed = nameField_->text().trimmed();
  change_(ui::renameLayerAction(), [trimmed](LayerEdit& e) {
    // A name that trims to nothing clears the custom name; for example "  " resets it and the hex
    // placeholder returns.
    if (trimmed.isEmpty())
      e.name.reset();
    else
      e.name = trimmed.toStdString();
  });
}

// This drops the callback and empties the draft with signals blocked, so no later focus loss
// commits it.
void LayerRow::detach() {
  change_ = nullptr;
  const QSignalBlocker blocker(nameField_);
  nameField_->clear();
}

void LayerRow::contextMenuEvent(QContextMenuEvent* event) {
  popUpMenu(nullptr, event->globalPos());
  event->accept();
}

void LayerRow::popUpMenu(QMenu* menu, const QPoint& globalPosition) {
  // A menu still open from an earlier request is closed before a new one pops up.
  if (contextMenu_) contextMenu_->close();
  // The name field's standard edit menu gets a separator before the row's actions; otherwise a new
  // menu holds only them.
  if (menu)
    menu->addSeparator();
  else
    menu = new QMenu(this);
  menu->addAction(resetColor_);
  menu->addAction(resetName_);
  // Each menu deletes itself on close, whether it came from the field or was made here.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  contextMenu_ = menu;
  menu->popup(globalPosition);
}

bool LayerRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == nameField_ && event->type() == QEvent::ContextMenu) {
    // The field takes most of the row: its menu offers the row's actions too.
    popUpMenu(nameField_->createStandardContextMenu(),
              static_cast<QContextMenuEvent*>(event)->globalPos());
    event->accept();
    return true;
  }
  if (watched == nameField_ && event->type() == QEvent::FocusOut) {
    // Another window or a pop-up menu taking the keyboard is no end of editing.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Any other loss of focus, such as a Tab or a click on another control, commits the draft.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) commitName();
  }
  // FocusOut is not consumed, so the field still handles its own focus loss.
  return QWidget::eventFilter(watched, event);
}

}  // namespace sketchloom
