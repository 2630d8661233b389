// The application icon is traced by the engine from a drawn bitmap; what the
// desktop shows must be that trace, in its flat colours.

#include <cmath>

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTextStream>

#include "views/ApplicationIcon.h"

namespace sketchloom {
namespace {

// Quantising moves a flat colour by a unit or two at most.
bool hasLayerNear(const Artwork& art, const RGB& color) {
  for (const TracedLayer& layer : art.layers) {
    if (std::abs(layer.color.r - color.r) <= 3 && std::abs(layer.color.g - color.g) <= 3 &&
        std::abs(layer.color.b - color.b) <= 3)
      return true;
  }
  return false;
}

TEST(ApplicationIconTest, TracesTileThreadAndNodesIntoLayers) {
  const Artwork& art = ApplicationIcon::artwork();
  EXPECT_EQ(art.width, 256);
  EXPECT_EQ(art.height, 256);
  EXPECT_EQ(art.layers.size(), 3u);
  EXPECT_TRUE(hasLayerNear(art, RGB{0x2f, 0x5b, 0xd8})) << "tile";
  EXPECT_TRUE(hasLayerNear(art, RGB{0xff, 0xff, 0xff})) << "thread";
  EXPECT_TRUE(hasLayerNear(art, RGB{0xff, 0x8a, 0x3d})) << "nodes";
}

TEST(ApplicationIconTest, RendersTheTraceAtEveryThemeSize) {
  for (int size : {16, 48, 256}) {
    const QImage image = ApplicationIcon::render(size);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corners stay transparent at " << size;
    // Left of the thread, inside the tile: the tile's blue.
    const QColor tile = image.pixelColor(size * 40 / 256, size * 128 / 256);
    EXPECT_NEAR(tile.red(), 0x2f, 8) << size;
    EXPECT_NEAR(tile.blue(), 0xd8, 8) << size;
    // The round node at the thread's start: orange.
    const QColor node = image.pixelColor(size * 72 / 256, size * 178 / 256);
    EXPECT_NEAR(node.red(), 0xff, 8) << size;
    EXPECT_NEAR(node.green(), 0x8a, 12) << size;
  }
  EXPECT_NE(ApplicationIcon::svg().find("<path"), std::string::npos);
}

// File managers offer Sketchloom for these types: each must be one the
// decoder really reads.
TEST(DesktopEntryTest, OffersOnlyTypesTheDecoderReads) {
  for (const char* name :
       {"/app/desktop/sketchloom.desktop", "/app/desktop/sketchloom-convert.desktop"}) {
    QFile file(QStringLiteral(SKETCHLOOM_SOURCE_DIR) + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    QStringList types;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
      const QString line = lines.readLine();
      if (line.startsWith("MimeType=")) types = line.mid(9).split(';', Qt::SkipEmptyParts);
    }
    ASSERT_FALSE(types.isEmpty()) << name;
    EXPECT_TRUE(types.contains("image/png"));
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : types) {
      EXPECT_TRUE(readable.contains(type.toLatin1())) << type.toStdString();
    }
  }
}

}  // namespace
}  // namespace sketchloom
