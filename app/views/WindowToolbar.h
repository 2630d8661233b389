#pragma once

#include <QKeySequence>
#include <QToolBar>

#include "model/CompareMode.h"
#include "model/PreviewBackground.h"

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace sketchloom {

class AppModel;

// The main window's toolbar: Add Images at the leading side; the comparison
// mode, the preview background, the outlines, Export All and the inspector at
// the trailing side. Every control shows the model's value and writes back
// only what the user clicked.
class WindowToolbar : public QToolBar {
  Q_OBJECT

 public:
  explicit WindowToolbar(AppModel& model, QWidget* parent = nullptr);

  // The key combinations of the menu commands the help texts name.
  static QKeySequence addImagesKeys() { return QKeySequence(Qt::CTRL | Qt::Key_O); }
  static QKeySequence compareKeys(int index) {
    return QKeySequence(Qt::CTRL | (Qt::Key_1 + index));
  }
  static QKeySequence outlinesKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L); }
  static QKeySequence exportAllKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }
  static QKeySequence inspectorKeys() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I); }

  QToolButton* addImagesButton() const { return addImages_; }
  QWidget* compareControl() const { return compare_; }
  QAbstractButton* compareButton(CompareMode mode) const;
  QWidget* backgroundControl() const { return background_; }
  QAbstractButton* backgroundButton(PreviewBackground background) const;
  QToolButton* outlinesButton() const { return outlines_; }
  QToolButton* exportAllButton() const { return exportAll_; }
  QToolButton* inspectorButton() const { return inspector_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showModel();
  void updateExportAll();
  void watchResults();

  AppModel& model_;
  QToolButton* addImages_;
  QWidget* compare_;
  QButtonGroup* compareGroup_;
  QWidget* background_;
  QButtonGroup* backgroundGroup_;
  QToolButton* outlines_;
  QToolButton* exportAll_;
  QToolButton* inspector_;
};

}  // namespace sketchloom
