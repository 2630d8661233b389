/*
 * Computes, with plain loops, the foreground alpha that the engine's keying is checked against.
 * referenceForegroundAlpha drives the steps. A bitmap with any alpha below 255 keeps its own
 * alpha. Otherwise referenceBackground takes the background from the border, and every pixel gets
 * its distance from it. referenceSolidColors then finds the flat colours in that distance plane.
 * With two or more solids, each pixel is unmixed by referenceMatteAlpha; with fewer, distances are
 * scaled against a percentile of the far ones. The distance plane is overwritten in place and
 * returned.
 */
#pragma once

// The foreground alpha worked out the plain way, one step after the other in
// pixel order: sorted medians, a distance plane with a root per pixel, flat
// pixels by their four neighbours' distances, one histogram of 512 cells, a
// projection per pixel and solid colour, a sorted list for the percentile.
// The engine's keying must give exactly this, bit for bit.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "sketchloom/ColorTypes.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom::testing {

// Every border index is listed, and the corners twice, once by the row loop and once by the column
// loop. Each channel's median is taken on its own, so the result need not be a colour that occurs
// in the image. With an even count the upper middle value wins: 4 values give index 2.
inline Color3 referenceBackground(const ImageBitmap& bitmap) {
  const auto w = std::size_t(bitmap.width());
  const auto h = std::size_t(bitmap.height());
  std::vector<std::size_t> border;
  for (std::size_t x = 0; x < w; ++x) {
    border.push_back(x);
    border.push_back((h - 1) * w + x);
  }
  for (std::size_t y = 0; y < h; ++y) {
    border.push_back(y * w);
    border.push_back(y * w + w - 1);
  }
  const auto median = [&](std::span<const float> plane) {
    std::vector<float> values;
    for (const std::size_t i : border) values.push_back(plane[i]);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  return {median(bitmap.red()), median(bitmap.green()), median(bitmap.blue())};
}

// A pixel counts as flat only if it is more than 32 from the background and every in-bounds
// 4-neighbour is within 16 of it. Flat pixels pool into 512 coarse buckets, which are visited in
// bucketOrder. A bucket's mean becomes a solid only if the bucket is big enough and the mean is
// more than 24 from every solid already kept, so earlier buckets win. At most 8 solids are
// returned, and none when no pixel is flat.
inline std::vector<Color3> referenceSolidColors(const ImageBitmap& bitmap,
                                                const std::vector<float>& distances) {
  const int w = bitmap.width();
  const int h = bitmap.height();
  const auto color = [&](int x, int y) {
    const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
    return Color3{bitmap.red()[i], bitmap.green()[i], bitmap.blue()[i]};
  };
  std::vector<ColorLayers::ColorBucket> buckets(512);
  std::int64_t flatCount = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (!(distances[i] > 32)) continue;
      const Color3 c = color(x, y);
      bool flat = true;
      const int dx[] = {-1, 1, 0, 0};
      const int dy[] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k];
        const int ny = y + dy[k];
        // Neighbours past the edge don't count against flatness, so the single far pixel of a 1×1
        // image is flat.
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (!(distance(c, color(nx, ny)) < 16)) flat = false;
      }
      if (!flat) continue;
      buckets[ColorLayers::coarseColorKey(c)].add(c);
      ++flatCount;
    }
  }
  std::vector<Color3> solids;
  if (flatCount == 0) return solids;
  std::vector<ColorLayers::ColorBucket> listed;
  for (std::uint32_t k = 0; k < 512; ++k) {
    if (buckets[k].count == 0) continue;
    buckets[k].key = k;
    listed.push_back(buckets[k]);
  }
  std::sort(listed.begin(), listed.end(), ColorLayers::bucketOrder);
  // The minimum is 1% of the flat pixels, floored, but never under 4: 1000 flat pixels give 10,
  // and 200 give 4.
  const std::int64_t minCount =
      std::max<std::int64_t>(4, std::int64_t(std::floor(double(flatCount) * 0.01)));
  for (const ColorLayers::ColorBucket& bucket : listed) {
    if (bucket.count < minCount) continue;
    const Color3 mean = bucket.mean();
    bool distinct = true;
    for (const Color3& s : solids)
      if (!(distance(mean, s) > 24)) distinct = false;
    if (distinct) solids.push_back(mean);
  }
  if (solids.size() > 8) solids.resize(8);
  return solids;
}

