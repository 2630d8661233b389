#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::micro {
namespace {

// Opaque noise: every pixel its own random colour, the worst case of the
// pixel-exact style (a staircase of one-pixel outlines in every layer).
ImageBitmap noiseBitmap(int side, std::uint32_t seed) {
  const std::size_t n = std::size_t(side) * std::size_t(side);
  std::mt19937 random(seed);
  std::vector<float> r(n), g(n), b(n), a(n, 255.0f);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = float(random() % 256);
    g[i] = float(random() % 256);
    b[i] = float(random() % 256);
  }
  return ImageBitmap(side, side, std::move(r), std::move(g), std::move(b), std::move(a));
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
std::int64_t statusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t keyLength = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, keyLength, key) == 0) return std::stoll(line.substr(keyLength)) * 1024;
  return -1;
}

struct PeakSample {
  std::int64_t peak = -1;    // resident bytes the trace added at its highest
  std::int64_t result = -1;  // bytes the finished result's values take
  std::int64_t held = -1;    // heap bytes the finished result holds, the allocator's own included
  std::int64_t segments = 0;
  std::int64_t contours = 0;
};

std::int64_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return std::int64_t(info.uordblks + info.hblkhd);
}

std::int64_t resultBytes(const TraceResult& result, std::int64_t& segments,
                         std::int64_t& contours) {
  std::int64_t bytes = std::int64_t(result.layers.capacity() * sizeof(TracedLayer));
  for (const TracedLayer& layer : result.layers) {
    bytes += std::int64_t(layer.contours.capacity() * sizeof(Contour));
    contours += std::int64_t(layer.contours.size());
    for (const Contour& contour : layer.contours) {
      bytes += std::int64_t(contour.segments.capacity() * sizeof(Segment));
      segments += std::int64_t(contour.segments.size());
    }
  }
  return bytes;
}

// Traces in a fresh child process, so no heap the benchmark already touched
// hides the trace's own growth; the child's high-water mark is reset to its
// resident size just before the trace.
PeakSample tracePeak(const ImageBitmap& bitmap, const TraceOptions& options) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(fds[0]);
    PeakSample sample;
    {
      std::ofstream("/proc/self/clear_refs") << "5";
      const std::int64_t before = statusBytes("VmRSS:");
      const std::int64_t heapBefore = heapInUse();
      TraceResult result = Tracer::trace(bitmap, options);
      sample.peak = statusBytes("VmHWM:") - before;
      sample.held = heapInUse() - heapBefore;
      sample.result = resultBytes(result, sample.segments, sample.contours);
    }
    [[maybe_unused]] const auto written = write(fds[1], &sample, sizeof sample);
    _exit(0);
  }
  close(fds[1]);
  PeakSample sample;
  if (read(fds[0], &sample, sizeof sample) != ssize_t(sizeof sample)) sample = {};
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return sample;
}

// The peak memory of a pixel-exact trace of seeded noise, against what its
// result holds; the smallest peak of the runs counts, as other work on the
// machine can only add to it.
void BM_PixelExactPeak(benchmark::State& state) {
  const int side = int(state.range(0));
  const ImageBitmap bitmap = noiseBitmap(side, 20261216u);
  TraceOptions options;
  options.pixelExact = true;
  options.minArea = 0;
  PeakSample smallest;
  for (auto _ : state) {
    const PeakSample sample = tracePeak(bitmap, options);
    if (sample.peak < 0) {
      state.SkipWithError("the tracing child failed");
      return;
    }
    if (smallest.peak < 0 || sample.peak < smallest.peak) smallest = sample;
  }
  constexpr double mb = 1024.0 * 1024.0;
  state.counters["peak_MB"] = double(smallest.peak) / mb;
  state.counters["result_MB"] = double(smallest.result) / mb;
  state.counters["held_MB"] = double(smallest.held) / mb;
  state.counters["segments"] = double(smallest.segments);
  state.counters["contours"] = double(smallest.contours);
}
BENCHMARK(BM_PixelExactPeak)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("side")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sketchloom::micro
