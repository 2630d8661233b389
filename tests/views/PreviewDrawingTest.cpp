// Pixel probes of the preview drawings: the backdrops and their tones, the
// bitmap's interpolation and visible part, and the artwork's fills, outlines
// and node markers.

#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include "views/PainterPathSink.h"
#include "views/PreviewDrawing.h"
#include "views/VectorView.h"

namespace sketchloom {
namespace {

QImage canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

int grey(double level) { return qRound(level * 255); }

// ---- Backdrop

TEST(PreviewDrawingTest, CheckerboardOfTwentyFivePointsWithCellTen) {
  for (bool dark : {false, true}) {
    QImage image = canvas(25, 25);
    {
      QPainter painter(&image);
      paintCheckerboard(painter, QSizeF(25, 25), dark, 10);
    }
    const int square = grey(dark ? 0.22 : 0.82);
    const int base = grey(dark ? 0.16 : 0.93);
    // Three rows and three columns of cells, the last ones 5 points wide;
    // squares where row and column have equal parity.
    const int probes[] = {5, 15, 22};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        const QColor pixel = image.pixelColor(probes[column], probes[row]);
        EXPECT_EQ(pixel.red(), (row + column) % 2 == 0 ? square : base)
            << "dark " << dark << " row " << row << " column " << column;
        EXPECT_EQ(pixel.alpha(), 255);
      }
  }
  EXPECT_LT(grey(0.82), grey(0.93));  // darker squares in light appearance
  EXPECT_GT(grey(0.22), grey(0.16));  // lighter ones in dark appearance
}

TEST(PreviewDrawingTest, EmptyOrBrokenCheckerboardShowsOnlyItsBase) {
  QImage image = canvas(25, 25);
  {
    QPainter painter(&image);
    paintCheckerboard(painter, QSizeF(25, std::numeric_limits<double>::infinity()), false, 10);
  }
  EXPECT_EQ(image.pixelColor(5, 5).red(), grey(0.93));
  EXPECT_EQ(image.pixelColor(15, 15).red(), grey(0.93));
}

TEST(PreviewDrawingTest, BackdropStyles) {
  struct Case {
    PreviewBackground style;
    ColorScheme scheme;
    int topLeftCell;  // grey of the point (2, 2)
    int nextCell;     // grey of the point (12, 2)
  };
  const Case cases[] = {
      {PreviewBackground::light, ColorScheme::light, grey(0.97), grey(0.97)},
      {PreviewBackground::light, ColorScheme::dark, grey(0.97), grey(0.97)},
      {PreviewBackground::dark, ColorScheme::light, grey(0.11), grey(0.11)},
      {PreviewBackground::dark, ColorScheme::dark, grey(0.11), grey(0.11)},
      {PreviewBackground::checkerboard, ColorScheme::light, grey(0.82), grey(0.93)},
      {PreviewBackground::checkerboard, ColorScheme::dark, grey(0.22), grey(0.16)},
  };
  for (const Case& c : cases) {
    QImage image = canvas(40, 30);
    {
      QPainter painter(&image);
      // The checkerboard starts at the area's corner, not the device's.
      paintPreviewBackground(painter, QRectF(10, 10, 30, 20), c.style, 10, c.scheme);
    }
    EXPECT_EQ(image.pixelColor(12, 12).red(), c.topLeftCell) << rawValue(c.style).toStdString();
    EXPECT_EQ(image.pixelColor(22, 12).red(), c.nextCell) << rawValue(c.style).toStdString();
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
  }
}

TEST(PreviewDrawingTest, AppearanceOfAPalette) {
  QPalette light;
  light.setColor(QPalette::Window, QColor(236, 236, 236));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  EXPECT_EQ(colorSchemeOf(light), ColorScheme::light);
  EXPECT_EQ(colorSchemeOf(dark), ColorScheme::dark);
}

// ---- Bitmap

TEST(PreviewDrawingTest, InterpolationSwitchesOffOnlyWhenEnlarged) {
  EXPECT_EQ(bitmapInterpolation(4, 4), BitmapInterpolation::smooth);
  EXPECT_EQ(bitmapInterpolation(4, 5), BitmapInterpolation::none);
  EXPECT_EQ(bitmapInterpolation(4, 4.001), BitmapInterpolation::none);
  EXPECT_EQ(bitmapInterpolation(4, 2), BitmapInterpolation::smooth);
  EXPECT_EQ(bitmapInterpolation(3000, 1), BitmapInterpolation::smooth);
}

// Columns alternately black and white, opaque.
QImage stripes(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
  return image;
}

bool isPureBlackOrWhite(const QColor& c) {
  return (c.red() == 0 || c.red() == 255) && c.red() == c.green() && c.alpha() == 255;
}

TEST(PreviewDrawingTest, OnePointPastTheImageWidthGivesHardPixelEdges) {
  const QImage image = stripes(4, 4);
  QImage enlarged = canvas(5, 5);
  {
    QPainter painter(&enlarged);
    paintBitmap(painter, image, QRectF(0, 0, 5, 5));
  }
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(isPureBlackOrWhite(enlarged.pixelColor(x, 2))) << x;

  // Reduced, neighbouring pixels blend.
  QImage reduced = canvas(2, 2);
  {
    QPainter painter(&reduced);
    paintBitmap(painter, image, QRectF(0, 0, 2, 2));
  }
  EXPECT_GT(reduced.pixelColor(0, 0).red(), 40);
  EXPECT_LT(reduced.pixelColor(0, 0).red(), 215);
}

TEST(PreviewDrawingTest, StrongReductionAveragesEveryPixel) {
  // One-pixel stripes reduced 64 times: each output pixel is the mean grey,
  // not whichever stripe a sample happened to hit.
  const QImage image = stripes(1024, 64);
  QImage reduced = canvas(16, 1);
  {
    QPainter painter(&reduced);
    paintBitmap(painter, image, QRectF(0, 0, 16, 1));
  }
  for (int x = 0; x < 16; ++x) EXPECT_NEAR(reduced.pixelColor(x, 0).red(), 128, 20) << x;
}

TEST(PreviewDrawingTest, EnlargedBitmapShowsTheRightPixelsWhereverItIsClipped) {
  // A 4 × 4 image with a colour of its own per pixel, enlarged 10 times and
  // moved so that only pixels (1...2, 1...3) show, in part.
  QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.setPixelColor(x, y, QColor(x * 60, y * 60, 200));
  QImage view = canvas(20, 30);
  {
    QPainter painter(&view);
    paintBitmap(painter, image, QRectF(-15, -12, 40, 40));
  }
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) {
      const int px = (x + 15) / 10;
      const int py = (y + 12) / 10;
      // Below the image (from y = 28) nothing is drawn.
      const QColor expected = py < 4 ? QColor(px * 60, py * 60, 200) : QColor(Qt::transparent);
      ASSERT_EQ(view.pixelColor(x, y).name(QColor::HexArgb).toStdString(),
                expected.name(QColor::HexArgb).toStdString())
          << x << "," << y;
    }
}

