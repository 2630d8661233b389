/*
 * Draws a fixed set of named symbols as vector paths in a 24-unit box and hands them out as icons,
 * tinted pixmaps or direct paints. The static table in symbols() maps each symbol name to a
 * freedesktop icon name, which may be empty, and to a drawing that receives a Pen, a helper
 * binding a painter to a colour. paintSymbol scales that box into the largest centred square of a
 * target rectangle and runs the drawing. symbolPixmap caches the result in QPixmapCache.
 * symbolIcon prefers a desktop-theme icon and otherwise wraps the drawing in SymbolEngine, which
 * asks the palette for its colour each time it paints.
 */
#include "views/Icons.h"

#include <cmath>
#include <functional>
#include <map>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmapCache>
#include <QPolygonF>

namespace sketchloom {

namespace {

// Every drawing works in a 24 × 24 box with strokes of 1.75 units, round caps
// and joins: at 16 px that is a line of a little over one pixel, at 32 px a
// little over two, so the symbols read like the theme's at every toolbar size.
constexpr qreal box = 24.0;
constexpr qreal strokeWidth = 1.75;

// Binds the painter to one colour so each drawing supplies only geometry. stroke and fill both
// reset the painter's pen and brush, so a drawing that sets the painter itself (the dashed square)
// is overridden by the next stroke or fill call.
struct Pen {
  QPainter& p;
  QColor color;

