#include "sketchloom/NearestColor.h"

#include <cstring>

namespace sketchloom::ColorLayers {

namespace {

constexpr std::size_t kBlock = NearestColorSearch::kBlock;
using Floats = float __attribute__((vector_size(kBlock * sizeof(float))));
using Indices = std::int32_t __attribute__((vector_size(kBlock * sizeof(std::int32_t))));

}  // namespace

// No helper takes or returns a block: a vector this wide crosses calls
// differently with and without AVX, and a helper would not be cloned with
// this function. The channels are read without any claim on alignment.
[[gnu::target_clones("avx2", "default")]] std::uint32_t nearestInBlocks(
    const float* red, const float* green, const float* blue, std::size_t blocks, const Color3& c) {
  Indices lanes;
  for (std::size_t lane = 0; lane < kBlock; ++lane) lanes[lane] = std::int32_t(lane);
  Floats best{};
  Indices bestIndex = lanes;
  for (std::size_t block = 0; block < blocks; ++block) {
    Floats r, g, b;
    std::memcpy(&r, red + block * kBlock, sizeof r);
    std::memcpy(&g, green + block * kBlock, sizeof g);
    std::memcpy(&b, blue + block * kBlock, sizeof b);
    const Floats dr = c.r - r, dg = c.g - g, db = c.b - b;
    const Floats d = (dr * dr + dg * dg) + db * db;
    if (block == 0) {
      best = d;
      continue;
    }
    // Padding lanes hold not-a-number colours: never less, never chosen.
    const Indices closer = d < best;
    best = closer ? d : best;
    bestIndex = closer ? lanes + std::int32_t(kBlock * block) : bestIndex;
  }
  std::uint32_t answer = std::uint32_t(bestIndex[0]);
  float least = best[0];
  for (std::size_t lane = 1; lane < kBlock; ++lane) {
    if (best[lane] < least || (best[lane] == least && std::uint32_t(bestIndex[lane]) < answer)) {
      least = best[lane];
      answer = std::uint32_t(bestIndex[lane]);
    }
  }
  return answer;
}

}  // namespace sketchloom::ColorLayers
