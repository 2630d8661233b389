#pragma once

// One layer of the selected image in the inspector: a visibility button, a
// colour well, the name field and a delete button, with a context menu that
// resets the colour or the name wherever the row is clicked (in the name
// field, after the field's own editing commands). The row changes nothing itself: every edit
// goes through the `change` it was given, under its undo name. All it keeps
// is the name being typed.

#include <functional>
#include <string>

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "model/AppModel.h"
#include "model/LayerEdit.h"
#include "sketchloom/Geometry.h"

class QAction;
class QLineEdit;
class QToolButton;

namespace sketchloom {

class ColorWell;

class LayerRow : public QWidget {
  Q_OBJECT

 public:
  using Change = std::function<void(const QString& actionName, const AppModel::LayerChange&)>;

  // `identity` names the row: the image's id, "-", the layer's id.
  LayerRow(const QString& identity, const TracedLayer& layer, const LayerEdit& edit,
           bool colorsEditable, Change change, QWidget* parent = nullptr);
  ~LayerRow() override;

  // Shows the layer as the model has it now. The name being typed follows
  // only a change of the stored name.
  void setLayer(const TracedLayer& layer, const LayerEdit& edit, bool colorsEditable);

  // Stores the typed name, trimmed; an empty one removes the name.
  void commitName();
  // Forgets the name being typed and stops reporting: the row is going away
  // and its draft must reach nothing.
  void detach();

  QString draftName() const;
  const LayerEdit& edit() const { return edit_; }

  QToolButton* visibilityButton() const { return visibility_; }
  ColorWell* colorWell() const { return colorWell_; }
  QLineEdit* nameField() const { return nameField_; }
  QToolButton* deleteButton() const { return delete_; }
  QAction* resetColorAction() const { return resetColor_; }
  QAction* resetNameAction() const { return resetName_; }
  // The context menu, while it is open.
  QMenu* contextMenu() const { return contextMenu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Opens `menu` (a new one when null) with the row's actions at the end.
  void popUpMenu(QMenu* menu, const QPoint& globalPosition);
  void display(const TracedLayer& layer, const LayerEdit& edit, bool colorsEditable);
  void syncDraftName();

  TracedLayer layer_;
  LayerEdit edit_;
  Change change_;
  QToolButton* visibility_;
  ColorWell* colorWell_;
  QLineEdit* nameField_;
  QToolButton* delete_;
  QAction* resetColor_;
  QAction* resetName_;
  QPointer<QMenu> contextMenu_;
};

}  // namespace sketchloom
