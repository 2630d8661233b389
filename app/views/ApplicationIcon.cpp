/*
 * Builds the application icon by drawing a bitmap with QPainter, tracing it into artwork, and
 * painting that artwork back into bitmaps with Cairo or writing it out as SVG. artwork() traces on
 * its first call and reuses the static result afterwards. render, svg and icon all read from that
 * result.
 */
#include "views/ApplicationIcon.h"

#include <cairo.h>

#include <QPainter>
#include <QPainterPath>

#include "sketchloom/CairoPath.h"
#include "sketchloom/Framing.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/SVGWriter.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::ApplicationIcon {

namespace {

// Flat colours only: each becomes one traced layer.
const QColor tileColor(0x2f, 0x5b, 0xd8);
const QColor threadColor(0xff, 0xff, 0xff);
const QColor nodeColor(0xff, 0x8a, 0x3d);

}  // namespace

QImage sourceBitmap(int size) {
  QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawing uses a 256-unit space scaled to the requested size; at size 128 every coordinate and
  // pen width is halved.
  painter.scale(size / 256.0, size / 256.0);

  // A rounded tile with the margin the desktop's icon grid expects.
  painter.setPen(Qt::NoPen);
  painter.setBrush(tileColor);
  painter.drawRoundedRect(QRectF(20, 20, 216, 216), 50, 50);

  // One smooth thread running between two handles: a curve and its nodes.
  QPainterPath thread;
  thread.moveTo(72, 178);
  thread.cubicTo(72, 96, 184, 160, 184, 78);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(threadColor, 22, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(thread);

  painter.setPen(Qt::NoPen);
  painter.setBrush(nodeColor);
  painter.drawEllipse(QPointF(72, 178), 22, 22);
  painter.drawRoundedRect(QRectF(162, 56, 44, 44), 8, 8);
  painter.end();
  return image;
}

const Artwork& artwork() {
  static const Artwork traced = [] {
    const QImage bitmap = sourceBitmap();
    const auto planar = ImageBitmap::fromPremultipliedRGBA(bitmap.constBits(), bitmap.width(),
                                                           bitmap.height(), bitmap.bytesPerLine());
    // A bitmap that cannot be converted yields an empty TraceResult, which is still framed rather
    // than treated as an error.
    TraceResult result = planar ? Tracer::trace(*planar) : TraceResult{};
    return Framing::apply(std::move(result), FrameOptions{});
  }();
  return traced;
}

QImage render(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const Artwork& art = artwork();
  // Artwork without a positive size returns the cleared image, which also keeps the scale below
  // from dividing by zero.
  if (art.width <= 0 || art.height <= 0) return image;

  // Cairo's ARGB32 is QImage's premultiplied ARGB32, so it paints in place.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.bits(), CAIRO_FORMAT_ARGB32, size, size, static_cast<int>(image.bytesPerLine()));
  cairo_t* cr = cairo_create(surface);
  // Maps artwork units to pixels on each axis; e.g. artwork 256 wide rendered at 32 scales by
  // 0.125.
  cairo_scale(cr, size / art.width, size / art.height);
  // With even-odd filling, a contour lying inside another one cuts a hole in it rather than
  // filling it again.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const TracedLayer& layer : art.layers) {
    // Each layer starts a fresh path, so cairo_fill paints only that layer's contours in its own
    // colour.
    cairo_new_path(cr);
    CairoPathSink sink(cr);
    Contour::makePath(layer.contours, sink);
    cairo_set_source_rgba(cr, layer.color.r / 255, layer.color.g / 255, layer.color.b / 255,
                          layer.opacity);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

std::string svg() { return SVGWriter::svg(artwork(), OutputOptions{}); }

QIcon icon() {
  QIcon icon;
  // Each size is rendered separately from the vector artwork rather than scaled down from one
  // large bitmap.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(render(size)));
  return icon;
}

}  // namespace sketchloom::ApplicationIcon
