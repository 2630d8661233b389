#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "Synthetic.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::micro {
namespace {

// The synthetic artwork of a 128-pixel canvas (four tiles: discs and rings in
// three colours) drawn scaled to side × side, anti-aliased, as a small icon is.
ImageBitmap smallPicture(int side) {
  const TraceResult result = syntheticResult(128);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, side / 128.0, side / 128.0);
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

// A whole trace of a small picture (range 0: its side, range 1: the
// pixel-exact style), as icons, emoji and logos are traced: a few
// milliseconds or less, all of it on the caller's thread.
void BM_SmallImageTrace(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = smallPicture(side);
  TraceOptions options;
  options.pixelExact = state.range(1) == 1;
  std::size_t layers = 0;
  for (auto _ : state) {
    TraceResult result = Tracer::trace(bitmap, options);
    layers = result.layers.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["layers"] = double(layers);
}
BENCHMARK(BM_SmallImageTrace)
    ->ArgsProduct({{24, 48, 96, 256}, {0, 1}})
    ->ArgNames({"side", "exact"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sketchloom::micro
