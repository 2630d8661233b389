#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AddressSpaceLimit.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Tracer.h"

using namespace sketchloom;

namespace {

struct Pixel {
  float r, g, b, a;
};

// An image painted pixel by pixel; `paint` gives straight colour and alpha.
ImageBitmap painted(int width, int height, const std::function<Pixel(int x, int y)>& paint) {
  const std::size_t n = std::size_t(width) * height;
  std::vector<float> r(n), g(n), b(n), a(n);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Pixel p = paint(x, y);
      const std::size_t i = std::size_t(y) * width + x;
      const bool clear = p.a == 0;
      r[i] = clear ? 0 : p.r;
      g[i] = clear ? 0 : p.g;
      b[i] = clear ? 0 : p.b;
      a[i] = p.a;
    }
  return ImageBitmap(width, height, std::move(r), std::move(g), std::move(b), std::move(a));
}

bool inside(int x, int y, int x0, int y0, int x1, int y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

constexpr Pixel kClear{0, 0, 0, 0};

TraceOptions style(bool pixelExact) {
  TraceOptions options;
  options.pixelExact = pixelExact;
  return options;
}

std::vector<std::string> ids(const TraceResult& result) {
  std::vector<std::string> out;
  for (const TracedLayer& layer : result.layers) out.push_back(layer.id);
  return out;
}

// The smallest rectangle round every point of a layer's outlines.
struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(Vec p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
};

Box boxOf(const TracedLayer& layer) {
  Box box;
  for (const Contour& c : layer.contours) {
    box.add(c.start);
    for (const Segment& s : c.segments) box.add(s.to);
  }
  return box;
}

}  // namespace

