#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/ColorLayers.h"

namespace sketchloom::micro {
namespace {

// A whole trace's layers of the synthetic picture with a given number of
// outlining workers (range 1), to show how a large image scales with them.
void BM_LayersWorkers(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = syntheticBitmap(side);
  TraceOptions options;
  options.pixelExact = state.range(2) == 1;
  const ColorLayers::Parallelism threads{unsigned(state.range(1)), std::nullopt, {}, std::nullopt};
  std::size_t layers = 0;
  for (auto _ : state) {
    auto result = ColorLayers::layers(bitmap, options, side <= 512 ? 2 : 1, threads);
    layers = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["layers"] = double(layers);
}
BENCHMARK(BM_LayersWorkers)
    ->ArgsProduct({{2048}, {1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"side", "workers", "exact"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sketchloom::micro
