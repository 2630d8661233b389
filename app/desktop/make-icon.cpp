// Writes Sketchloom's icon into a desktop icon theme folder: the traced
// artwork as the scalable SVG and rendered at every fixed theme size.
//
//   sketchloom-make-icon OUTDIR  ->  OUTDIR/hicolor/{16x16,...,512x512,scalable}/apps/

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "views/ApplicationIcon.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: sketchloom-make-icon OUTDIR\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");

  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const QString folder = root + QStringLiteral("%1x%1/apps").arg(size);
    // The || stops at the first failure, so a folder that cannot be made is never rendered into.
    // Sizes written before a failure stay on disk.
    if (!QDir().mkpath(folder) || !sketchloom::ApplicationIcon::render(size).save(
                                      folder + QStringLiteral("/sketchloom.png"))) {
      std::fprintf(stderr, "sketchloom-make-icon: couldn't write the %dx%d icon\n", size, size);
      return 1;
    }
  }

  const QString scalable = root + QStringLiteral("scalable/apps");
  QFile svg(scalable + QStringLiteral("/sketchloom.svg"));
  const std::string text = sketchloom::ApplicationIcon::svg();
  // A short write counts as a failure, because the byte count is compared with the full text
  // length.
  if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly) ||
      svg.write(text.data(), qint64(text.size())) != qint64(text.size())) {
    std::fprintf(stderr, "sketchloom-make-icon: couldn't write the scalable icon\n");
    return 1;
  }
  return 0;
}