  void stroke(const QPainterPath& path) const {
    p.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  void fill(const QPainterPath& path) const {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
  }
  void line(qreal x1, qreal y1, qreal x2, qreal y2) const {
    QPainterPath path({x1, y1});
    path.lineTo(x2, y2);
    stroke(path);
  }
  // With `closed`, the last point joins the first with a round join instead of two round caps
  // meeting at the start.
  void polyline(std::initializer_list<QPointF> points, bool closed = false) const {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    if (closed) path.closeSubpath();
    stroke(path);
  }
  void roundedRect(const QRectF& rect, qreal radius) const {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    stroke(path);
  }
  // A filled circle goes through fill with no pen, so the dot is exactly `radius` wide and not
  // grown by half a stroke.
  void circle(QPointF centre, qreal radius, bool filled = false) const {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    filled ? fill(path) : stroke(path);
  }
};

// A filled shape with a mark cut out of it, so the mark shows whatever lies
// behind the icon (as the ".fill" variants of the symbols do).
QPainterPath cutOut(const QPainterPath& shape, const QPainterPath& mark, qreal width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The mark is widened into an outline `width` across with round ends and then subtracted; a very
  // short segment, like the warning's dot, becomes a near-round hole about `width` across.
  return shape.subtracted(stroker.createStroke(mark));
}

// An open-topped box whose top edge leaves a gap of 22% of the width on each side of the centre,
// for the arrow's shaft. For {5, 10, 14, 10.5} the centre is 12 and the gap is about 3.08, so the
// top stops at about 8.92 and 15.08.
void openBoxWithArrow(const Pen& pen, const QRectF& boxRect, bool arrowUp, qreal arrowTop) {
  const qreal mid = boxRect.center().x();
  const qreal gap = boxRect.width() * 0.22;
  pen.polyline({{mid - gap, boxRect.top()},
                {boxRect.left(), boxRect.top()},
                boxRect.bottomLeft(),
                boxRect.bottomRight(),
                {boxRect.right(), boxRect.top()},
                {mid + gap, boxRect.top()}});
  // Pointing up, the shaft runs from 45% down the box (10 + 10.5 × 0.45 = 14.725 in the box above)
  // to `arrowTop`; pointing down, it runs from `arrowTop` to that same point, so the tip lands
  // inside the box.
  const qreal tip = arrowUp ? arrowTop : boxRect.top() + boxRect.height() * 0.45;
  const qreal tail = arrowUp ? boxRect.top() + boxRect.height() * 0.45 : arrowTop;
  pen.line(mid, tail, mid, tip);
  // The head's arms sit 3.5 units behind the tip: below it for an up arrow and above it for a down
  // arrow.
  const qreal head = arrowUp ? 3.5 : -3.5;
  pen.polyline({{mid - 3.5, tip + head}, {mid, tip}, {mid + 3.5, tip + head}});
}

// Lays out an 18 × 14 reference picture inside `r`, scaling x and y separately. For {3, 5, 18, 14}
// both factors are 1 and the sun sits at (8, 9.5) with radius 1.6. For the smaller angled photo
// the factors are about 0.86 and 0.89.
void photo(const Pen& pen, const QRectF& r) {
  pen.roundedRect(r, 2);
  const qreal sx = r.width() / 18.0;
  const qreal sy = r.height() / 14.0;
  const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * sx, r.top() + y * sy); };
  pen.circle(at(5, 4.5), 1.6 * sx, true);
  pen.polyline({at(0.5, 12), at(6, 7.5), at(10, 11), at(13, 8.5), at(17.5, 12.5)});
}

// The handle starts at 14.8, just past the lens edge on the diagonal (10 + 6.5/√2 ≈ 14.6), so the
// round caps do not overlap the ring. The horizontal bar is always drawn; only plus adds the
// vertical bar.
void magnifier(const Pen& pen, bool plus) {
  pen.circle({10, 10}, 6.5);
  pen.line(14.8, 14.8, 20.5, 20.5);
  pen.line(7, 10, 13, 10);
  if (plus) pen.line(10, 7, 10, 13);
}

// Two quadratic curves through control points above and below the centre give an almond outline
// around a filled pupil of radius 3.
void eye(const Pen& pen) {
  QPainterPath outline({2.5, 12});
  outline.quadTo(12, 2.5, 21.5, 12);
  outline.quadTo(12, 21.5, 2.5, 12);
  outline.closeSubpath();
  pen.stroke(outline);
  pen.circle({12, 12}, 3, true);
}

using Drawing = std::function<void(const Pen&)>;

// Built once, on the first call, as a function-local static. An empty theme name means symbolIcon
// always uses the project's own drawing. Some theme names are shared, such as "document-export"
// and "image-x-generic". Because std::map keeps its keys ordered, knownSymbolNames comes out
// sorted.
const std::map<QString, std::pair<QString, Drawing>>& symbols() {
  static const std::map<QString, std::pair<QString, Drawing>> table{
      {QStringLiteral("plus"),
       {QStringLiteral("list-add"),
        [](const Pen& pen) {
          pen.line(12, 5, 12, 19);
          pen.line(5, 12, 19, 12);
        }}},
      {QStringLiteral("sidebar.right"),
       {QStringLiteral("sidebar-show-right"),
        [](const Pen& pen) {
          pen.roundedRect({3, 5, 18, 14}, 2.5);
          pen.line(14.5, 5, 14.5, 19);
          pen.line(17, 8.5, 18.5, 8.5);
          pen.line(17, 11.5, 18.5, 11.5);
        }}},
      {QStringLiteral("rectangle.split.2x1"),
       {QString(),
        [](const Pen& pen) {
          pen.roundedRect({3, 5, 18, 14}, 2.5);
          pen.line(12, 5, 12, 19);
        }}},
      {QStringLiteral("square.on.square"),
       {QString(),
        [](const Pen& pen) {
          pen.polyline({{8, 7}, {8, 4.5}, {20, 4.5}, {20, 16.5}, {17, 16.5}});
          pen.roundedRect({4, 8, 12, 12}, 1.5);
        }}},
      {QStringLiteral("square.dashed.inset.filled"),
       {QString(),
        [](const Pen& pen) {
          // Sets the painter directly because the dash needs its own width (0.85 of a stroke,
          // about 1.49 units) and flat caps, so each dash keeps its length. Qt measures a dash
          // pattern in pen widths, so 2.0 and 1.6 give dashes of about 3 units and gaps of about
          // 2.4.
          pen.p.setPen(QPen(pen.color, strokeWidth * 0.85, Qt::CustomDashLine, Qt::FlatCap));
          QPen dashed = pen.p.pen();
          dashed.setDashPattern({2.0, 1.6});
          pen.p.setPen(dashed);
          pen.p.setBrush(Qt::NoBrush);
          pen.p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2.5, 2.5);
          QPainterPath inner;
          inner.addRoundedRect(QRectF(7.5, 7.5, 9, 9), 1.5, 1.5);
          pen.fill(inner);
        }}},
      {QStringLiteral("checkerboard.rectangle"),
       {QString(),
        [](const Pen& pen) {
          pen.roundedRect({3, 5, 18, 14}, 2.5);
          QPainterPath cells;
          // Four rows of 3.5 units and five columns of 3.6 units tile the 18 × 14 frame. Cells
          // where row + column is even are filled, and they are clipped to the rounded frame so
          // the corner cells follow its radius.
          const qreal cell = 14.0 / 4.0;
          for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 5; ++column)
              if ((row + column) % 2 == 0)
                cells.addRect(3 + column * 3.6, 5 + row * cell, 3.6, cell);
          QPainterPath inside;
          inside.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
          pen.fill(cells.intersected(inside));
        }}},
      {QStringLiteral("sun.max"),
       {QStringLiteral("weather-clear"),
        [](const Pen& pen) {
          pen.circle({12, 12}, 3.8);
          for (int ray = 0; ray < 8; ++ray) {
            // Eight rays at 45° steps, each running from radius 6.6 to radius 9, leave a gap
            // around the ring of radius 3.8.
            const double angle = ray * M_PI / 4.0;
            pen.line(12 + 6.6 * std::cos(angle), 12 + 6.6 * std::sin(angle),
                     12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle));
          }
        }}},
      {QStringLiteral("moon"),
       {QStringLiteral("weather-clear-night"),
        [](const Pen& pen) {
          QPainterPath disc;
          disc.addEllipse(QPointF(11.5, 12.5), 8, 8);
          QPainterPath bite;
          bite.addEllipse(QPointF(16.5, 8), 7, 7);
          // The disc minus the offset bite leaves a crescent, and its outline is stroked.
          pen.stroke(disc.subtracted(bite));
        }}},
      {QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
       {QString(),
        [](const Pen& pen) {
          QPainterPath curve({6, 6});
          curve.cubicTo(6, 17, 18, 7, 18, 18);
          pen.stroke(curve);
          pen.roundedRect({3.5, 3.5, 5, 5}, 1);
          pen.roundedRect({15.5, 15.5, 5, 5}, 1);
        }}},
      {QStringLiteral("square.and.arrow.up"),
       {QStringLiteral("document-send"),
        [](const Pen& pen) {
          openBoxWithArrow(pen, {5, 10, 14, 10.5}, true, 3);
        }}},
      {QStringLiteral("square.and.arrow.up.on.square"),
       {QStringLiteral("document-export"),
        [](const Pen& pen) {
          // The bracket to the right is the back square of the "on.square" pair, drawn open where
          // the front box covers it.
          pen.polyline({{17.5, 8.5}, {21, 8.5}, {21, 18}, {18, 18}});
          openBoxWithArrow(pen, {3, 10, 12.5, 10.5}, true, 3);
        }}},
      {QStringLiteral("square.and.arrow.down.on.square"),
       {QStringLiteral("document-import"),
        [](const Pen& pen) {
          pen.polyline({{17.5, 8.5}, {21, 8.5}, {21, 18}, {18, 18}});
          // Pointing down, `arrowTop` is the tail at 2.5 and the tip lands at 14.725 inside the
          // box.
          openBoxWithArrow(pen, {3, 10, 12.5, 10.5}, false, 2.5);
        }}},
      {QStringLiteral("doc.on.doc"),
       {QStringLiteral("edit-copy"),
        [](const Pen& pen) {
          pen.polyline({{9, 6.5}, {9, 3}, {19.5, 3}, {19.5, 16}, {16, 16}});
          pen.roundedRect({4.5, 7, 11, 14}, 1.5);
        }}},
      {QStringLiteral("arrow.up.doc"),
       {QStringLiteral("document-export"),
        [](const Pen& pen) {
          pen.polyline({{6, 3}, {13.5, 3}, {18, 7.5}, {18, 21}, {6, 21}}, true);
          // The folded corner of the page, over the cut made by the outline above.
          pen.polyline({{13.5, 3}, {13.5, 7.5}, {18, 7.5}});
          pen.line(12, 18, 12, 10.5);
          pen.polyline({{9.2, 13.3}, {12, 10.5}, {14.8, 13.3}});
        }}},
      {QStringLiteral("chevron.left.forwardslash.chevron.right"),
       {QStringLiteral("text-x-script"),
        [](const Pen& pen) {
          pen.polyline({{7.5, 7}, {2.5, 12}, {7.5, 17}});
          pen.polyline({{16.5, 7}, {21.5, 12}, {16.5, 17}});
          pen.line(13.8, 5, 10.2, 19);
        }}},
      {QStringLiteral("eye"), {QStringLiteral("view-reveal"), [](const Pen& pen) { eye(pen); }}},
      {QStringLiteral("eye.slash"),
       {QStringLiteral("view-conceal"),
        [](const Pen& pen) {
          eye(pen);
          // The slash over the eye marks the hidden state.
          pen.line(4, 4, 20, 20);
        }}},
      {QStringLiteral("trash"),
       {QStringLiteral("user-trash"),
        [](const Pen& pen) {
          pen.line(4, 6.5, 20, 6.5);
          pen.polyline({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
          pen.polyline({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
          pen.line(10, 10, 10.3, 17);
          pen.line(14, 10, 13.7, 17);
        }}},
      {QStringLiteral("folder"),
       {QStringLiteral("folder"),
        [](const Pen& pen) {
          pen.polyline({{3, 6}, {9, 6}, {11, 8.5}, {21, 8.5}, {21, 19}, {3, 19}}, true);
          pen.line(3, 11, 21, 11);
        }}},
      {QStringLiteral("photo"),
       {QStringLiteral("image-x-generic"),
        [](const Pen& pen) {
          photo(pen, {3, 5, 18, 14});
        }}},
      {QStringLiteral("photo.on.rectangle.angled"),
       {QStringLiteral("image-x-generic"),
        [](const Pen& pen) {
          // Only the back card is turned 9° about the box centre; save and restore keep the front
          // photo upright.
          pen.p.save();
          pen.p.translate(12, 12);
          pen.p.rotate(-9);
          pen.p.translate(-12, -12);
          pen.polyline({{5.5, 6.5}, {5.5, 3.5}, {21, 3.5}, {21, 15}, {19, 15}});
          pen.p.restore();
          photo(pen, {2.5, 8, 15.5, 12.5});
        }}},
      {QStringLiteral("plus.magnifyingglass"),
       {QStringLiteral("zoom-in"), [](const Pen& pen) { magnifier(pen, true); }}},
      {QStringLiteral("minus.magnifyingglass"),
       {QStringLiteral("zoom-out"), [](const Pen& pen) { magnifier(pen, false); }}},
      {QStringLiteral("slider.horizontal.3"),
       {QString(),
        [](const Pen& pen) {
          const qreal rows[3] = {6, 12, 18};
          const qreal knobs[3] = {15.5, 8, 13};
          for (int i = 0; i < 3; ++i) {
            pen.line(3.5, rows[i], 20.5, rows[i]);
            pen.circle({knobs[i], rows[i]}, 2.4, true);
          }
        }}},
      {QStringLiteral("square.stack.3d.up"),
       {QString(),
        [](const Pen& pen) {
          pen.polyline({{12, 3.5}, {20.5, 8}, {12, 12.5}, {3.5, 8}}, true);
          pen.polyline({{3.5, 12}, {12, 16.5}, {20.5, 12}});
          pen.polyline({{3.5, 16}, {12, 20.5}, {20.5, 16}});
        }}},
      {QStringLiteral("ellipsis.circle"),
       {QStringLiteral("view-more"),
        [](const Pen& pen) {
          pen.circle({12, 12}, 9);
          for (qreal x : {7.8, 12.0, 16.2}) pen.circle({x, 12}, 1.35, true);
        }}},
      {QStringLiteral("checkmark.circle.fill"),
       {QStringLiteral("emblem-ok"),
        [](const Pen& pen) {
          QPainterPath disc;
          disc.addEllipse(QPointF(12, 12), 9.5, 9.5);
          QPainterPath check({7.5, 12.5});
          check.lineTo(10.8, 15.5);
          check.lineTo(16.5, 8.8);
          // The check is cut out of the disc, so it shows the background rather than a second
          // colour.
          pen.fill(cutOut(disc, check, 2.2));
        }}},
      {QStringLiteral("exclamationmark.triangle.fill"),
       {QStringLiteral("dialog-warning"),
        [](const Pen& pen) {
          QPainterPath triangle;
          triangle.addPolygon(QPolygonF({{12, 2.5}, {22, 20.5}, {2, 20.5}}));
          triangle.closeSubpath();
          QPainterPathStroker round;
          round.setWidth(2.5);
          round.setJoinStyle(Qt::RoundJoin);
          // Uniting the triangle with its own 2.5-wide round-joined outline grows it by 1.25 units
          // and rounds its corners. The mark is then a bar plus a 0.1-unit segment that becomes
          // the dot.
          const QPainterPath shape = triangle.united(round.createStroke(triangle));
          QPainterPath mark({12, 8.5});
          mark.lineTo(12, 13.5);
          mark.moveTo(12, 17.2);
          mark.lineTo(12, 17.3);
          pen.fill(cutOut(shape, mark, 2.3));
        }}},
      {QStringLiteral("chevron.left"),
       {QStringLiteral("go-previous"),
        [](const Pen& pen) {
          pen.polyline({{15, 5}, {8, 12}, {15, 19}});
        }}},
      {QStringLiteral("chevron.right"),
       {QStringLiteral("go-next"),
        [](const Pen& pen) {
          pen.polyline({{9, 5}, {16, 12}, {9, 19}});
        }}},
      {QStringLiteral("xmark"),
       {QStringLiteral("window-close"),
        [](const Pen& pen) {
          pen.line(6, 6, 18, 18);
          pen.line(18, 6, 6, 18);
        }}},
  };
  return table;
}

// Read from the application palette on every call. Disabled uses the disabled button-text colour,
// Selected uses the highlighted-text colour, and Normal and Active both use the active button-text
// colour.
QColor paletteColor(QIcon::Mode mode) {
  const QPalette palette = QApplication::palette();
  if (mode == QIcon::Disabled) return palette.color(QPalette::Disabled, QPalette::ButtonText);
  if (mode == QIcon::Selected) return palette.color(QPalette::HighlightedText);
  return palette.color(QPalette::Active, QPalette::ButtonText);
}

// Draws at paint time in the palette of that moment, so a palette change
// (light to dark) recolours every icon without rebuilding it.
class SymbolEngine : public QIconEngine {
 public:
  explicit SymbolEngine(QString name) : name_(std::move(name)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    paintSymbol(*painter, name_, rect, paletteColor(mode));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // The pixmap is `size × scale` device pixels but paints in logical coordinates; for example, 16
  // × 16 at scale 2 gives a 32 × 32 pixmap drawn into a 16-unit rectangle.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, name_, QRectF(QPointF(0, 0), QSizeF(size)), paletteColor(mode));
    return pixmap;
  }

  // A vector drawing fits any size, so the requested size is the actual size.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  // A copy needs only the name, since everything else is fetched when painting.
  QIconEngine* clone() const override { return new SymbolEngine(name_); }
  QString key() const override { return QStringLiteral("sketchloom-symbol"); }
  QString iconName() override { return name_; }

 private:
  QString name_;
};

// The theme is asked only when the desktop names one; the generic fallback
// ("hicolor") holds application icons, not symbols.
bool desktopThemeAvailable() {
  const QString theme = QIcon::themeName();
  return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

}  // namespace

// Empty both for an unknown name and for a symbol with no theme name.
QString themeIconName(const QString& symbolName) {
  const auto found = symbols().find(symbolName);
  return found == symbols().end() ? QString() : found->second.first;
}

const QStringList& knownSymbolNames() {
  // Built once, in the map's key order.
  static const QStringList names = [] {
    QStringList list;
    for (const auto& [name, entry] : symbols()) list.append(name);
    return list;
  }();
  return names;
}

void paintSymbol(QPainter& painter, const QString& symbolName, const QRectF& rect,
                 const QColor& color) {
  const auto found = symbols().find(symbolName);
  // An unknown name draws nothing and leaves the painter untouched.
  if (found == symbols().end()) return;
  const qreal side = std::min(rect.width(), rect.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Moves the origin to the top-left of the centred square and scales 24 units to its side. A 40 ×
  // 20 rectangle gives a 20-unit side and a factor of about 0.83, so strokes come out about 1.46
  // px wide. save and restore keep the caller's transform, pen and render hints.
  painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
  painter.scale(side / box, side / box);
  found->second.second(Pen{painter, color});
  painter.restore();
}

QPixmap symbolPixmap(const QString& symbolName, int size, const QColor& color,
                     qreal devicePixelRatio) {
  // List rows ask for their badges on every paint; drawing a symbol joins
  // paths, which is too slow to repeat for each row of a long list.
  const QString key = QStringLiteral("sketchloom.symbol/%1/%2/%3/%4")
                          .arg(symbolName)
                          .arg(size)
                          .arg(color.rgba(), 0, 16)
                          .arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = QPixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    paintSymbol(painter, symbolName, QRectF(0, 0, size, size), color);
  }
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QIcon symbolIcon(const QString& symbolName) {
  const auto found = symbols().find(symbolName);
  if (found == symbols().end()) return QIcon();
  const QString& themeName = found->second.first;
  // The theme icon is used only when the symbol has a theme name, a desktop theme is named and
  // that theme has the icon; otherwise the own drawing is used and follows the palette.
  if (!themeName.isEmpty() && desktopThemeAvailable() && QIcon::hasThemeIcon(themeName))
    return QIcon::fromTheme(themeName);
  return QIcon(new SymbolEngine(symbolName));
}

}  // namespace sketchloom
