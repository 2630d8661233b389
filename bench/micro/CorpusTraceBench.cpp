#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorpusImage.h"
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

// A whole trace of one of the images (range 0: its index in kImages, range 1:
// the pixel-exact style), warm, as the bench's median of repeated runs is.
void BM_CorpusSmallTrace(benchmark::State& state) {
  const std::string name = kImages[std::size_t(state.range(0))];
  const std::optional<ImageBitmap> bitmap = corpusImage(state, name);
  if (!bitmap) return;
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