TEST(PreviewDrawingTest, ReducedBitmapShowsTheRightPixelsWhereverItIsClipped) {
  // A gradient, red along x and green along y, reduced to 3/4 (from the
  // image itself) and to 3/10 (from a halving of it), seen whole and through
  // a small window: every pixel shows the colour of the image point under
  // its centre.
  QImage image(400, 300, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      image.setPixelColor(x, y, QColor(x * 255 / 399, y * 255 / 299, 0));
  for (double scale : {0.75, 0.3}) {
    for (const QPointF origin : {QPointF(0, 0), QPointF(-37.5, -21)}) {
      const QRectF rect(origin, QSizeF(400 * scale, 300 * scale));
      QImage view = canvas(60, 50);
      {
        QPainter painter(&view);
        paintBitmap(painter, image, rect);
      }
      for (int y = 2; y < 48; ++y)
        for (int x = 2; x < 58; ++x) {
          const double u = (x + 0.5 - origin.x()) / scale - 0.5;
          const double v = (y + 0.5 - origin.y()) / scale - 0.5;
          const QColor c = view.pixelColor(x, y);
          ASSERT_NEAR(c.red(), u * 255 / 399, 3) << scale << " at " << x << "," << y;
          ASSERT_NEAR(c.green(), v * 255 / 299, 3) << scale << " at " << x << "," << y;
        }
    }
  }
}

// ---- Artwork

Contour square(double left, double top, double side, bool clockwise) {
  Contour contour;
  contour.start = {left, top};
  const Vec corners[] = {{left + side, top}, {left + side, top + side}, {left, top + side}};
  if (clockwise) {
    for (const Vec& corner : corners) contour.segments.push_back(Segment::line(corner));
  } else {
    for (int i = 2; i >= 0; --i) contour.segments.push_back(Segment::line(corners[i]));
  }
  return contour;
}

TracedLayer layer(std::vector<Contour> contours, RGB color = {255, 0, 0}) {
  TracedLayer traced;
  traced.id = "#ff0000";
  traced.color = color;
  traced.contours = std::move(contours);
  return traced;
}

QColor opaque(const TracedLayer& traced) {
  return QColor::fromRgbF(traced.color.r / 255, traced.color.g / 255, traced.color.b / 255);
}

const QColor accent(0, 0, 255);

TEST(PreviewDrawingTest, HoleStaysOpenInEitherDirection) {
  for (bool sameDirection : {true, false}) {
    const auto paths = makeArtworkPaths(
        Artwork{20, 20, {layer({square(0, 0, 20, true), square(5, 5, 10, sameDirection)})}});
    QImage image = canvas(40, 40);
    {
      QPainter painter(&image);
      paintArtwork(painter, *paths, opaque, QRectF(0, 0, 40, 40), false, accent);
    }
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::red)) << sameDirection;
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0) << sameDirection;
    EXPECT_EQ(image.pixelColor(35, 20), QColor(Qt::red)) << sameDirection;
  }
}

