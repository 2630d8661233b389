#include "model/SettingsFileWriter.h"

#include <new>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace sketchloom {

SettingsFileWriter::SettingsFileWriter(QSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      fileName_(settings.fileName()),
      format_(settings.format()) {
  pool_.setMaxThreadCount(1);
  // The thread stays for the next change rather than being made anew.
  pool_.setExpiryTimeout(-1);
  settings_.installEventFilter(this);
}

SettingsFileWriter::~SettingsFileWriter() {
  settings_.removeEventFilter(this);
  pool_.waitForDone();
}

void SettingsFileWriter::waitForWrites() {
  pool_.waitForDone();
  // The answer of the last write hands the request back to the store.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool SettingsFileWriter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &settings_ || event->type() != QEvent::UpdateRequest || handingBack_)
    return QObject::eventFilter(watched, event);
  // The store posts no further request until this one is handled, so a
  // write under way needs no second one: changes made meanwhile are written
  // when the request is handed back.
  if (!writing_) startWrite();
  return true;
}

void SettingsFileWriter::startWrite() {
  writing_ = true;
  pool_.start([fileName = fileName_, format = format_, self = QPointer(this)] {
    try {
      // Opening the store syncs it, which writes the changes the GUI
      // thread's store has made on the file they share.
      QSettings store(fileName, format);
      store.sync();
    } catch (const std::bad_alloc&) {
      // Unwritten for now: the request handed back writes again.
    }
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (self) self->finishWrite();
        },
        Qt::QueuedConnection);
  });
}

void SettingsFileWriter::finishWrite() {
  writing_ = false;
  // Handled by the store now, the request finds the file current and ends
  // its wait for a write; changes made since are written by it.
  handingBack_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&settings_, &request);
  handingBack_ = false;
  emit written();
}

}  // namespace sketchloom
