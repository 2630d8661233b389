#pragma once

#include <QWidget>

#include "sketchloom/ExportFormat.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace sketchloom {

class AppModel;

// The settings window: the four export preferences with an example file
// name, how to convert images from the file manager with sketchloom-convert,
// and the folders Sketchloom may save in, each of which can be forgotten.
// Every control writes the model as the user edits it; nothing here is
// undoable and nothing is kept but the widgets.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsView(AppModel& model, QWidget* parent = nullptr);

  // Prefix, "acorn" and suffix, made safe, as a file name of the format.
  static QString exampleFileName(const QString& prefix, const QString& suffix, ExportFormat format);
  // The path with the home folder shown as "~"; a path outside it whole.
  static QString abbreviatedPath(const QString& path, const QString& home);
  // The converter beside this program, else the one on the PATH, else its
  // bare name.
  static QString converterProgram();

  // Brings the command-line instructions to the user's attention.
  void showConverterHelp();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QGroupBox* addSection(const QString& title);
  QLabel* addCaption(QVBoxLayout& layout, const QString& text);
  void syncExport();
  void syncFileNames();
  void rebuildFolders();
  void fitHeight();

  AppModel& model_;
  QVBoxLayout* sections_ = nullptr;
  QComboBox* format_ = nullptr;
  QCheckBox* saveNextToOriginals_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* suffix_ = nullptr;
  QLabel* example_ = nullptr;
  QLineEdit* command_ = nullptr;
  QGroupBox* folders_ = nullptr;
};

}  // namespace sketchloom
