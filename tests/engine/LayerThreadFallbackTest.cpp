#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceLayers.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ImageBitmap.h"

using namespace sketchloom;

namespace {

// Overlapping discs in three colours and two alphas on a transparent ground,
// large enough for several outlining jobs per colour.
ImageBitmap discs() {
  const int width = 260, height = 200;
  const std::size_t n = std::size_t(width) * std::size_t(height);
  std::vector<float> r(n, 0), g(n, 0), b(n, 0), a(n, 0);
  struct Disc {
    int cx, cy, radius;
    float r, g, b, a;
  };
  const Disc shapes[] = {{70, 80, 50, 220, 40, 40, 255},
                         {150, 100, 60, 30, 60, 200, 180},
                         {200, 60, 35, 250, 200, 0, 255},
                         {90, 150, 30, 30, 60, 200, 255},
                         {180, 160, 25, 220, 40, 40, 120}};
  for (const Disc& d : shapes)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int dx = x - d.cx, dy = y - d.cy;
        if (dx * dx + dy * dy > d.radius * d.radius) continue;
        const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
        r[i] = d.r, g[i] = d.g, b[i] = d.b, a[i] = d.a;
      }
  return ImageBitmap(width, height, r, g, b, a);
}

// Starts the first `allowed` workers and then fails as a system out of
// threads does.
ColorLayers::ThreadStarter startingAtMost(int allowed, std::atomic<int>& attempts) {
  return [allowed, &attempts](std::function<void()> work) {
    if (attempts++ >= allowed)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
  };
}

}  // namespace

// When no worker (or only some) can be started, the outlining goes on with
// what there is and the layers are still the straightforward ones.
TEST(LayerThreadFallbackTest, WorkersThatCannotStartLeaveTheLayersUnchanged) {
  const ImageBitmap bitmap = discs();
  for (const bool pixelExact : {false, true}) {
    TraceOptions options;
    options.pixelExact = pixelExact;
    const int scale = 2;
    const auto expected = sketchloom::testing::referenceLayers(bitmap, options, scale);
    ASSERT_FALSE(expected.empty());
    for (const int allowed : {0, 1}) {
      SCOPED_TRACE(::testing::Message()
                   << "pixelExact " << pixelExact << ", " << allowed << " workers can start");
      std::atomic<int> attempts = 0;
      ColorLayers::Parallelism threads;
      threads.workers = 4;
      threads.startThread = startingAtMost(allowed, attempts);
      EXPECT_TRUE(ColorLayers::layers(bitmap, options, scale, threads) == expected);
      // The starter was really asked, and refused at least once.
      EXPECT_GT(attempts.load(), allowed);
    }
  }
}