TEST(PreviewDrawingTest, LayersStackInOrderAndMapIntoTheRectangle) {
  // A blue square over the left half of a red one; the artwork (10 units)
  // lands in a rectangle 30 points wide at (5, 5).
  const auto paths = makeArtworkPaths(Artwork{
      10, 10, {layer({square(0, 0, 10, true)}), layer({square(0, 0, 5, true)}, {0, 0, 255})}});
  QImage image = canvas(40, 40);
  {
    QPainter painter(&image);
    paintArtwork(painter, *paths, opaque, QRectF(5, 5, 30, 30), false, accent);
  }
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(37, 37).alpha(), 0);
}

TEST(PreviewDrawingTest, DegenerateArtworkOrRectangle) {
  const auto filled = makeArtworkPaths(Artwork{10, 10, {layer({square(0, 0, 10, true)})}});
  const auto empty = makeArtworkPaths(Artwork{10, 10, {}});
  const auto flat = makeArtworkPaths(Artwork{0, 10, {layer({square(0, 0, 10, true)})}});
  QImage image = canvas(20, 20);
  {
    QPainter painter(&image);
    // No layers; a rectangle without width collapses every layer to its origin.
    paintArtwork(painter, *empty, opaque, QRectF(0, 0, 20, 20), true, accent);
    paintArtwork(painter, *filled, opaque, QRectF(5, 5, 0, 0), false, accent);
  }
  EXPECT_EQ(image, canvas(20, 20));
  {
    // An artwork without width must not fail, whatever it shows.
    QPainter painter(&image);
    paintArtwork(painter, *flat, opaque, QRectF(0, 0, 20, 20), true, accent);
  }
}

// Counts the ellipses a painting draws: the node markers.
class EllipseCounter : public QPaintDevice {
 public:
  EllipseCounter() : engine_(this) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  int ellipses() const { return engine_.ellipses; }
  std::vector<QPointF> centres() const { return engine_.centres; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
      case PdmWidthMM:
      case PdmHeightMM:
        return 200;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 32;
    }
  }

 private:
  struct Engine : QPaintEngine {
    explicit Engine(EllipseCounter* device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawEllipse(const QRectF& rect) override {
      ++ellipses;
      centres.push_back(transform.map(rect.center()));
    }
    Type type() const override { return User; }

    EllipseCounter* device_;
    QTransform transform;
    int ellipses = 0;
    std::vector<QPointF> centres;
  };
  mutable Engine engine_;
};

TEST(PreviewDrawingTest, MarkersAtTheStartAndEachSegmentEnd) {
  // A line and a curve; the curve ends where the contour started.
  Contour contour;
  contour.start = {10, 10};
  contour.segments = {Segment::line({30, 10}), Segment::curve({40, 30}, {0, 30}, {10, 10})};
  const auto paths = makeArtworkPaths(Artwork{50, 50, {layer({contour})}});

  EllipseCounter outlined;
  {
    QPainter painter(&outlined);
    paintArtwork(painter, *paths, opaque, QRectF(0, 0, 100, 100), true, accent);
  }
  ASSERT_EQ(outlined.ellipses(), 3);
  EXPECT_EQ(outlined.centres()[0], QPointF(20, 20));
  EXPECT_EQ(outlined.centres()[1], QPointF(60, 20));
  EXPECT_EQ(outlined.centres()[2], QPointF(20, 20));

  EllipseCounter plain;
  {
    QPainter painter(&plain);
    paintArtwork(painter, *paths, opaque, QRectF(0, 0, 100, 100), false, accent);
  }
  EXPECT_EQ(plain.ellipses(), 0);
}

