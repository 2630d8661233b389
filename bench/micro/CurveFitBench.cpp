#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CorpusImage.h"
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

// The icons of the whole-trace benchmark, outlines of their parts at the
// tracer's work scale: range 0 the image, range 1 whether only the corners
// are searched (1) or the loops fitted whole (0).
void BM_CorpusIconFit(benchmark::State& state) {
  constexpr std::array<const char*, 3> kIcons{
      "icons/breeze-64-media-write-dvd.png",
      "icons/breeze-48-babe.png",
      "icons/mate-48-application-x-ruby.png",
  };
  const std::string name = kIcons[std::size_t(state.range(0))];
  const std::optional<ImageBitmap> bitmap = corpusImage(state, name);
  if (!bitmap) return;
  // The outlines of the opaque part, and of its darker and lighter parts by
  // a few bounds, for loops of many shapes and sizes.
  std::vector<std::vector<Vec>> loops;
  for (const int bound : {-1, 150, 300, 450}) {
    std::vector<float> plane(bitmap->pixelCount());
    for (std::size_t i = 0; i < plane.size(); ++i) {
      const float opaque = bitmap->alpha()[i] / 255;
      const bool dark = bitmap->red()[i] + bitmap->green()[i] + bitmap->blue()[i] < float(bound);
      plane[i] = bound < 0 || dark ? opaque : 0;
    }
    for (auto& loop :
         ColorLayers::extractContours(plane, bitmap->width(), bitmap->height(), 2, 0.5, 1.0))
      loops.push_back(std::move(loop));
  }
  const CurveFitter fitter{0.2, 70, 0.5};
  const bool cornersOnly = state.range(1) == 1;
  for (auto _ : state)
    for (const auto& loop : loops) {
      if (cornersOnly) {
        auto corners = fitter.detectCorners(loop);
        benchmark::DoNotOptimize(corners);
      } else {
        Contour contour = fitter.fit(loop);
        benchmark::DoNotOptimize(contour);
      }
    }
  state.counters["loops"] = double(loops.size());
}
BENCHMARK(BM_CorpusIconFit)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"image", "corners"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sketchloom::micro
