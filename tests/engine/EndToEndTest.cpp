/*
 * End-to-end tests that trace corpus images with Tracer and check the results. Every image is
 * traced in both the smooth and the pixel-exact style, then checked for layer ids, opacities and
 * an accuracy report from Accuracy; a set of flat icons must also score highly. Two tests cancel
 * whole traces, serial and parallel, at chosen polls of a CancelToken and expect either the full
 * result or one with no layers.
 */
#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corpus.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Tracer.h"

using namespace sketchloom;
using sketchloom::testing::corpusDir;
using sketchloom::testing::corpusImages;
using sketchloom::testing::loadPNG;

namespace {

// Only pixelExact is changed; every other option keeps its default.
TraceOptions style(bool pixelExact) {
  TraceOptions options;
  options.pixelExact = pixelExact;
  return options;
}

// Gives "folder/file.png" so failure messages name the image unambiguously.
std::string nameOf(const std::filesystem::path& path) {
  return path.parent_path().filename().string() + "/" + path.filename().string();
}

}  // namespace

TEST(EndToEndTest, EveryCorpusImageTracesInBothStyles) {
  SKETCHLOOM_REQUIRE_CORPUS();
  for (const auto& path : corpusImages()) {
    const auto bitmap = loadPNG(path);
    ASSERT_TRUE(bitmap) << nameOf(path);
    for (const bool pixelExact : {false, true}) {
      ForegroundAlpha foreground;
      // The foreground is filled by the trace and then passed to Accuracy::measure.
      const TraceResult result = Tracer::trace(*bitmap, style(pixelExact), {}, &foreground);
      EXPECT_EQ(result.width, bitmap->width());
      EXPECT_EQ(result.height, bitmap->height());
      EXPECT_FALSE(result.layers.empty()) << nameOf(path) << " " << pixelExact;
      std::set<std::string> ids;
      for (const TracedLayer& layer : result.layers) {
        EXPECT_FALSE(layer.contours.empty());
        // A layer id must not repeat within one result.
        EXPECT_TRUE(ids.insert(layer.id).second) << layer.id;
        EXPECT_GT(layer.opacity, 0);
        EXPECT_LE(layer.opacity, 1);
      }
      const AccuracyReport report = Accuracy::measure(result, *bitmap, foreground);
      EXPECT_EQ(report.difference.size(), bitmap->pixelCount());
      EXPECT_GE(report.score, 0.0);
      EXPECT_LE(report.score, 1.0);
      EXPECT_TRUE(report.differenceImage(bitmap->width(), bitmap->height()));
    }
  }
}

// Flat artwork: a few solid colours with anti-aliased edges and no gradients.
TEST(EndToEndTest, FlatIconsMatchClosely) {
  SKETCHLOOM_REQUIRE_CORPUS();
  const char* flat[] = {
      "icons/adwaita-48-input-gaming-symbolic.png",
      "icons/adwaita-48-user-home-symbolic.png",
      "icons/adwaita-96-audio-volume-high-symbolic.png",
      "logos/simple-icons-apache-256.png",
      "logos/simple-icons-gimp-256.png",
      "logos/simple-icons-peertube-256.png",
      "logos/simple-icons-rust-256.png",
      "opaque/adwaita-96-utilities-terminal-symbolic-on-ffffff.png",
      "opaque/simple-icons-haskell-256-white-on-5d4f85.png",
      "opaque/simple-icons-lua-256-white-on-000080.png",
  };
  for (const char* name : flat) {
    const auto bitmap = loadPNG(corpusDir() / name);
    ASSERT_TRUE(bitmap) << name;
    // Default options and no cancel token.
    const TraceResult result = Tracer::trace(*bitmap);
    const AccuracyReport report = Accuracy::measure(result, *bitmap);
    EXPECT_GE(report.score, 0.95) << name;
  }
}

TEST(EndToEndTest, CancellingAWholeTraceGivesAllOrNothing) {
  SKETCHLOOM_REQUIRE_CORPUS();
  const auto bitmap = loadPNG(corpusDir() / "icons/adwaita-24-face-angry.png");
  ASSERT_TRUE(bitmap);
  for (const bool pixelExact : {false, true}) {
    const TraceResult full = Tracer::trace(*bitmap, style(pixelExact));
    ASSERT_FALSE(full.layers.empty());
    // A cancelled trace keeps the image size but has no layers.
    const TraceResult empty{bitmap->width(), bitmap->height(), {}};
    long k = 1;
    for (;; ++k) {
      const CancelToken cancel = CancelToken::afterPolls(k);
      const TraceResult result = Tracer::trace(*bitmap, style(pixelExact), cancel);
      // If the trace made fewer than k polls, it finished before the cancel point and must equal
      // the full result; otherwise the cancel was seen and the result must be empty.
      if (cancel.pollCount() < k) {
        EXPECT_EQ(result, full);
        break;
      }
      ASSERT_EQ(result, empty) << "cancelled at poll " << k;
    }
    // At least ten polls were made, so the all-or-nothing check covered more than a few cancel
    // points.
    EXPECT_GT(k, 10);
  }
}

// Large enough that the layers are outlined on worker threads: a cancellation
// seen by any of them still empties the whole result.
TEST(EndToEndTest, CancellingAParallelTraceGivesAllOrNothing) {
  SKETCHLOOM_REQUIRE_CORPUS();
  const auto bitmap = loadPNG(corpusDir() / "logos/ceferino-256.png");
  ASSERT_TRUE(bitmap);
  for (const bool pixelExact : {false, true}) {
    // A token that in practice never fires, used only to count the polls of a full trace.
    const CancelToken counter = CancelToken::afterPolls(std::numeric_limits<long>::max());
    const TraceResult full = Tracer::trace(*bitmap, style(pixelExact), counter);
    ASSERT_GT(full.layers.size(), 2u);
    const long polls = counter.pollCount();
    const TraceResult empty{bitmap->width(), bitmap->height(), {}};
    // About 25 cancel points spread over the counted polls; the step is polls / 25, at least 1.
    for (long k = 1; k <= polls; k += std::max(1L, polls / 25)) {
      const TraceResult result =
          Tracer::trace(*bitmap, style(pixelExact), CancelToken::afterPolls(k));
      EXPECT_EQ(result, empty) << "cancelled at poll " << k << " of " << polls;
    }
    // The test expects the same poll count on every run, so cancelling one poll past it must give
    // the full result.
    EXPECT_EQ(Tracer::trace(*bitmap, style(pixelExact), CancelToken::afterPolls(polls + 1)), full);
  }
}
