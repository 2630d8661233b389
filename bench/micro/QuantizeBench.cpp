#include <algorithm>

#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/ForegroundAlpha.h"

namespace sketchloom::micro {
namespace {

// The palette of the keyed synthetic picture, automatic colour count, in the
// smooth style (range 1) and the pixel-exact style (range 2).
void BM_Quantize(benchmark::State& state) {
  const int side = int(state.range(0));
  const bool pixelExact = state.range(1) == 2;
  const ImageBitmap bitmap = syntheticBitmap(side, true);
  const ForegroundAlpha foreground = *ColorLayers::foregroundAlpha(bitmap);
  const float maxAlpha = *std::max_element(foreground.alpha.begin(), foreground.alpha.end());
  for (auto _ : state) {
    auto q = ColorLayers::quantize(bitmap.red(), bitmap.green(), bitmap.blue(), foreground.alpha,
                                   foreground.hasRealAlpha, 0, maxAlpha, true, pixelExact);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_Quantize)
    ->ArgsProduct({{256, 1024, 4096}, {1, 2}})
    ->ArgNames({"side", "style"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
