// The smooth outlines of one coverage plane, whole and step by step.

#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::micro {
namespace {

// The coverage level the outlines are cut at, passed as a float to traceLoops.
constexpr double threshold = 0.5;

// Upsampling, blurring, marching squares, chaining and the area filter.
void BM_ExtractContours(benchmark::State& state) {
  const int side = int(state.range(0));
  const int scale = workScale(side);
  const std::vector<float> coverage = syntheticCoverage(side);
  std::size_t loops = 0;
  for (auto _ : state) {
    auto result = ColorLayers::extractContours(coverage, side, side, scale, threshold, 1.0);
    // Keeps the count from the last iteration, reported as the loops counter.
    loops = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["loops"] = double(loops);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ExtractContours)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The blur of a whole work grid at the tracer's scale: what upsampling
// prepares and marching squares reads.
void BM_Blur(benchmark::State& state) {
  const int side = int(state.range(0));
  const int scale = workScale(side);
  // One extra cell on each side of the upsampled plane: at scale 2, side 256 gives a 514 × 514
  // grid.
  const int gridSide = side * scale + 2;
  std::vector<float> grid(std::size_t(gridSide) * gridSide, 0.0f);
  const std::vector<float> coverage = syntheticCoverage(side);
  // Nearest-neighbour upsampling: each coverage value fills a scale × scale block offset by one
  // cell, and the border stays 0.
  for (int y = 0; y < side * scale; ++y)
    for (int x = 0; x < side * scale; ++x)
      grid[std::size_t(y + 1) * gridSide + (x + 1)] =
          coverage[std::size_t(y / scale) * side + std::size_t(x / scale)];
  for (auto _ : state) {
    auto blurred = ColorLayers::gaussianBlur(grid, gridSide, gridSide, 0.6 * scale);
    benchmark::DoNotOptimize(blurred);
  }
  // Counts grid cells here, not source pixels as in BM_ExtractContours, so the rates are not
  // directly comparable.
  state.SetItemsProcessed(state.iterations() * gridSide * gridSide);
}
BENCHMARK(BM_Blur)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// Marching squares and chaining over a blurred work grid.
void BM_MarchingSquaresChaining(benchmark::State& state) {
  const int side = int(state.range(0));
  const int scale = workScale(side);
  const int gridSide = side * scale + 2;
  std::vector<float> grid(std::size_t(gridSide) * gridSide, 0.0f);
  const std::vector<float> coverage = syntheticCoverage(side);
  for (int y = 0; y < side * scale; ++y)
    for (int x = 0; x < side * scale; ++x)
      grid[std::size_t(y + 1) * gridSide + (x + 1)] =
          coverage[std::size_t(y / scale) * side + std::size_t(x / scale)];
  std::vector<float> blurred = ColorLayers::gaussianBlur(grid, gridSide, gridSide, 0.6 * scale);
  // The blur spreads coverage into the border, so the outer ring is set back to 0, leaving every
  // edge cell below the threshold.
  for (int i = 0; i < gridSide; ++i) {
    blurred[std::size_t(i)] = blurred[std::size_t(gridSide - 1) * gridSide + i] = 0;
    blurred[std::size_t(i) * gridSide] = blurred[std::size_t(i) * gridSide + gridSide - 1] = 0;
  }
  for (auto _ : state) {
    // Only marching squares and chaining are timed; the upsampling and blur run once before the
    // loop.
    auto loops = ColorLayers::traceLoops(blurred, gridSide, gridSide, float(threshold));
    benchmark::DoNotOptimize(loops);
  }
  state.SetItemsProcessed(state.iterations() * gridSide * gridSide);
}
BENCHMARK(BM_MarchingSquaresChaining)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