// A pixel unmixed into a blend of the background and the one solid colour
// that explains it best: 255 × the blend factor.
inline float referenceMatteAlpha(const Color3& pixel, const Color3& background,
                                 const std::vector<Color3>& solids) {
  // The pixel is projected onto the segment from the background to each solid; t is clamped to [0,
  // 1] and err is the squared residual. With no usable solid, bestT stays 0. Example: black
  // background, solid (200,0,0) and pixel (100,0,0) give t = 20000/40000 = 0.5, err 0, alpha
  // 127.5.
  const float pr = pixel.r - background.r;
  const float pg = pixel.g - background.g;
  const float pb = pixel.b - background.b;
  float bestT = 0;
  float bestErr = std::numeric_limits<float>::infinity();
  for (const Color3& s : solids) {
    const float dr = s.r - background.r;
    const float dg = s.g - background.g;
    const float db = s.b - background.b;
    const float length = (dr * dr + dg * dg) + db * db;
    if (!(length > 1e-6f)) continue;
    const float t = ((pr * dr + pg * dg) + pb * db) / length;
    const float tc = t > 0 ? std::min(t, 1.0f) : 0.0f;
    const float er = pr - tc * dr;
    const float eg = pg - tc * dg;
    const float eb = pb - tc * db;
    const float err = (er * er + eg * eg) + eb * eb;
    // A solid replaces the best only when it fits better by more than 4 in squared error.
    if (err < bestErr - 4) {
      bestT = tc;
      bestErr = err;
    } else if (std::abs(err - bestErr) <= 4) {
      // Within the tie tolerance the more opaque reading wins.
      if (tc > bestT) bestErr = err;
      bestT = std::max(tc, bestT);
    }
  }
  return 255.0f * bestT;
}

// Returns the bitmap's alpha flagged real when any pixel is below 255; otherwise a keyed alpha in
// 0 to 255 flagged not real.
inline ForegroundAlpha referenceForegroundAlpha(const ImageBitmap& bitmap) {
  const std::size_t n = bitmap.pixelCount();
  const auto own = [&](bool real) {
    return ForegroundAlpha{std::vector<float>(bitmap.alpha().begin(), bitmap.alpha().end()), real};
  };
  for (std::size_t i = 0; i < n; ++i)
    if (bitmap.alpha()[i] < 255) return own(true);

  const Color3 background = referenceBackground(bitmap);
  std::vector<float> plane(n);
  float maxDistance = 0;
  std::size_t farCount = 0;
  float minFar = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    plane[i] = distance({bitmap.red()[i], bitmap.green()[i], bitmap.blue()[i]}, background);
    maxDistance = std::max(maxDistance, plane[i]);
    if (plane[i] > 32) {
      ++farCount;
      minFar = std::min(minFar, plane[i]);
    }
  }
  // When nothing is farther than 32, an image identical to its background keeps its own alpha, and
  // any other becomes all zero.
  if (farCount == 0) {
    if (maxDistance == 0) return own(false);
    return ForegroundAlpha{std::vector<float>(n, 0.0f), false};
  }

  const std::vector<Color3> solids = referenceSolidColors(bitmap, plane);
  if (solids.size() >= 2) {
    for (std::size_t i = 0; i < n; ++i) {
      // Pixels exactly on the background keep distance 0, which is also their alpha.
      if (!(plane[i] > 0)) continue;
      const Color3 pixel{bitmap.red()[i], bitmap.green()[i], bitmap.blue()[i]};
      plane[i] = referenceMatteAlpha(pixel, background, solids);
    }
    return ForegroundAlpha{std::move(plane), false};
  }

  // minFar is the smallest distance above 32, so this collects exactly the farCount far distances.
  std::vector<float> far;
  for (const float d : plane)
    if (d >= minFar) far.push_back(d);
  std::sort(far.begin(), far.end());
  // This is the 75th percentile, floored: 5 far pixels give index floor(4 × 0.75) = 3.
  const float top = far[std::size_t(std::floor(double(farCount - 1) * 0.75))];
  // top maps to 255 and anything beyond it saturates; the multiplication by 255 comes before the
  // division by top.
  for (float& d : plane) d = d / top < 1.0f ? 255.0f * d / top : 255.0f;
  return ForegroundAlpha{std::move(plane), false};
}

}  // namespace sketchloom::testing
