/*
 * Wraps the Qt clipboard as the Pasteboard, counting each dataChanged signal so a copier can tell
 * whether anything wrote after it.
 */
#include "export/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sketchloom {

SystemPasteboard& SystemPasteboard::general() {
  static SystemPasteboard* pasteboard = new SystemPasteboard;
  return *pasteboard;
}

SystemPasteboard::SystemPasteboard() {
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++changeCount_; });
}

void SystemPasteboard::setContents(std::unique_ptr<QMimeData> contents) {
  // The clipboard takes ownership of the MIME data, so it is released here rather than deleted.
  QGuiApplication::clipboard()->setMimeData(contents.release());
}

}  // namespace sketchloom
