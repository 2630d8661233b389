#pragma once

// Synthetic pictures for the micro-benchmarks: a side × side canvas tiled with
// discs and rings in three colours on a transparent ground, as artwork (exact
// cubic outlines) and as the bitmap Cairo draws from it. The tiles keep their
// size in pixels, so a larger canvas holds more outlines, as a larger image
// would.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "sketchloom/CairoPath.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom::micro {

inline constexpr int tileSize = 64;

// A circle as four cubic quarter arcs.
inline Contour circle(double cx, double cy, double r) {
  constexpr double k = 0.5522847498307936;
  Contour c;
  c.start = {cx + r, cy};
  c.segments = {
      Segment::curve({cx + r, cy + k * r}, {cx + k * r, cy + r}, {cx, cy + r}),
      Segment::curve({cx - k * r, cy + r}, {cx - r, cy + k * r}, {cx - r, cy}),
      Segment::curve({cx - r, cy - k * r}, {cx - k * r, cy - r}, {cx, cy - r}),
      Segment::curve({cx + k * r, cy - r}, {cx + r, cy - k * r}, {cx + r, cy}),
  };
  return c;
}

inline TraceResult syntheticResult(int side) {
  TraceResult result{side, side, {}};
  const RGB colors[3] = {{38, 70, 83}, {231, 111, 81}, {233, 196, 106}};
  for (int l = 0; l < 3; ++l) {
    TracedLayer layer;
    layer.color = colors[l];
    layer.id = layer.color.hexString();
    result.layers.push_back(layer);
  }
  int n = 0;
  for (int ty = 0; ty + tileSize <= side; ty += tileSize)
    for (int tx = 0; tx + tileSize <= side; tx += tileSize, ++n) {
      const double cx = tx + tileSize / 2.0 + (n % 5) * 0.3,
                   cy = ty + tileSize / 2.0 + (n % 3) * 0.4;
      auto& contours = result.layers[std::size_t(n % 3)].contours;
      contours.push_back(circle(cx, cy, 26 - n % 4));
      if (n % 2 == 0) contours.push_back(circle(cx, cy, 12 + n % 3));  // a ring's hole
    }
  return result;
}

// The artwork drawn with Cairo and decoded as the app would hand it over;
// opaque on a flat cream ground when asked, so keying has work to do. With an
// `artworkSide`, the artwork of that canvas is drawn scaled to side × side, as
// a small icon is.
inline ImageBitmap syntheticBitmap(int side, bool opaque = false, int artworkSide = 0) {
  const TraceResult result = syntheticResult(artworkSide > 0 ? artworkSide : side);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  if (artworkSide > 0) cairo_scale(cr, double(side) / artworkSide, double(side) / artworkSide);
  if (opaque) {
    cairo_set_source_rgb(cr, 0.96, 0.94, 0.9);
    cairo_paint(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const TracedLayer& layer : result.layers) {
    cairo_set_source_rgb(cr, layer.color.r / 255, layer.color.g / 255, layer.color.b / 255);
    CairoPathSink sink(cr);
    Contour::makePath(layer.contours, sink);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < side; ++x) {
      std::uint8_t* out = &rgba[(std::size_t(y) * side + x) * 4];
      const std::uint32_t p = row[x];
      out[0] = std::uint8_t(p >> 16), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p);
      out[3] = std::uint8_t(p >> 24);
    }
  }
  cairo_surface_destroy(surface);
  return *ImageBitmap::fromPremultipliedRGBA(rgba.data(), side, side, std::size_t(side) * 4);
}

// The coverage plane of all the discs and rings (0...1), as the layer
// builder hands one layer to the smooth outlines.
inline std::vector<float> syntheticCoverage(int side) {
  const ImageBitmap bitmap = syntheticBitmap(side);
  std::vector<float> coverage(bitmap.pixelCount());
  for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = bitmap.alpha()[i] / 255.0f;
  return coverage;
}

// The tracer's work scale for a side: finer grids for small images.
inline int workScale(int side) { return side <= 512 ? 2 : 1; }

}  // namespace sketchloom::micro
