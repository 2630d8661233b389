/*
 * Runs the engine steps for one image and records how long each takes on a steady clock.
 * runPipeline traces the bitmap `repeat` times (at least once) and keeps the last result and the
 * foreground keying the tracer filled in. It can then measure accuracy against those, and finally
 * frames, renders and writes the formats the same number of times. Each step reports the median of
 * its times, and only the last write's sizes and errors reach the outcome. runSingle picks where
 * its file goes, then traces, frames and writes once with default output options, timing all of it
 * as one span.
 */
#include "BenchPipeline.h"

#include <chrono>

#include "BenchReport.h"
#include "OutputFiles.h"
#include "sketchloom/Accuracy.h"
#include "sketchloom/ColorLayers.h"
#include "sketchloom/ForegroundAlpha.h"
#include "sketchloom/Framing.h"
#include "sketchloom/Tracer.h"

namespace sketchloom::bench {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds, so steps shorter than a millisecond keep their precision.
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One entry per format: the rendered size, counted even when nothing is written, and an error text
// that stays empty when there is no folder or the write worked.
struct Written {
  std::size_t bytes = 0;
  std::string error;
};

// Frames the result, renders every format and writes what `folder` asks for.
std::vector<Written> frameAndWrite(const TraceResult& result, const OutputOptions& options,
                                   const std::vector<ExportFormat>& formats,
                                   const std::optional<fs::path>& folder,
                                   const std::string& baseName) {
  const Artwork artwork = Framing::apply(result, options.frame);
  std::vector<Written> written;
  for (const ExportFormat format : formats) {
    const FileWrapper wrapper = format.fileWrapper(artwork, options, baseName);
    Written w{wrapper.contents.size(), {}};
    // Without a folder every format is still rendered and sized, so the write time then covers
    // framing and rendering alone.
    if (folder) w.error = writeWrapper(*folder / format.fileName(baseName), wrapper);
    written.push_back(std::move(w));
  }
  return written;
}

}  // namespace

PipelineOutcome runPipeline(const ImageBitmap& bitmap, const PipelineSettings& settings,
                            const std::optional<fs::path>& folder, const std::string& baseName) {
  PipelineOutcome outcome;
  // A repeat of 0 or less still runs each step once, so trace and write times are never empty.
  const int runs = std::max(1, settings.repeat);
  std::vector<double> traceTimes, measureTimes, writeTimes;

  TraceResult result;
  ForegroundAlpha foreground;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    // The tracer fills `foreground`, which the measurement below reads; each run overwrites it and
    // `result`, so the last run's values are the ones used.
    result = Tracer::trace(bitmap, settings.trace, {}, &foreground, nullptr,
                           ColorLayers::Parallelism{settings.workers, {}, {}, {}});
    traceTimes.push_back(millisecondsSince(start));
  }
  outcome.layers = result.layers.size();
  outcome.nodes = result.nodeCount();

  // The measurement reuses the trace's keying, as the app does.
  if (settings.measure) {
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      outcome.score = Accuracy::measure(result, bitmap, foreground).score;
      measureTimes.push_back(millisecondsSince(start));
    }
  }

  std::vector<Written> written;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    written = frameAndWrite(result, settings.output, settings.formats, folder, baseName);
    writeTimes.push_back(millisecondsSince(start));
  }
  // Index i of `written` matches settings.formats[i] because frameAndWrite pushes one entry per
  // format in order; only the first error is kept.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (settings.formats[i] == ExportFormat::svg) outcome.svgBytes = written[i].bytes;
    if (outcome.error.empty()) outcome.error = written[i].error;
  }

  outcome.traceMs = median(traceTimes);
  // With measurement off, measureTimes is empty and median gives 0.
  outcome.measureMs = median(measureTimes);
  outcome.writeMs = median(writeTimes);
  return outcome;
}

SingleOutcome runSingle(const ImageBitmap& bitmap, const TraceOptions& trace, ExportFormat format,
                        const fs::path& target, const std::string& baseName) {
  std::error_code ec;
  // An existing folder, or a path ending in a separator, receives the output,
  // unless it is the image set itself.
  const bool namesFolder = !target.empty() && !target.has_filename();
  // Example: "out/" has no file name, so it names a folder. An existing folder "Icon.imageset"
  // written as an image set is the output itself, not a place to put one.
  const bool intoFolder =
      namesFolder || (fs::is_directory(target, ec) &&
                      !(format == ExportFormat::imageSet && target.extension() == ".imageset"));
  const fs::path path = intoFolder ? target / format.fileName(baseName) : target;
  // Default options, with no way to change them here.
  const OutputOptions options;

  // The span covers tracing, framing, rendering and writing together.
  const auto start = Clock::now();
  TraceResult result = Tracer::trace(bitmap, trace);
  const Artwork artwork = Framing::apply(std::move(result), options.frame);
  const std::string error = writeWrapper(path, format.fileWrapper(artwork, options, baseName));
  const double milliseconds = millisecondsSince(start);
  return {milliseconds, path, error};
}

}  // namespace sketchloom::bench
