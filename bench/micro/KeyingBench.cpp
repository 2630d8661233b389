#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "CorpusImage.h"
#include "ForegroundPlane.h"
#include "Synthetic.h"
#include "WorkerPool.h"
#include "sketchloom/ForegroundAlpha.h"

namespace sketchloom::micro {
namespace {

// An opaque picture: the background is keyed against the border colour.
void BM_KeyingOpaque(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = syntheticBitmap(side, true);
  for (auto _ : state) {
    auto foreground = ColorLayers::foregroundAlpha(bitmap);
    benchmark::DoNotOptimize(foreground);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_KeyingOpaque)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// A picture with its own transparency: the alpha plane is taken as it is.
void BM_KeyingTransparent(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = syntheticBitmap(side);
  for (auto _ : state) {
    auto foreground = ColorLayers::foregroundAlpha(bitmap);
    benchmark::DoNotOptimize(foreground);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_KeyingTransparent)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Small opaque corpus images, keyed as a trace keys them: on the calling
// thread, through a pool that has no worker to give.
constexpr std::array<const char*, 6> kOpaqueImages{
    "opaque/openmoji-72-1f33b-sunflower-on-ffffff.png",
    "opaque/frozen-bubble-icon-64.png",
    "opaque/openmoji-72-1f41e-lady-beetle-on-1e1e1e.png",
    "pixelart/mirrormagic-alien-32.png",
    "pixelart/mirrormagic-emerald-32.png",
    "pixelart/mirrormagic-red-key-32.png",
};

void BM_KeyingSmallCorpus(benchmark::State& state) {
  const std::string name = kOpaqueImages[std::size_t(state.range(0))];
  const std::optional<ImageBitmap> bitmap = corpusImage(state, name);
  if (!bitmap) return;
  ColorLayers::WorkerPool pool(1);
  for (auto _ : state) {
    auto foreground = ColorLayers::foregroundPlane(*bitmap, {}, &pool);
    benchmark::DoNotOptimize(foreground);
  }
}
BENCHMARK(BM_KeyingSmallCorpus)
    ->DenseRange(0, int(kOpaqueImages.size()) - 1)
    ->ArgName("image")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sketchloom::micro
