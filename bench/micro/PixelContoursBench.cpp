#include <cstdint>

#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/PixelContours.h"

namespace sketchloom::micro {
namespace {

// Pixel-edge outlines of the discs and rings (range 1: long staircases) or of
// scattered single pixels and small clusters (range 2: many tiny outlines,
// corner-touching pixels included).
void BM_PixelContours(benchmark::State& state) {
  const int side = int(state.range(0));
  std::vector<float> mask = syntheticCoverage(side);
  if (state.range(1) == 2)
    for (std::size_t i = 0; i < mask.size(); ++i) {
      std::uint32_t h = std::uint32_t(i) * 2654435761u;
      h ^= h >> 15;
      mask[i] = (h % 10) < 3 ? 1.0f : 0.0f;
    }
  std::size_t contours = 0;
  for (auto _ : state) {
    auto result = Tracer::pixelContours(mask, side, side, 0.5, 0.0);
    contours = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["contours"] = double(contours);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PixelContours)
    ->ArgsProduct({{256, 1024, 4096}, {1, 2}})
    ->ArgNames({"side", "mask"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