TEST(PreviewDrawingTest, OutlinesAndMarkersKeepTheirSizeOnScreen) {
  // A square of 10 units, shown 4 and 16 times enlarged: the outline stays
  // one point wide and a marker five points across, in the accent colour
  // around white.
  const auto paths = makeArtworkPaths(Artwork{10, 10, {layer({square(0, 0, 10, true)})}});
  for (double scale : {4.0, 16.0}) {
    const int side = int(10 * scale) + 20;
    QImage image = canvas(side, side);
    {
      QPainter painter(&image);
      paintArtwork(
          painter, *paths, [](const TracedLayer&) { return QColor(Qt::transparent); },
          QRectF(10, 10, 10 * scale, 10 * scale), true, accent);
    }
    const int mid = side / 2;
    // The top edge at y = 10: accent on the line, nothing two points off it.
    EXPECT_GT(image.pixelColor(mid, 10).blue(), 100) << scale;
    EXPECT_EQ(image.pixelColor(mid, 12).alpha(), 0) << scale;
    EXPECT_EQ(image.pixelColor(mid, 7).alpha(), 0) << scale;
    // The marker on the corner at (10, 10): white inside, ringed in accent,
    // nothing beyond its 2.5-point radius.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << scale;
    EXPECT_GT(image.pixelColor(12, 10).blue(), 100) << scale;
    EXPECT_EQ(image.pixelColor(14, 14).alpha(), 0) << scale;
  }
}

TEST(PreviewDrawingTest, PainterPathOfContoursIsEvenOdd) {
  const QPainterPath path = painterPath({square(0, 0, 20, true), square(5, 5, 10, true)});
  EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
  EXPECT_TRUE(path.contains(QPointF(2, 2)));
  EXPECT_FALSE(path.contains(QPointF(10, 10)));
  EXPECT_TRUE(painterPath({}).isEmpty());
}

// Markers are stamped in device pixels; a widget inside a window paints
// with an offset that must not move them.
TEST(PreviewDrawingTest, MarkersShowInAWidgetAwayFromTheWindowOrigin) {
  QWidget window;
  window.resize(120, 120);
  auto* view = new VectorView(&window);
  view->setGeometry(30, 40, 80, 60);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Highlight, Qt::blue);
  view->setPalette(palette);
  view->setArtwork(makeArtworkPaths(Artwork{10, 10, {layer({square(0, 0, 10, true)})}}));
  view->setFill([](const TracedLayer&) { return QColor(Qt::transparent); });
  view->setShowOutlines(true);
  view->setArtworkRect(QRectF(10, 10, 40, 40));
  window.show();
  const QImage image = window.grab().toImage();
  // The corner (10, 10) of the view is (40, 50) in the window.
  EXPECT_EQ(image.pixel(40, 50), QColor(Qt::white).rgb());
  EXPECT_GT(image.pixelColor(42, 50).blue(), 150);
}

// On a screen with two pixels per point, outlines and markers keep their
// size in points.
TEST(PreviewDrawingTest, OutlinesAndMarkersOnADenseScreen) {
  const auto paths = makeArtworkPaths(Artwork{10, 10, {layer({square(0, 0, 10, true)})}});
  QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(2);
  {
    QPainter painter(&image);
    paintArtwork(
        painter, *paths, [](const TracedLayer&) { return QColor(Qt::transparent); },
        QRectF(10, 10, 40, 40), true, accent);
  }
  // In pixels: the corner at (20, 20), the marker 10 across, the outline 2 wide.
  EXPECT_EQ(image.pixel(20, 20), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(21, 21), QColor(Qt::white).rgb());
  EXPECT_GT(image.pixelColor(24, 20).blue(), 100);
  EXPECT_EQ(image.pixelColor(28, 28).alpha(), 0);
  EXPECT_GT(image.pixelColor(60, 20).blue(), 200);
  EXPECT_GT(image.pixelColor(60, 19).blue() + image.pixelColor(60, 21).blue(), 200);
  EXPECT_EQ(image.pixelColor(60, 23).alpha(), 0);
}

}  // namespace
}  // namespace sketchloom
