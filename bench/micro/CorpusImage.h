#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "CairoPng.h"
#include "sketchloom/ImageBitmap.h"

namespace sketchloom::micro {

// A corpus image, `name` relative to the corpus folder, decoded as the tests
// decode it and named in the benchmark's label; nothing when it cannot be
// read, and the benchmark is then skipped with the reason.
inline std::optional<ImageBitmap> corpusImage(benchmark::State& state, const std::string& name) {
  std::optional<ImageBitmap> bitmap =
      sketchloom::testing::loadPNG(std::string(SKETCHLOOM_CORPUS_DIR) + "/" + name);
  if (!bitmap)
    state.SkipWithError(("cannot read " + name).c_str());
  else
    state.SetLabel(name);
  return bitmap;
}

}  // namespace sketchloom::micro
