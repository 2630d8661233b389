#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::micro {
namespace {

// The images in the middle of the small corpus folders by trace time: what a
// folder's median trace is made of. Fixed costs of a trace weigh most here.
constexpr std::array<const char*, 12> kImages{
    "icons/breeze-64-media-write-dvd.png",
    "icons/breeze-48-babe.png",
    "icons/mate-48-application-x-ruby.png",
    "emoji/openmoji-72-1f4da-books.png",
    "emoji/openmoji-72-1f6b2-bicycle.png",
    "emoji/openmoji-72-1f422-turtle.png",
    "opaque/openmoji-72-1f33b-sunflower-on-ffffff.png",
    "opaque/frozen-bubble-icon-64.png",
    "opaque/openmoji-72-1f41e-lady-beetle-on-1e1e1e.png",
    "pixelart/mirrormagic-alien-32.png",
    "pixelart/mirrormagic-emerald-32.png",
    "pixelart/mirrormagic-red-key-32.png",
};

// A corpus PNG as Cairo decodes it (premultiplied 8-bit), handed over as the
// app hands its decoded images.
std::optional<ImageBitmap> corpusBitmap(const std::string& name) {
  const std::string path = std::string(SKETCHLOOM_CORPUS_DIR) + "/" + name;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      const std::uint32_t p = row[x];
      out[0] = std::uint8_t(p >> 16), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p);
      out[3] = opaque ? 255 : std::uint8_t(p >> 24);
    }
  }
  cairo_surface_destroy(surface);
  return ImageBitmap::fromPremultipliedRGBA(rgba.data(), width, height, std::size_t(width) * 4);
}

// A whole trace of one of the images (range 0: its index in kImages, range 1:
// the pixel-exact style), warm, as the bench's median of repeated runs is.
void BM_CorpusSmallTrace(benchmark::State& state) {
  const std::string name = kImages[std::size_t(state.range(0))];
  const std::optional<ImageBitmap> bitmap = corpusBitmap(name);
  if (!bitmap) {
    state.SkipWithError(("cannot read " + name).c_str());
    return;
  }
  state.SetLabel(name);
  TraceOptions options;
  options.pixelExact = state.range(1) == 1;
  std::size_t layers = 0;
  for (auto _ : state) {
    TraceResult result = Tracer::trace(*bitmap, options);
    layers = result.layers.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["layers"] = double(layers);
}
BENCHMARK(BM_CorpusSmallTrace)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kImages.size()) - 1, 1), {1, 0}})
    ->ArgNames({"image", "exact"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sketchloom::micro
