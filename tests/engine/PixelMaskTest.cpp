#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceLayers.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ImageBitmap.h"

using namespace sketchloom;

namespace {

// Soft-edged discs of a few colours over a transparent ground (or a white
// one): every alpha from faint to full, so that the thresholds below cut
// through the levels' coverage, and colours whose levels differ.
ImageBitmap softDiscs(unsigned seed, int width, int height, bool opaque) {
  std::mt19937 rng(seed);
  const auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const std::size_t n = std::size_t(width) * std::size_t(height);
  std::vector<float> r(n, 255), g(n, 255), b(n, 255), a(n, opaque ? 255.0f : 0.0f);
  const float colors[4][3] = {{220, 40, 40}, {30, 60, 200}, {250, 200, 0}, {20, 20, 20}};
  for (int s = between(5, 9); s > 0; --s) {
    const float* c = colors[between(0, 3)];
    const float peak = float(between(120, 255));
    const int cx = between(0, width - 1), cy = between(0, height - 1);
    const float radius = float(between(6, 50));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const float d = std::hypot(float(x - cx), float(y - cy));
        if (d > radius) continue;
        const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
        r[i] = c[0], g[i] = c[1], b[i] = c[2];
        const float edge = std::min(1.0f, (radius - d) / 6.0f);
        a[i] = opaque ? 255.0f : std::max(a[i], std::round(peak * edge));
      }
  }
  return ImageBitmap(width, height, r, g, b, a);
}

}  // namespace

// A pixel-exact level is kept as the pixels that reach the threshold rather
// than as its plane of coverage; at a threshold of 0 or below the zeros count
// as inside and the planes are used. Either way the layers are those of the
// straightforward whole-image planes, on one worker and on several.
TEST(PixelMaskTest, PixelExactLayersAtAnyThresholdAreTheStraightforwardOnes) {
  const double thresholds[] = {-0.5, 0.0, 0.02, 0.3, 0.5, 0.75, 1.0, 1.5};
  for (const unsigned seed : {3u, 4u}) {
    for (const bool opaque : {false, true}) {
      const ImageBitmap bitmap = softDiscs(seed, 260, 220, opaque);
      for (const double threshold : thresholds) {
        TraceOptions options;
        options.pixelExact = true;
        options.threshold = threshold;
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " opaque " << opaque << " threshold " << threshold);
        const auto expected = sketchloom::testing::referenceLayers(bitmap, options, 1);
        for (const unsigned workers : {1u, 8u}) {
          const ColorLayers::Parallelism way{workers, std::nullopt, {}, std::nullopt};
          EXPECT_TRUE(ColorLayers::layers(bitmap, options, 1, way) == expected)
              << workers << " workers";
        }
      }
    }
  }
}
