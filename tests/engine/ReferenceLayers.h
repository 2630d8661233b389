/*
 * Builds traced layers from a bitmap in one straight pass. It starts from the engine's foreground
 * alpha and quantized palette. For each palette colour it makes a plane holding only that colour's
 * pixels, splits it into opacity levels, and outlines each level's coverage as pixel-exact
 * contours or as fitted curves. The items then get painting order and ids. A single assignment
 * loop records each pixel's colour, each colour's highest alpha and the index range it spans, and
 * the later steps rely on those records.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sketchloom/ColorLayers.h"
#include "sketchloom/ColorQuantizer.h"
#include "sketchloom/CurveFitter.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/OpacityLevels.h"
#include "sketchloom/PixelContours.h"
#include "sketchloom/SmoothContours.h"

namespace sketchloom::testing {

// The layer builder in its plainest form: whole-image planes, every colour
// and level outlined one after the other on the caller's thread, the outline
// steps left to find the planes' content themselves. The builder proper
// outlines levels in parallel, only round each colour's pixels; this proves
// that changes nothing.
inline std::vector<TracedLayer> referenceLayers(const ImageBitmap& bitmap,
                                                const TraceOptions& options, int scale) {
  using namespace sketchloom::ColorLayers;
  const auto foreground = foregroundAlpha(bitmap);
  const std::vector<float>& alpha = foreground->alpha;
  const std::size_t n = bitmap.pixelCount();
  const int width = bitmap.width(), height = bitmap.height();
  const float maxAlpha = *std::max_element(alpha.begin(), alpha.end());
  // The flag after maxAlpha is true exactly when options.colorCount is empty, and the count then
  // passes as 0.
  const Quantization q =
      quantize(bitmap.red(), bitmap.green(), bitmap.blue(), alpha, foreground->hasRealAlpha,
               options.colorCount.value_or(0), maxAlpha, !options.colorCount, options.pixelExact);
  if (q.palette.empty()) return {};
  const std::size_t colors = q.palette.size();
  std::vector<float> colorMax(colors, 0);
  // A range of {n, n} is empty; colours that get no pixel keep it.
  std::vector<PixelRange> ranges(colors, PixelRange{n, n});
  std::vector<std::uint32_t> assignment;
  // One colour takes every pixel and the whole range, so no assignment plane is built.
  if (colors == 1) {
    colorMax[0] = maxAlpha;
    ranges[0] = {0, n};
  } else {
    // Transparent pixels keep 0xffffffff, which matches no colour index.
    assignment.assign(n, 0xffffffffu);
    for (std::size_t i = 0; i < n; ++i) {
      if (!(alpha[i] > 0)) continue;
      const Color3 pixel{bitmap.red()[i], bitmap.green()[i], bitmap.blue()[i]};
      // The nearest palette entry is found by squared distance; the strict comparison keeps the
      // lower index on a tie.
      std::uint32_t best = 0;
      for (std::uint32_t k = 1; k < colors; ++k)
        if (squaredDistance(pixel, q.palette[k]) < squaredDistance(pixel, q.palette[best]))
          best = k;
      assignment[i] = best;
      colorMax[best] = std::max(colorMax[best], alpha[i]);
      ranges[best].lo = std::min(ranges[best].lo, i);
      // Pixels arrive in increasing index order, so the last one assigned sets the end.
      ranges[best].hi = i + 1;
    }
  }
  // One colour may split into up to 8 opacity levels, several colours into 4. A level is kept only
  // with at least minSolid solid pixels: 1 for a single colour or exact colours, else 4.
  const int maxLevels = colors == 1 ? 8 : 4;
  const std::size_t minSolid = (colors == 1 || q.exactColors) ? 1 : 4;
  // The integer budget shrinks with size: 1,000,000 pixels give 8, 3,000,000 give 2, and above
  // 8,000,000 it is 0.
  int budget = n > 8'000'000 ? 0 : int(8'000'000 / n);
  const bool pixelExact = options.pixelExact || n == 1;
  std::vector<LayerItem> items;
  for (std::size_t c = 0; c < colors; ++c) {
    // Colours whose pixels are all transparent produce no items.
    if (!(colorMax[c] > 0)) continue;
    std::vector<float> plane = alpha;
    if (colors > 1)
      for (std::size_t i = 0; i < n; ++i)
        if (assignment[i] != c) plane[i] = 0;
    // Without real alpha the colour is one level at its highest alpha.
    const std::vector<float> levels =
        foreground->hasRealAlpha
            ? opacityLevels(plane, maxLevels, width, ranges[c], budget, colorMax[c])
            : std::vector<float>{colorMax[c]};
    const auto planes = levelPlanes(plane, ranges[c], levels);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const LevelPlane& level = (*planes)[k];
      if (level.solidCount < minSolid) continue;
      std::vector<Contour> contours;
      if (pixelExact) {
        contours = Tracer::pixelContours(level.coverage, width, height, options.threshold,
                                         options.minArea);
      } else {
        // The third value is the inverse of the scale that extractContours receives.
        const CurveFitter fitter{options.tolerance, options.cornerAngle, 1.0 / scale};
        for (const PointLoop& loop : extractContours(level.coverage, width, height, scale,
                                                     options.threshold, options.minArea))
          contours.push_back(fitter.fit(loop));
      }
      const Color3& color = q.palette[c];
      // Opacity is divided by 255 in float before widening to double.
      items.push_back(LayerItem{RGB{color.r, color.g, color.b}, std::move(contours),
                                level.coverageSum, double(levels[k] / 255.0f)});
    }
  }
  sortForPainting(items);
  std::vector<RGB> itemColors;
  for (const LayerItem& item : items) itemColors.push_back(item.color);
  // Ids come from the item colours after sorting, so they follow painting order.
  return makeLayers(layerIDs(itemColors), std::move(items));
}

}  // namespace sketchloom::testing
