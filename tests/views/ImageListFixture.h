#pragma once

// A model on a real settings file with images whose traces are set by hand,
// drag-out files in a temporary folder, and helpers that let background work
// finish; shared by the image list, selection grid and output menu tests.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include "ModelFixture.h"
#include "export/DragFolder.h"

namespace sketchloom::testing {

// Two squares on a 20 × 20 canvas, red and blue.
inline TraceResult twoSquareResult() {
  auto square = [](double x, double y, double size) {
    return Contour{{x, y},
                   {Segment::line({x + size, y}), Segment::line({x + size, y + size}),
                    Segment::line({x, y + size}), Segment::line({x, y})}};
  };
  return TraceResult{20,
                     20,
                     {TracedLayer{"#ff0000", {255, 0, 0}, {square(2, 2, 6)}, 1, std::nullopt},
                      TracedLayer{"#0000ff", {0, 0, 255}, {square(10, 10, 8)}, 1, std::nullopt}}};
}

// Records what the file manager was asked to show.
class RevealRecorder final : public FileRevealer {
 public:
  void reveal(const QStringList& paths) override { revealed.push_back(paths); }
  std::vector<QStringList> revealed;
};

class ImageListFixture : public ModelFixture {
 protected:
  ImageListFixture() : dragFolder(QDir(temporary.path()).filePath(QStringLiteral("Drag"))) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    model.setDragFolder(dragFolder);
  }

  ~ImageListFixture() override {
    engine->traceGate.open();
    engine->measureGate.open();
    settle();
  }

  // An open image of `width` × `height` pixels, traced (the two squares) unless
  // `traced` is false, from a file when `fromFile` (the file is not read).
  AppModel::ItemPointer openImage(const QString& name, bool traced = true, bool fromFile = true,
                                  int width = 20, int height = 20) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(40, 120, 200));
    std::optional<QUrl> url;
    if (fromFile) url = QUrl::fromLocalFile(QDir(temporary.path()).filePath(name + ".png"));
    AppModel::ItemPointer item(TraceItem::create(image, name, url, engine, limiter));
    if (traced) item->setResult(twoSquareResult());
    open({item});
    return item;
  }

  // Lets every background job finish and its answer arrive.
  static void settle() { drainBackgroundPool(); }

  // Every file under the drag folder, relative to it.
  QStringList dragFiles() const {
    QStringList files;
    QDirIterator it(dragFolder.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dragFolder.path()).relativeFilePath(it.next());
    files.sort();
    return files;
  }

  QTemporaryDir temporary;
  DragFolder dragFolder;
};

}  // namespace sketchloom::testing