TEST(TracerTest, WorkScale) {
  struct Case {
    int width, height, scale;
  } cases[] = {{512, 300, 2}, {512, 512, 2}, {513, 300, 1},  {300, 513, 1},
               {513, 1, 1},   {1, 1, 2},     {4000, 4000, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Tracer::workScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(TracerTest, CancelledBeforeTheCall) {
  const ImageBitmap bitmap = painted(30, 20, [](int, int) { return Pixel{9, 9, 9, 255}; });
  ForegroundAlpha foreground{{1, 2, 3}, true};
  const TraceResult result = Tracer::trace(bitmap, {}, CancelToken::cancelled(), &foreground);
  EXPECT_EQ(result, (TraceResult{30, 20, {}}));
  EXPECT_TRUE(foreground.alpha.empty());
}

TEST(TracerTest, NothingToTrace) {
  struct Case {
    const char* name;
    ImageBitmap bitmap;
  } cases[] = {
      {"transparent", painted(20, 20, [](int, int) { return kClear; })},
      // Every colour within 32 of the border's, but not all equal to it.
      {"near background", painted(20, 20,
                                  [](int x, int y) {
                                    return inside(x, y, 5, 5, 15, 15) ? Pixel{225, 225, 225, 255}
                                                                      : Pixel{240, 240, 240, 255};
                                  })},
  };
  for (const Case& c : cases)
    for (const bool pixelExact : {false, true}) {
      const TraceResult result = Tracer::trace(c.bitmap, style(pixelExact));
      EXPECT_EQ(ids(result), std::vector<std::string>{}) << c.name << " " << pixelExact;
      EXPECT_EQ(result.width, 20);
    }
}

TEST(TracerTest, OneOpaqueColourIsOneLayerOverTheWholeImage) {
  const ImageBitmap bitmap = painted(30, 20, [](int, int) { return Pixel{51, 102, 204, 255}; });
  for (const bool pixelExact : {false, true}) {
    const TraceResult result = Tracer::trace(bitmap, style(pixelExact));
    ASSERT_EQ(result.layers.size(), 1u) << pixelExact;
    const TracedLayer& layer = result.layers[0];
    EXPECT_EQ(layer.id, "#3366cc");
    EXPECT_EQ(layer.color, (RGB{51, 102, 204}));
    EXPECT_EQ(layer.opacity, 1.0);
    EXPECT_FALSE(layer.name);
    ASSERT_EQ(layer.contours.size(), 1u);
    const Box box = boxOf(layer);
    const double inset = pixelExact ? 0 : 0.2;  // the blur softens the image's edge a little
    EXPECT_NEAR(box.x0, 0, inset);
    EXPECT_NEAR(box.y0, 0, inset);
    EXPECT_NEAR(box.x1, 30, inset);
    EXPECT_NEAR(box.y1, 20, inset);
    EXPECT_GT(Accuracy::measure(result, bitmap).score, pixelExact ? 0.999 : 0.97);
  }
}

TEST(TracerTest, OpacityLevelsOfOneColourShareItsText) {
  // A solid square and a larger shadow of the same colour at alpha 100.
  const ImageBitmap bitmap = painted(40, 40, [](int x, int y) {
    if (inside(x, y, 2, 2, 17, 17)) return Pixel{51, 102, 204, 255};
    if (inside(x, y, 18, 18, 38, 38)) return Pixel{51, 102, 204, 100};
    return kClear;
  });
  for (const bool pixelExact : {false, true}) {
    const TraceResult result = Tracer::trace(bitmap, style(pixelExact));
    ASSERT_EQ(ids(result), (std::vector<std::string>{"#3366cc", "#3366cc-2"})) << pixelExact;
    // The larger coverage sum carries the plain id and lies below.
    EXPECT_EQ(result.layers[0].opacity, double(100.0f / 255.0f));
    EXPECT_EQ(result.layers[1].opacity, 1.0);
    EXPECT_GT(boxOf(result.layers[0]).x0, 17.5);
    EXPECT_LT(boxOf(result.layers[1]).x1, 17.5);
  }
}

TEST(TracerTest, LayersWithoutOutlinesGoAfterTheIdsAreGiven) {
  // The shadow has the larger coverage sum but only single pixels, each
  // smaller than minArea: its layer, "#3366cc", has no outline and goes.
  const ImageBitmap bitmap = painted(40, 40, [](int x, int y) {
    if (inside(x, y, 1, 1, 6, 6)) return Pixel{51, 102, 204, 255};
    if (y >= 10 && x % 2 == 0 && y % 2 == 0) return Pixel{51, 102, 204, 100};
    return kClear;
  });
  TraceOptions options = style(true);
  options.minArea = 2;
  const TraceResult result = Tracer::trace(bitmap, options);
  EXPECT_EQ(ids(result), (std::vector<std::string>{"#3366cc-2"}));
}

TEST(TracerTest, EqualCoverageSortsByColourText) {
  const ImageBitmap bitmap = painted(40, 20, [](int x, int y) {
    if (inside(x, y, 2, 2, 12, 12)) return Pixel{255, 0, 0, 255};
    if (inside(x, y, 22, 5, 32, 15)) return Pixel{0, 0, 255, 255};
    return kClear;
  });
  for (const bool pixelExact : {false, true}) {
    const TraceResult result = Tracer::trace(bitmap, style(pixelExact));
    EXPECT_EQ(ids(result), (std::vector<std::string>{"#0000ff", "#ff0000"})) << pixelExact;
  }
}

TEST(TracerTest, PixelExactKeepsSinglePixelColours) {
  // Few colours, all fully opaque subject pixels, a small image: every
  // colour is kept, down to a single pixel, while minArea allows its square.
  const ImageBitmap bitmap = painted(20, 20, [](int x, int y) {
    if (inside(x, y, 2, 2, 8, 8)) return Pixel{255, 0, 0, 255};
    if (x == 12 && y == 3) return Pixel{0, 255, 0, 255};
    if (x == 15 && y == 15) return Pixel{0, 0, 255, 255};
    return kClear;
  });
  struct Case {
    bool pixelExact;
    double minArea;
    std::vector<std::string> ids;
  } cases[] = {
      {true, 1.0, {"#ff0000", "#0000ff", "#00ff00"}},
      {true, 0.0, {"#ff0000", "#0000ff", "#00ff00"}},
      {true, 1.5, {"#ff0000"}},
      // Smooth: the palette builder passes over colours of a pixel or two.
      {false, 1.0, {"#f20707"}},
  };
  for (const Case& c : cases) {
    TraceOptions options = style(c.pixelExact);
    options.minArea = c.minArea;
    const TraceResult result = Tracer::trace(bitmap, options);
    EXPECT_EQ(ids(result), c.ids) << c.pixelExact << " " << c.minArea;
  }
  const TraceResult exact = Tracer::trace(bitmap, style(true));
  ASSERT_EQ(exact.layers.size(), 3u);
  const Contour single{{16, 15},
                       {Segment::line({16, 16}), Segment::line({15, 16}), Segment::line({15, 15}),
                        Segment::line({16, 15})}};
  EXPECT_EQ(exact.layers[1].contours, std::vector<Contour>{single});
}

TEST(TracerTest, OnePixelIsTracedPixelExact) {
  const ImageBitmap bitmap = painted(1, 1, [](int, int) { return Pixel{10, 20, 30, 255}; });
  const TraceResult result = Tracer::trace(bitmap, style(false));
  ASSERT_EQ(result.layers.size(), 1u);
  const Contour square{
      {1, 0},
      {Segment::line({1, 1}), Segment::line({0, 1}), Segment::line({0, 0}), Segment::line({1, 0})}};
  EXPECT_EQ(result.layers[0].contours, std::vector<Contour>{square});
}

TEST(TracerTest, OptionsReachTheBuilderUnchecked) {
  // A threshold above every coverage value finds no outline at all.
  const ImageBitmap bitmap = painted(10, 10, [](int x, int y) {
    return inside(x, y, 2, 2, 8, 8) ? Pixel{0, 0, 0, 255} : kClear;
  });
  for (const bool pixelExact : {false, true}) {
    TraceOptions options = style(pixelExact);
    options.threshold = 2;
    EXPECT_TRUE(Tracer::trace(bitmap, options).layers.empty()) << pixelExact;
  }
}

TEST(TracerTest, TheForegroundIsHandedOutAndMeasuresAlike) {
  const ImageBitmap bitmap = painted(32, 32, [](int x, int y) {
    if (inside(x, y, 4, 4, 20, 20)) return Pixel{200, 30, 30, 255};
    if (inside(x, y, 12, 22, 30, 30)) return Pixel{30, 30, 200, 255};
    return Pixel{255, 255, 255, 255};
  });
  ForegroundAlpha foreground;
  const TraceResult result = Tracer::trace(bitmap, {}, {}, &foreground);
  EXPECT_EQ(result, Tracer::trace(bitmap));
  const auto keyed = ColorLayers::foregroundAlpha(bitmap);
  ASSERT_TRUE(keyed);
  EXPECT_EQ(foreground.alpha, keyed->alpha);
  EXPECT_EQ(foreground.hasRealAlpha, keyed->hasRealAlpha);
  EXPECT_EQ(Accuracy::measure(result, bitmap, foreground), Accuracy::measure(result, bitmap));

  // A transparent image still hands out its foreground: the measure needs it.
  ForegroundAlpha clear;
  Tracer::trace(painted(4, 4, [](int, int) { return kClear; }), {}, {}, &clear);
  EXPECT_EQ(clear.alpha, std::vector<float>(16, 0));
  EXPECT_TRUE(clear.hasRealAlpha);
}

TEST(TracerTest, CancelledAnywhereGivesNoLayers) {
  const ImageBitmap bitmap = painted(24, 24, [](int x, int y) {
    if (inside(x, y, 2, 2, 12, 12)) return Pixel{255, 0, 0, 255};
    if (inside(x, y, 8, 8, 22, 20)) return Pixel{0, 0, 255, 160};
    return kClear;
  });
  for (const bool pixelExact : {false, true}) {
    const TraceResult full = Tracer::trace(bitmap, style(pixelExact));
    ASSERT_GE(full.layers.size(), 2u);
    for (long k = 1;; ++k) {
      const CancelToken cancel = CancelToken::afterPolls(k);
      const TraceResult result = Tracer::trace(bitmap, style(pixelExact), cancel);
      if (cancel.pollCount() < k) {
        EXPECT_EQ(result, full);
        break;
      }
      ASSERT_EQ(result, (TraceResult{24, 24, {}})) << k;
    }
  }
}

TEST(TracerTest, TheStatusTellsACancelledTraceFromAnEmptyOne) {
  const ImageBitmap square = painted(24, 24, [](int x, int y) {
    return inside(x, y, 4, 4, 20, 20) ? Pixel{255, 0, 0, 255} : kClear;
  });
  const ImageBitmap transparent = painted(24, 24, [](int, int) { return kClear; });
  struct Case {
    const char* name;
    const ImageBitmap& bitmap;
    CancelToken cancel;
    WorkStatus status;
    std::size_t layers;
  } cases[] = {
      {"traced", square, {}, WorkStatus::finished, 1},
      {"nothing to trace", transparent, {}, WorkStatus::finished, 0},
      {"cancelled before", square, CancelToken::cancelled(), WorkStatus::cancelled, 0},
      {"cancelled inside", square, CancelToken::afterPolls(3), WorkStatus::cancelled, 0},
  };
  for (const Case& c : cases) {
    WorkStatus status = WorkStatus::outOfMemory;
    const TraceResult result = Tracer::trace(c.bitmap, {}, c.cancel, nullptr, &status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(result.layers.size(), c.layers) << c.name;
  }
}

namespace {

// In a forked child: traces a 3000-pixel square of two colours with a few
// megabytes of address space to spare (its planes of 36 MB each always ask
// the system for fresh memory), then, with the limit lifted, a small image.
// Exits 0 when the first trace ran out of memory and gave the empty result,
// and the engine traced normally afterwards.
[[noreturn]] void traceWithoutMemory(const ImageBitmap& bitmap, bool pixelExact) {
  const int side = bitmap.width();
  ForegroundAlpha foreground;
  WorkStatus status = WorkStatus::finished;
  sketchloom::testing::limitAddressSpace(std::size_t(4) << 20);
  const TraceResult starved = Tracer::trace(bitmap, style(pixelExact), {}, &foreground, &status);
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_AS, &unlimited);
  if (status != WorkStatus::outOfMemory) ::_exit(2);
  if (starved != TraceResult{side, side, {}} || !foreground.alpha.empty()) ::_exit(3);
  const ImageBitmap small = painted(40, 40, [](int x, int y) {
    return inside(x, y, 5, 5, 30, 30) ? Pixel{200, 30, 30, 255} : kClear;
  });
  const TraceResult fed = Tracer::trace(small, style(pixelExact), {}, nullptr, &status);
  ::_exit(status == WorkStatus::finished && fed.layers.size() == 1 ? 0 : 4);
}

}  // namespace

TEST(TracerTest, RunningOutOfMemoryGivesTheEmptyResultInsteadOfEndingTheProgram) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  // A forked child would inherit the warm plane memory earlier tests in this
  // process left behind, and the engine may rightly trace inside it without
  // asking for more; a child started afresh has none.
  const std::string usualStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ImageBitmap bitmap = painted(3000, 3000, [](int x, int y) {
    return inside(x, y, 100, 150, 900, 1000) ? Pixel{200, 30, 30, 255} : Pixel{20, 20, 220, 255};
  });
  for (const bool pixelExact : {false, true}) {
    SCOPED_TRACE(pixelExact ? "pixel exact" : "smooth");
    EXPECT_EXIT(traceWithoutMemory(bitmap, pixelExact), ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, usualStyle);
}
