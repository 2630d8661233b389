#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::micro {
namespace {

// Fitting every loop of the synthetic plane with the default options, at the
// tracer's point spacing.
void BM_CurveFitting(benchmark::State& state) {
  const int side = int(state.range(0));
  const int scale = workScale(side);
  const auto loops =
      ColorLayers::extractContours(syntheticCoverage(side), side, side, scale, 0.5, 1.0);
  std::size_t points = 0;
  for (const auto& loop : loops) points += loop.size();
  const CurveFitter fitter{0.2, 70, 1.0 / scale};
  for (auto _ : state)
    for (const auto& loop : loops) {
      Contour contour = fitter.fit(loop);
      benchmark::DoNotOptimize(contour);
    }
  state.counters["loops"] = double(loops.size());
  state.SetItemsProcessed(state.iterations() * std::int64_t(points));
}
BENCHMARK(BM_CurveFitting)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
