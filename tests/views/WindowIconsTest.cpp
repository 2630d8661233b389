// Every symbol the window names draws something crisp in the palette's text
// colour, at toolbar sizes, in a light and a dark palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include "views/Icons.h"

namespace sketchloom {
namespace {

// Counts every pixel with any alpha above zero, so faint antialiased edges count as ink just as
// solid strokes do, and a fully transparent image gives 0.
int inkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

// Each name must be listed by knownSymbolNames, give a non-null icon, and draw an amount of ink
// within bounds at 16 and 32 px.
TEST(WindowIconsTest, EverySymbolTheWindowUsesHasADrawing) {
  const QStringList used = {"plus",
                            "rectangle.split.2x1",
                            "square.on.square",
                            "square.dashed.inset.filled",
                            "checkerboard.rectangle",
                            "sun.max",
                            "moon",
                            "point.topleft.down.to.point.bottomright.curvepath",
                            "square.and.arrow.up.on.square",
                            "sidebar.right",
                            "square.and.arrow.down.on.square",
                            "exclamationmark.triangle.fill",
                            "checkmark.circle.fill",
                            "photo",
                            "photo.on.rectangle.angled",
                            "chevron.left.forwardslash.chevron.right",
                            "doc.on.doc",
                            "square.and.arrow.up",
                            "arrow.up.doc",
                            "slider.horizontal.3",
                            "square.stack.3d.up",
                            "ellipsis.circle",
                            "eye",
                            "eye.slash",
                            "trash",
                            "folder",
                            "plus.magnifyingglass",
                            "minus.magnifyingglass",
                            "chevron.left",
                            "chevron.right"};
  for (const QString& name : used) {
    EXPECT_TRUE(knownSymbolNames().contains(name)) << name.toStdString();
    EXPECT_FALSE(symbolIcon(name).isNull()) << name.toStdString();
    for (int size : {16, 32}) {
      const QImage image = symbolPixmap(name, size, Qt::black).toImage();
      const int inked = inkedPixels(image);
      // With integer division the floor is more than 12 of 256 pixels at 16 px and more than 51 of
      // 1024 at 32 px, so an icon that draws next to nothing fails.
      EXPECT_GT(inked, size * size / 20) << name.toStdString() << " at " << size;
      // The ceiling is under 230 of 256 at 16 px and under 921 of 1024 at 32 px, so a near-solid
      // block fails even though it is drawn.
      EXPECT_LT(inked, size * size * 9 / 10) << name.toStdString() << " at " << size;
    }
  }
  // Names outside the known set give a null icon.
  EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
}

// The trash icon is drawn under a black ButtonText and then under a light grey one, so the colour
// must follow the palette and cannot be fixed.
TEST(WindowIconsTest, DrawnIconsTakeThePalettesTextColour) {
  // The application palette is global, so it is kept here and restored at the end for the tests
  // that run after this one.
  const QPalette saved = QApplication::palette();
  for (const QColor& text : {QColor(Qt::black), QColor(230, 230, 230)}) {
    QPalette palette = saved;
    palette.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(palette);
    const QImage image = symbolIcon("trash").pixmap(32, 32).toImage();
    bool found = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Only fully opaque pixels are compared, because partly transparent edge pixels blend the
        // stroke colour with the background.
        if (pixel.alpha() == 255) {
          found = true;
          EXPECT_EQ(pixel.rgb(), text.rgb());
        }
      }
    // Without this check, an icon with no opaque pixel at all would pass the colour check with
    // nothing to compare.
    EXPECT_TRUE(found) << "solid strokes at 32 px";
  }
  QApplication::setPalette(saved);
}

}  // namespace
}  // namespace sketchloom
