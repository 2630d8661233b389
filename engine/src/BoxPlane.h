#pragma once

// A plane of the whole image that is 0 outside one rectangle, of which only
// the rectangle is stored. A palette colour's pixels usually cover a small
// part of the image, so its planes, levels and outlines cost what its
// rectangle holds, not what the image does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PlaneBuffer.h"
#include "sketchloom/CancelToken.h"
#include "sketchloom/Geometry.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom {

struct BoxPlane {
  PlaneBounds box;     // in image pixels; not empty
  PlaneBuffer values;  // the rectangle's values, row by row

  std::int64_t boxWidth() const { return std::int64_t(box.x1) - box.x0; }
  std::int64_t boxHeight() const { return std::int64_t(box.y1) - box.y0; }
  // The value of image pixel index `p` (p inside the box).
  float& at(std::size_t p, int imageWidth) {
    const std::int64_t y = std::int64_t(p / std::size_t(imageWidth));
    const std::int64_t x = std::int64_t(p % std::size_t(imageWidth));
    return values.data()[(y - box.y0) * boxWidth() + (x - box.x0)];
  }
};

// A plane of zeros over `box`.
inline BoxPlane zeroBoxPlane(const PlaneBounds& box) {
  return {box, PlaneBuffer::zeros(std::size_t(box.x1 - box.x0) * std::size_t(box.y1 - box.y0))};
}

namespace ColorLayers {

class WorkerPool;

// The smooth outlines of a box plane of an image width × height: the same
// loops as extractContours on the whole-image plane. With a pool the work
// grid is made and scanned in bands of rows on its threads.
std::vector<PointLoop> extractContours(const BoxPlane& plane, int width, int height, int scale,
                                       double threshold, double minArea, const CancelToken& cancel,
                                       WorkerPool* pool = nullptr);

// The alphas of a colour's pixels that its opacity levels are chosen from:
// counts and maxima, which join exactly, so runs of its pixels can be
// counted apart on several threads.
struct AlphaHistogram {
  static constexpr int kBins = 16;
  std::array<std::size_t, kBins> count{};
  std::array<float, kBins> maximum{};
  std::size_t binnedCount = 0;
  std::size_t faintCount = 0;
  float faintMax = 0;

  void add(float alpha);
  void join(const AlphaHistogram& other);
};

// The histogram of the alphas of `pixels`.
AlphaHistogram alphaHistogram(std::span<const std::uint32_t> pixels, std::span<const float> alpha);

// The opacity levels of a colour whose pixels (ascending image indices) hold
// `alpha`, 0 elsewhere, and whose alphas `histogram` counts: the same levels
// as opacityLevels on the whole-image plane. No plane is needed: a pixel's
// neighbours are found among the colour's own pixels.
std::vector<float> opacityLevels(const AlphaHistogram& histogram,
                                 std::span<const std::uint32_t> pixels,
                                 std::span<const float> alpha, int width, int height, int maxLevels,
                                 int& budget, float maxAlpha, const CancelToken& cancel);

// One level's share of a colour, over the colour's box.
struct BoxLevel {
  BoxPlane coverage;
  float coverageSum = 0;
  std::size_t solidCount = 0;
};

// The colour's split among its levels, as levelPlanes does it on the whole
// image; a single level reuses `plane`. Absent when cancelled.
std::optional<std::vector<BoxLevel>> levelPlanes(BoxPlane plane,
                                                 std::span<const std::uint32_t> pixels,
                                                 std::span<const float> alpha, int width,
                                                 std::span<const float> levels,
                                                 const CancelToken& cancel);

// Level `k` of the colour's split among `levels` alone, over the colour's
// `box`: the plane, sum and count levelPlanes gives that level (its sum is
// the sum of the same terms in pixel order). With a pool, bands of the box's
// rows are made on its threads. Absent when cancelled.
std::optional<BoxLevel> levelPlane(const PlaneBounds& box, std::span<const std::uint32_t> pixels,
                                   std::span<const float> alpha, int width,
                                   std::span<const float> levels, std::size_t k,
                                   const CancelToken& cancel, WorkerPool* pool = nullptr);

// The inside pixels of one level of a colour, for the pixel-exact outlines:
// a byte a pixel over the colour's box with a rim of outside pixels, 1 where
// the level's coverage reaches the threshold. A quarter of the level's plane,
// which the pixel-exact outlines only ever compare with the threshold.
struct PixelMask {
  PlaneBounds box;    // in image pixels; not empty
  PlaneBuffer cells;  // (box width + 2) × (box height + 2) bytes, row by row
};

struct MaskLevel {
  PixelMask mask;
  float coverageSum = 0;
  std::size_t solidCount = 0;
};

// The colour's split among its levels as levelPlanes makes it, each level
// kept only as the pixels whose coverage is at least `inside` (above 0), with
// the same sums and solid counts. `pixels` (ascending) lie inside `box`.
// Absent when cancelled.
std::optional<std::vector<MaskLevel>> levelMasks(const PlaneBounds& box,
                                                 std::span<const std::uint32_t> pixels,
                                                 std::span<const float> alpha, int width,
                                                 std::span<const float> levels, float inside,
                                                 const CancelToken& cancel);

// Level `k` alone as levelMasks makes it, with the sum and count levelPlane
// gives that level. Absent when cancelled.
std::optional<MaskLevel> levelMask(const PlaneBounds& box, std::span<const std::uint32_t> pixels,
                                   std::span<const float> alpha, int width,
                                   std::span<const float> levels, std::size_t k, float inside,
                                   const CancelToken& cancel);

}  // namespace ColorLayers

namespace Tracer {

// The pixel-exact outlines of a box plane, as pixelContours finds them on the
// whole-image plane.
std::vector<Contour> pixelContours(const BoxPlane& plane, int width, int height, double threshold,
                                   double minArea, const CancelToken& cancel);

}  // namespace Tracer
}  // namespace sketchloom
