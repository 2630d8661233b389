#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

namespace sketchloom {

// The file dialogs the window opens, behind an interface so tests answer them
// without a dialog. Each call but the folder-access prompt returns at once and
// calls `done` exactly once, when the user has chosen or cancelled; a cancel
// gives an empty answer.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // Image files and folders, several at once, in the order the dialog gives.
  virtual void chooseImages(QWidget* parent, std::function<void(QList<QUrl>)> done) = 0;
  // One folder to export into.
  virtual void chooseFolder(QWidget* parent, std::function<void(std::optional<QString>)> done) = 0;
  // Where to save a file proposed as `fileName` of MIME type `mimeType`.
  virtual void chooseSaveLocation(QWidget* parent, const QString& fileName, const QString& mimeType,
                                  std::function<void(std::optional<QString>)> done) = 0;
  // Asks for consent to save in `folder`, the folder that holds an original:
  // a folder chooser that opens there and explains why. Returns only once the
  // user has answered, since the export that asks waits for the answer: the
  // chosen folder, or nothing when cancelled.
  virtual std::optional<QString> askForFolderAccess(QWidget* parent, const QString& folder) = 0;
};

// The dialogs of the application: Qt's own, window-modal, so the window's
// menus and the screenshot program see them as ordinary windows.
class QtFileDialogs : public FileDialogs {
 public:
  void chooseImages(QWidget* parent, std::function<void(QList<QUrl>)> done) override;
  void chooseFolder(QWidget* parent, std::function<void(std::optional<QString>)> done) override;
  void chooseSaveLocation(QWidget* parent, const QString& fileName, const QString& mimeType,
                          std::function<void(std::optional<QString>)> done) override;
  std::optional<QString> askForFolderAccess(QWidget* parent, const QString& folder) override;
};

}  // namespace sketchloom
