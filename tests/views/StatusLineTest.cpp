// The status line of the bottom bars: one line, whole wherever it is given
// its ideal width and cut with an ellipsis below it; the check mark and the
// text in the secondary text colour, in either palette.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "AppPalette.h"
#include "views/PreviewStyle.h"
#include "views/StatusLine.h"

namespace sketchloom {
namespace {

QColor over(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                          float(top.greenF() * a + bottom.greenF() * (1 - a)),
                          float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(StatusLineTest, WholeAtItsIdealWidthCutBelowIt) {
  StatusLine line;
  const QString message = QStringLiteral("Copied SVG");
  line.setMessage(message);
  line.resize(line.sizeHint());
  EXPECT_EQ(line.shownText(), message);
  line.resize(line.sizeHint().width() - 1, line.height());
  EXPECT_TRUE(line.shownText().endsWith(QChar(0x2026)));
  EXPECT_TRUE(message.startsWith(line.shownText().chopped(1)));
  // Its least width still shows the check mark and the ellipsis.
  line.resize(line.minimumSizeHint());
  EXPECT_EQ(line.shownText(), QString(QChar(0x2026)));

  // A message of several lines stays on one.
  line.setMessage(QStringLiteral("Exported\nthree files"));
  line.resize(line.sizeHint());
  EXPECT_EQ(line.shownText(), QStringLiteral("Exported three files"));
  EXPECT_EQ(line.height(), line.sizeHint().height());
}

TEST(StatusLineTest, CheckMarkInTheSecondaryColourInEitherPalette) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const testing::AppPalette appPalette(dark);
    StatusLine line;
    const QPalette palette = line.palette();
    line.setMessage(QStringLiteral("Copied SVG"));
    line.resize(line.sizeHint());
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    const QImage picture = line.grab().toImage();
    // Inside the disc of the check mark, above the tick cut out of it.
    const QRect symbol = line.symbolRect();
    const QColor disc = picture.pixelColor(symbol.center().x(), symbol.top() + 2);
    const QColor expected = over(previewSecondaryColor(palette), palette.color(QPalette::Window));
    EXPECT_TRUE(near(disc, expected, 8))
        << disc.name().toStdString() << " instead of " << expected.name().toStdString();
  }
}

}  // namespace
}  // namespace sketchloom
