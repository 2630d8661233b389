/*
 * Times the accuracy check on a synthetic trace result at sides 256, 1024 and 4096: rendering the
 * layers alone, and rendering followed by the pixel comparison. The result and the bitmap are
 * built once, outside the timed loop. Items processed are pixels, side × side per iteration, so
 * rates compare across sizes.
 */
#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/Accuracy.h"

namespace sketchloom::micro {
namespace {

void BM_AccuracyRender(benchmark::State& state) {
  const int side = int(state.range(0));
  const TraceResult result = syntheticResult(side);
  for (auto _ : state) {
    auto image = Accuracy::render(result.layers, side, side);
    benchmark::DoNotOptimize(image);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_AccuracyRender)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Rendering and the pixel comparison, with the foreground the trace gives.
void BM_AccuracyMeasure(benchmark::State& state) {
  const int side = int(state.range(0));
  const TraceResult result = syntheticResult(side);
  const ImageBitmap original = syntheticBitmap(side);
  for (auto _ : state) {
    auto report = Accuracy::measure(result, original, original.alpha(), true);
    benchmark::DoNotOptimize(report);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_AccuracyMeasure)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
