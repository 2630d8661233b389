#pragma once

// The command line of sketchloom-bench.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/Options.h"

namespace sketchloom::bench {

struct BenchOptions {
  std::vector<std::filesystem::path> inputs;    // image files and folders, in the order given
  std::optional<std::filesystem::path> output;  // folder (table form) or file (single form)
  TraceOptions trace;
  std::vector<ExportFormat> formats;              // asked for with --format, in the order given
  std::optional<std::filesystem::path> csv;       // where the rows go as CSV
  std::optional<std::filesystem::path> markdown;  // where the per-folder table goes
  int repeat = 1;                   // runs per image; the median of each step is reported
  std::optional<unsigned> workers;  // the trace's threads; absent: the engine's choice
  bool help = false;                // print the usage and stop
};

struct ParsedArguments {
  std::optional<BenchOptions> options;  // absent when the arguments are wrong
  std::string error;                    // what was wrong, for the user
};

// Parses the arguments after the program name. Numbers must be whole texts
// ("0.4", not "0.4x"); option values may also be given as --name=value.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace sketchloom::bench
