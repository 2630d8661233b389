#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QWidget;

namespace sketchloom {

class AppModel;
class FileDialogs;

// The Save Preset prompt: a name field, "Save" and "Cancel". "Save" is
// enabled exactly while the name, trimmed of white space and line breaks at
// both ends, is not empty.
class SavePresetPrompt;

// The window's panels and alerts, each shown while its model state is set and
// clearing that state when it closes, however it closes: the image picker
// (showingImporter), the folder picker of a batch export
// (showingFolderPicker), the Save Preset prompt (showingSavePreset), the save
// dialog of a single-file export (exportDocument) and the alert "Something
// went wrong" (alertMessage).
class WindowPanels : public QObject {
  Q_OBJECT

 public:
  WindowPanels(AppModel& model, FileDialogs& dialogs, QWidget& window, QObject* parent = nullptr);
  ~WindowPanels() override;

  // What is open now (for tests and screenshots); null when closed.
  QDialog* savePresetPrompt() const;
  QLineEdit* savePresetNameField() const;
  QPushButton* savePresetSaveButton() const;
  QPushButton* savePresetCancelButton() const;
  QMessageBox* alert() const;
  bool isImporterOpen() const { return importerOpen_; }
  bool isFolderPickerOpen() const { return folderPickerOpen_; }
  bool isSaveDialogOpen() const { return saveDialogOpen_; }

 private:
  void showImporter();
  void showFolderPicker();
  void showSaveDialog();
  void showSavePreset();
  void showAlert();

  AppModel& model_;
  FileDialogs& dialogs_;
  QWidget& window_;
  bool importerOpen_ = false;
  bool folderPickerOpen_ = false;
  bool saveDialogOpen_ = false;
  QPointer<SavePresetPrompt> prompt_;
  QPointer<QMessageBox> alert_;
};

}  // namespace sketchloom
