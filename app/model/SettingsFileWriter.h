#pragma once

// Writes a settings store's file on a thread of its own instead of the GUI
// thread. A store announces each change by posting itself an update request,
// and handling it writes the file there and then: a lock file and a flush to
// disk, tens of milliseconds when other programs keep the disk busy, while
// the window stalls. The writer takes that request over: the file is written
// by a second store on the same file (the two share the pending changes), and
// the request is handed back afterwards, when it only checks that the file
// is current.

#include <QObject>
#include <QSettings>
#include <QThreadPool>

namespace sketchloom {

class SettingsFileWriter : public QObject {
  Q_OBJECT

 public:
  // Watches `settings`, a store on a file, which must outlive the writer.
  explicit SettingsFileWriter(QSettings& settings, QObject* parent = nullptr);
  // Waits for a write under way; a change not yet written is written by the
  // store itself when it goes, so nothing is lost when the program ends.
  ~SettingsFileWriter() override;

  // Blocks until the writes asked for so far are done (tests, shutdown).
  void waitForWrites();

 signals:
  // A write of the file is done, on the GUI thread.
  void written();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startWrite();
  void finishWrite();

  QSettings& settings_;
  QString fileName_;
  QSettings::Format format_;
  // One thread: writes happen in the order the changes were made.
  QThreadPool pool_;
  bool writing_ = false;
  bool handingBack_ = false;
};

}  // namespace sketchloom
