#pragma once

// A model on a real settings file, with images written as real files into a
// temporary folder and a stand-in engine that answers when the test says so.

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "FakeTraceEngine.h"
#include "IniFile.h"
#include "model/AppModel.h"
#include "model/TraceItem.h"
#include "model/TraceWorkLimiter.h"

// Names in failure messages as text rather than bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace sketchloom::testing {

class IntakeFixture : public ::testing::Test {
 protected:
  IntakeFixture() : settings(ini.open()), model(*settings) {
    model.setTraceEngine(engine, &limiter);
  }

  void TearDown() override {
    // No worker may outlive the engine's latches.
    engine->traceGate.open();
    engine->measureGate.open();
    processEventsUntil([&] {
      return engine->traceGate.passed() == engine->traceGate.arrived() &&
             engine->measureGate.passed() == engine->measureGate.arrived();
    });
  }

  QString path(const QString& relative) const { return dir.filePath(relative); }
  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

  // A PNG of `width` × 3 pixels; the width tells the images apart.
  QUrl writePNG(const QString& relative, int width = 4) const {
    QImage image(width, 3, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    return QUrl::fromLocalFile(file);
  }

  QUrl writeBytes(const QString& relative, const QByteArray& bytes) const {
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(file);
  }

  QStringList names() const {
    QStringList list;
    for (const AppModel::ItemPointer& item : model.items()) list.append(item->name());
    return list;
  }

  QStringList selectedNames() const {
    QStringList list;
    for (const AppModel::ItemPointer& item : model.selectedItems()) list.append(item->name());
    return list;
  }

  UndoManager& undo() { return *model.undoManager(); }

  // Waits until every batch handed to the model's intake is in its list.
  static bool waitForIntake(const AppModel& model) {
    return processEventsUntil([&] { return !model.isAddingImages(); });
  }
  // Adds the files as a drop does and waits until they are in the list.
  void addAndWait(const QList<QUrl>& urls) {
    model.addImages(urls);
    EXPECT_TRUE(waitForIntake(model));
  }

  // Lets the trace tasks of the last insertion run and their work finish.
  void settle() {
    QCoreApplication::processEvents();
    processEventsUntil([&] {
      for (const AppModel::ItemPointer& item : model.items())
        if (item->isTracing()) return false;
      return true;
    });
  }

  QTemporaryDir dir;
  IniFile ini;
  std::unique_ptr<QSettings> settings;
  std::shared_ptr<FakeTraceEngine> engine = std::make_shared<FakeTraceEngine>();
  TraceWorkLimiter limiter;
  AppModel model;
};

}  // namespace sketchloom::testing
