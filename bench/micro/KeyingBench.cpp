#include <benchmark/benchmark.h>

#include "Synthetic.h"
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

}  // namespace
}  // namespace sketchloom::micro
