#include "sketchloom/PDFWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "sketchloom/CairoPath.h"

namespace sketchloom::SVGWriter {

namespace {

cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<Bytes*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A channel on 0...255 as Cairo's 0...1; what is not a number is 0.
double unitChannel(double v) { return std::isnan(v) ? 0 : std::clamp(v / 255, 0.0, 1.0); }

// An opacity that is not a number counts as opaque, as in the text formats,
// which write fill-opacity only for an opacity below 1.
double unitAlpha(double opacity) { return std::isnan(opacity) ? 1 : std::clamp(opacity, 0.0, 1.0); }

RGB fillColor(const TracedLayer& layer, const OutputOptions& options) {
  switch (options.fill) {
    case FillOption::currentColor:
      return RGB{0, 0, 0};
    case FillOption::custom:
      return options.customColor;
    case FillOption::detected:
      break;
  }
  return layer.color;
}

// A page side: at least 0.01 point, so a zero-width canvas still gives a page.
double pageSide(double side) { return std::isfinite(side) ? std::max(0.01, side) : 0.01; }

}  // namespace

Bytes pdf(const Artwork& artwork, const OutputOptions& options) {
  Bytes bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      appendToBytes, &bytes, pageSide(artwork.width), pageSide(artwork.height));
  // Cairo stamps the creation time into the document information; without it
  // the same artwork always gives the same bytes.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, nullptr);

  // Cairo's PDF user space already has its origin at the top-left corner of
  // the page with y downwards, the canvas's own orientation: no flip needed.
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const TracedLayer& layer : artwork.layers) {
    if (layer.contours.empty()) continue;
    const RGB color = fillColor(layer, options);
    cairo_set_source_rgba(cr, unitChannel(color.r), unitChannel(color.g), unitChannel(color.b),
                          unitAlpha(layer.opacity));
    CairoPathSink sink(cr);
    Contour::makePath(layer.contours, sink);
    cairo_fill(cr);
  }
  cairo_show_page(cr);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool written = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written) return {};
  return bytes;
}

}  // namespace sketchloom::SVGWriter
