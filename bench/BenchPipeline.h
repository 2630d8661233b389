#pragma once

// The timed engine work of one image: trace, measure, frame and write.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/ImageBitmap.h"
#include "sketchloom/Options.h"

namespace sketchloom::bench {

struct PipelineSettings {
  TraceOptions trace;
  OutputOptions output;               // the defaults: the app's first-run output
  std::vector<ExportFormat> formats;  // rendered and written, in this order
  bool measure = true;                // run the accuracy measurement
  int repeat = 1;                     // runs of each step; each time is the median
  std::optional<unsigned> workers;    // the trace's threads; absent: the engine's choice
};

struct PipelineOutcome {
  double traceMs = 0;
  double measureMs = 0;
  double writeMs = 0;  // framing, rendering every format and writing the files
  std::size_t layers = 0;
  std::size_t nodes = 0;
  std::size_t svgBytes = 0;  // of the SVG when it was among the formats
  double score = 0;
  std::string error;  // a file that could not be written; empty when all went well
};

// Writes each format into `folder` (none when absent) under the file name the
// format gives the base name. Decoding is the caller's, outside the timing.
PipelineOutcome runPipeline(const ImageBitmap& bitmap, const PipelineSettings& settings,
                            const std::optional<std::filesystem::path>& folder,
                            const std::string& baseName);

// The single-image form: trace, frame, render `format` and write it as
// `target` (or into `target` when it is a folder). Returns the milliseconds of
// all of that, or an error.
struct SingleOutcome {
  double milliseconds = 0;
  std::filesystem::path written;
  std::string error;
};
SingleOutcome runSingle(const ImageBitmap& bitmap, const TraceOptions& trace, ExportFormat format,
                        const std::filesystem::path& target, const std::string& baseName);

}  // namespace sketchloom::bench
