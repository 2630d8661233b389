/*
 * Turns five AppModel states into dialogs. Each change signal runs a show method, which opens the
 * matching dialog when its state is set, and every way of closing that dialog writes the state
 * back to cleared. File dialogs go through FileDialogs, and each callback is guarded by a QPointer
 * to this object in case it arrives after the object is gone. The open flags ignore a second
 * request while a dialog is pending. The prompt and alert pointers null themselves when their
 * self-deleting widgets go.
 */
#include "views/WindowPanels.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/AppModel.h"
#include "views/FileDialogs.h"
#include "views/Icons.h"
#include "views/UiText.h"

namespace sketchloom {

class SavePresetPrompt : public QDialog {
 public:
  SavePresetPrompt(AppModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowTitle(text::savePresetTitle());
    auto* title = new QLabel(text::savePresetTitle(), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* message = new QLabel(text::savePresetMessage(), this);
    message->setWordWrap(true);

    name_ = new QLineEdit(this);
    name_->setPlaceholderText(text::savePresetNameField());
    name_->setAccessibleName(text::savePresetNameField());
    name_->setText(model_.newPresetName());
    name_->selectAll();

    buttons_ = new QDialogButtonBox(this);
    save_ = buttons_->addButton(text::savePresetSave(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons_->addButton(text::savePresetCancel(), QDialogButtonBox::RejectRole);
    save_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(2);
    layout->addWidget(name_);
    layout->addSpacing(6);
    layout->addWidget(buttons_);
    setFixedWidth(360);

    // textEdited fires only for the user's typing, never for setText, so writing the name into the
    // model cannot echo back here.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
      model_.setNewPresetName(text);
      updateSave();
    });
    connect(&model_, &AppModel::newPresetNameChanged, this, [this] {
      // When the model only echoes the field's own edit, the text is left alone, which keeps the
      // cursor and selection where they are.
      if (name_->text() == model_.newPresetName()) return;
      const QSignalBlocker blocker(name_);
      name_->setText(model_.newPresetName());
      updateSave();
    });
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
      // A name that is empty or only white space never reaches savePreset, whichever way the
      // dialog was accepted.
      if (!canSave()) return;
      model_.savePreset(model_.newPresetName());
      accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The initial state follows the model's name as loaded, so a blank name starts with Save
    // disabled.
    updateSave();
  }

  QLineEdit* nameField() const { return name_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  bool canSave() const { return !model_.newPresetName().trimmed().isEmpty(); }
  void updateSave() { save_->setEnabled(canSave()); }

  AppModel& model_;
  QLineEdit* name_;
  QDialogButtonBox* buttons_;
  QPushButton* save_;
  QPushButton* cancel_;
};

WindowPanels::WindowPanels(AppModel& model, FileDialogs& dialogs, QWidget& window, QObject* parent)
    : QObject(parent), model_(model), dialogs_(dialogs), window_(window) {
  connect(&model_, &AppModel::showingImporterChanged, this, &WindowPanels::showImporter);
  connect(&model_, &AppModel::showingFolderPickerChanged, this, &WindowPanels::showFolderPicker);
  connect(&model_, &AppModel::exportDocumentChanged, this, &WindowPanels::showSaveDialog);
  connect(&model_, &AppModel::showingSavePresetChanged, this, &WindowPanels::showSavePreset);
  connect(&model_, &AppModel::alertMessageChanged, this, &WindowPanels::showAlert);
}

WindowPanels::~WindowPanels() {
  // Both dialogs are children of the window, which may outlive this object, so they are deleted
  // here. A pointer already nulled by WA_DeleteOnClose makes delete do nothing.
  delete prompt_;
  delete alert_;
}

QDialog* WindowPanels::savePresetPrompt() const { return prompt_; }
QLineEdit* WindowPanels::savePresetNameField() const {
  return prompt_ ? prompt_->nameField() : nullptr;
}
QPushButton* WindowPanels::savePresetSaveButton() const {
  return prompt_ ? prompt_->saveButton() : nullptr;
}
QPushButton* WindowPanels::savePresetCancelButton() const {
  return prompt_ ? prompt_->cancelButton() : nullptr;
}
QMessageBox* WindowPanels::alert() const { return alert_; }

void WindowPanels::showImporter() {
  // The change signal fires both when the state is set and when it is cleared; this returns on a
  // clear and while a picker is already pending.
  if (!model_.showingImporter() || importerOpen_) return;
  importerOpen_ = true;
  QPointer<WindowPanels> self(this);
  dialogs_.chooseImages(&window_, [self](QList<QUrl> urls) {
    if (!self) return;
    // The flag is cleared before the model, so the showingImporterChanged signal raised by the
    // next line finds the state false and returns.
    self->importerOpen_ = false;
    self->model_.setShowingImporter(false);
    // An empty list means the picker was cancelled, so nothing is added.
    if (!urls.isEmpty()) self->model_.addImages(urls);
  });
}

void WindowPanels::showFolderPicker() {
  if (!model_.showingFolderPicker() || folderPickerOpen_) return;
  folderPickerOpen_ = true;
  QPointer<WindowPanels> self(this);
  dialogs_.chooseFolder(&window_, [self](std::optional<QString> folder) {
    if (!self) return;
    self->folderPickerOpen_ = false;
    self->model_.setShowingFolderPicker(false);
    // A cancel leaves the waiting batch as it is, for the next request to
    // replace.
    if (folder) self->model_.exportPending(*folder);
  });
}

void WindowPanels::showSaveDialog() {
  if (!model_.exportDocument() || saveDialogOpen_) return;
  saveDialogOpen_ = true;
  // The document is copied so the callback still has it if the model's value changes or is cleared
  // while the dialog is open.
  const ExportFile document = *model_.exportDocument();
  QPointer<WindowPanels> self(this);
  dialogs_.chooseSaveLocation(&window_, document.filename, document.contentType,
                              [self, document](std::optional<QString> path) {
                                if (!self) return;
                                self->saveDialogOpen_ = false;
                                // The newest document when another export replaced it meanwhile.
                                const ExportFile written =
                                    self->model_.exportDocument().value_or(document);
                                // Clearing the state raises exportDocumentChanged again, and
                                // showSaveDialog then returns at once because the document is now
                                // empty. Any export requested while this dialog was open was
                                // ignored by the open flag, and it is the one written here.
                                self->model_.setExportDocument(std::nullopt);
                                if (!path) return;
                                // write returns a failure message, or nothing on success, and a
                                // failure becomes the alert.
                                if (const auto failure = written.write(*path))
                                  self->model_.setAlertMessage(*failure);
                              });
}

void WindowPanels::showSavePreset() {
  if (!model_.showingSavePreset()) {
    // reject() leads to finished, which sets the already cleared state once more.
    if (prompt_) prompt_->reject();
    return;
  }
  if (prompt_) return;
  prompt_ = new SavePresetPrompt(model_, &window_);
  // The prompt deletes itself on close, so prompt_ becomes null and the next request builds a
  // fresh prompt filled with the model's current name.
  prompt_->setAttribute(Qt::WA_DeleteOnClose);
  prompt_->setWindowModality(Qt::WindowModal);
  // finished covers Save, Cancel, Escape and closing the window, so the state is always cleared.
  connect(prompt_, &QDialog::finished, this, [this] { model_.setShowingSavePreset(false); });
  prompt_->open();
}

void WindowPanels::showAlert() {
  const auto& message = model_.alertMessage();
  if (!message) {
    // Closing through done() runs the finished handler, which clears a message that is already
    // clear.
    if (alert_) alert_->done(QMessageBox::Ok);
    return;
  }
  // Shown as it stands: the message is data, never markup.
  const QString messageText =
      message->toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  // A new message while an alert is open replaces its text rather than opening a second alert.
  if (alert_) {
    alert_->setInformativeText(messageText);
    return;
  }
  alert_ = new QMessageBox(&window_);
  // Self-deletion nulls alert_ on close, so the next message builds a new box.
  alert_->setAttribute(Qt::WA_DeleteOnClose);
  alert_->setWindowModality(Qt::WindowModal);
  alert_->setIconPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 44,
                                     QColor(0xf0, 0x9a, 0x1a), alert_->devicePixelRatioF()));
  alert_->setWindowTitle(text::alertTitle());
  alert_->setText(QStringLiteral("<b>%1</b>").arg(text::alertTitle().toHtmlEscaped()));
  alert_->setTextFormat(Qt::RichText);
  alert_->setInformativeText(messageText);
  // Room for a sentence on one line before it wraps.
  if (auto* label = alert_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    label->setMinimumWidth(300);
  QPushButton* ok = alert_->addButton(text::alertOK(), QMessageBox::AcceptRole);
  // With OK as both the default and the escape button, Return and Escape each dismiss the alert
  // through finished.
  alert_->setDefaultButton(ok);
  alert_->setEscapeButton(ok);
  // Every way the alert closes clears the message, so the same message can be raised again later.
  connect(alert_, &QDialog::finished, this, [this] { model_.setAlertMessage(std::nullopt); });
  alert_->open();
}

}  // namespace sketchloom
