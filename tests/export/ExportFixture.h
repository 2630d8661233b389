#pragma once

// A model with open images whose traces are set by hand, a real settings file,
// a folder in a temporary directory, a recorder in place of the file manager
// and time that moves only when the test steps it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>

#include "../model/FakeTraceEngine.h"
#include "../model/IniFile.h"
#include "export/ExportBatchWriter.h"
#include "model/AppModel.h"
#include "model/GuiThread.h"
#include "model/TraceItem.h"

namespace sketchloom::testing {

namespace fs = std::filesystem;

// A 4 × 4 square of one colour.
inline TraceResult squareResult(const std::string& hex) {
  TracedLayer layer;
  layer.id = hex;
  layer.color = RGB{double(std::stoi(hex.substr(1, 2), nullptr, 16)),
                    double(std::stoi(hex.substr(3, 2), nullptr, 16)),
                    double(std::stoi(hex.substr(5, 2), nullptr, 16))};
  layer.contours.push_back(Contour{
      Vec{0, 0}, {Segment::line(Vec{4, 0}), Segment::line(Vec{4, 4}), Segment::line(Vec{0, 4})}});
  return TraceResult{4, 4, {layer}};
}

inline std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void putFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted; hidden names included, so a temporary file
// left behind would show.
inline std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RecordingRevealer final : public FileRevealer {
 public:
  void reveal(const QStringList& paths) override { revealed.push_back(paths); }
  std::vector<QStringList> revealed;
};

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() : settings(ini.open()), model(*settings) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    model.setFileRevealer(revealer);
    model.setScheduler(scheduler);
  }

  ~ExportTest() override {
    // Nothing in flight may outlive the test's folders.
    ExportBatchWriter::shared().waitForDone();
    backgroundPool().waitForDone();
    QCoreApplication::processEvents();
  }

  fs::path root() const { return fs::path(dir.path().toStdString()); }

  // A folder under the test's directory, made when missing.
  QString folder(const QString& relative) const {
    const QString path = QDir(dir.path()).filePath(relative);
    QDir().mkpath(path);
    return path;
  }

  // Opens an image named `name` with the trace `hex` (none: untraced), from
  // `sourcePath` when given (the file itself is left alone) or else as pasted.
  AppModel::ItemPointer open(const QString& name, std::optional<std::string> hex = "#ff0000",
                             std::optional<QString> sourcePath = std::nullopt) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    std::optional<QUrl> url;
    if (sourcePath) url = QUrl::fromLocalFile(*sourcePath);
    AppModel::ItemPointer item = TraceItem::create(image, name, url, engine);
    if (hex) item->setResult(squareResult(*hex));
    AppModel::ItemList items = model.items();
    items.push_back(item);
    model.setItems(std::move(items));
    return item;
  }

  // Runs the GUI thread's events until the batch writer and the renders are
  // idle and the condition holds.
  bool settle(const std::function<bool()>& done) {
    return processEventsUntil([&] {
      ExportBatchWriter::shared().waitForDone();
      backgroundPool().waitForDone();
      QCoreApplication::processEvents();
      return done();
    });
  }

  QString status() const { return model.statusMessage().value_or(QString()); }
  QString alert() const { return model.alertMessage().value_or(QString()); }

  IniFile ini;
  std::unique_ptr<QSettings> settings;
  ManualClock clock;
  ManualScheduler scheduler{clock};
  std::shared_ptr<RecordingRevealer> revealer = std::make_shared<RecordingRevealer>();
  std::shared_ptr<FakeTraceEngine> engine = std::make_shared<FakeTraceEngine>();
  QTemporaryDir dir;
  AppModel model;
};

}  // namespace sketchloom::testing
