// sketchloom-bench: speed, memory and accuracy of the engine on real images.
// See usageText() in BenchOptions.cpp, or run it with --help.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "BenchPipeline.h"
#include "BenchReport.h"
#include "ImageDecoding.h"
#include "InputFiles.h"
#include "OutputFiles.h"

namespace fs = std::filesystem;
using namespace sketchloom;
using namespace sketchloom::bench;

namespace {

// 2 reports a wrong command line and 1 a failed read, trace or write.
constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

// Only prints the message; each caller picks the exit status itself.
void fail(const std::string& message) {
  std::fprintf(stderr, "sketchloom-bench: %s\n", message.c_str());
}

// The file's stem, passed through ExportFormat's sanitizing, names the outputs.
std::string baseNameOf(const fs::path& file) {
  return ExportFormat::sanitizedBaseName(file.stem().string());
}

// Needs -o and at most one --format; with none, a default-constructed ExportFormat is used.
int runSingleForm(const BenchOptions& options, const fs::path& input) {
  if (!options.output) {
    fail("the single-image form needs -o OUT");
    return exitUsage;
  }
  if (options.formats.size() > 1) {
    fail("the single-image form writes one format; give --format once");
    return exitUsage;
  }
  const ExportFormat format = options.formats.empty() ? ExportFormat() : options.formats.front();
  const LoadedImage decoded = loadImage(input);
  if (!decoded.bitmap) {
    fail("cannot read " + input.string() + ": " + decoded.error);
    return exitFailure;
  }
  // Decoding happens above, so the reported time covers tracing, framing and writing only.
  const SingleOutcome outcome =
      runSingle(*decoded.bitmap, options.trace, format, *options.output, baseNameOf(input));
  if (!outcome.error.empty()) {
    fail(outcome.error);
    return exitFailure;
  }
  std::printf("trace_ms=%.3f\n", outcome.milliseconds);
  return 0;
}

// Input problems are reported and remembered in the status, but the run goes on as long as some
// images are left.
int runTableForm(const BenchOptions& options) {
  const InputList inputs = collectInputs(options.inputs);
  int status = 0;
  for (const std::string& problem : inputs.problems) {
    fail(problem);
    status = exitFailure;
  }
  if (inputs.images.empty()) {
    fail("no images to trace");
    return exitFailure;
  }

  PipelineSettings settings;
  settings.trace = options.trace;
  settings.repeat = options.repeat;
  settings.workers = options.workers;
  // SVG always comes first, and each --format is added once: "--format pdf --format svg --format
  // pdf" gives svg, pdf.
  settings.formats.push_back(ExportFormat::svg);
  for (const ExportFormat format : options.formats) {
    if (std::find(settings.formats.begin(), settings.formats.end(), format) ==
        settings.formats.end())
      settings.formats.push_back(format);
  }

  std::printf("%s\n", tableHeader().c_str());
  std::vector<ImageRow> rows;
  for (const InputImage& image : inputs.images) {
    const std::string name = image.relative.generic_string();
    const LoadedImage decoded = loadImage(image.file);
    if (!decoded.bitmap) {
      std::printf("%-48s unreadable: %s\n", name.c_str(), decoded.error.c_str());
      std::fflush(stdout);
      status = exitFailure;
      continue;
    }
    std::optional<fs::path> folder;
    // Outputs mirror each image's subfolder under -o.
    if (options.output) folder = *options.output / image.relative.parent_path();
    const PipelineOutcome outcome =
        runPipeline(*decoded.bitmap, settings, folder, baseNameOf(image.file));
    // A pipeline error still produces a row and only sets the status.
    if (!outcome.error.empty()) {
      fail(outcome.error);
      status = exitFailure;
    }
    ImageRow row{name,
                 groupName(image),
                 decoded.bitmap->width(),
                 decoded.bitmap->height(),
                 outcome.traceMs,
                 outcome.measureMs,
                 outcome.writeMs,
                 outcome.layers,
                 outcome.nodes,
                 outcome.svgBytes,
                 outcome.score,
                 peakResidentKB()};
    std::printf("%s\n", tableRow(row).c_str());
    // Flushing lets each row appear as soon as it is done, even when stdout is a pipe.
    std::fflush(stdout);
    rows.push_back(std::move(row));
  }

  std::printf("\n");
  const std::vector<std::string> groups = groupsOf(rows);
  // Per-group summaries are printed only when there are at least two groups; an empty group name
  // is shown as "(files)".
  if (groups.size() > 1)
    for (const std::string& group : groups)
      std::printf(
          "%s", summaryText(group.empty() ? "(files)" : group, summarize(rowsOfGroup(rows, group)))
                    .c_str());
  std::printf("%s", summaryText("all", summarize(rows)).c_str());
  std::printf("peak resident memory: %.1f MB\n", double(peakResidentKB()) / 1024.0);

  // An absent path is skipped; a failed write sets the status, and the other file is still
  // written.
  auto save = [&](const std::optional<fs::path>& file, const std::string& text) {
    if (!file) return;
    if (std::string problem = writeFile(*file, Bytes(text.begin(), text.end())); !problem.empty()) {
      fail(problem);
      status = exitFailure;
    }
  };
  save(options.csv, csvText(rows));
  save(options.markdown, markdownTable(rows));
  // The status is 0 only when nothing failed.
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program name, is left out.
  const ParsedArguments parsed = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    fail(parsed.error);
    std::fprintf(stderr, "Run sketchloom-bench --help for the usage.\n");
    return exitUsage;
  }
  const BenchOptions& options = *parsed.options;
  // Help is handled before the inputs, which parseArguments allows to be empty with --help.
  if (options.help) {
    std::printf("%s", usageText().c_str());
    return 0;
  }
  // One input that is not a folder: the form outside comparison scripts call.
  std::error_code ec;
  // Uses is_directory with an error code, so a missing path counts as not a folder and reaches the
  // single form, which then fails to load it.
  if (options.inputs.size() == 1 && !fs::is_directory(options.inputs.front(), ec))
    return runSingleForm(options, options.inputs.front());
  return runTableForm(options);
}
