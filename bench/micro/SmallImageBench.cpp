#include <benchmark/benchmark.h>

#include "Synthetic.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::micro {
namespace {

// The synthetic artwork of a 128-pixel canvas (four tiles: discs and rings in
// three colours) drawn scaled to side × side, anti-aliased, as a small icon is.
ImageBitmap smallPicture(int side) { return syntheticBitmap(side, false, 128); }

// A whole trace of a small picture (range 0: its side, range 1: the
// pixel-exact style), as icons, emoji and logos are traced: a few
// milliseconds or less, all of it on the caller's thread.
void BM_SmallImageTrace(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = smallPicture(side);
  TraceOptions options;
  options.pixelExact = state.range(1) == 1;
  std::size_t layers = 0;
  for (auto _ : state) {
    TraceResult result = Tracer::trace(bitmap, options);
    layers = result.layers.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["layers"] = double(layers);
}
BENCHMARK(BM_SmallImageTrace)
    ->ArgsProduct({{24, 48, 96, 256}, {0, 1}})
    ->ArgNames({"side", "exact"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sketchloom::micro
