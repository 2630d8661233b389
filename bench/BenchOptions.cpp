/*
 * Turns the bench command line into BenchOptions. parseArguments walks the arguments once: plain
 * words become inputs, flags without values are set inline, and options taking a value are looked
 * up in a static table of setters that validate the text and write it into the options. The first
 * bad argument stops parsing and returns no options, with a message naming the option. Repeating
 * an option overwrites the earlier value, except --format, which collects every format given.
 */
#include "BenchOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace sketchloom::bench {
namespace {

// from_chars ignores the locale and is checked to consume the whole text, so "0.4x" stops at x and
// is rejected. A leading '+' or whitespace, inf and nan are rejected too.
std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "1.5" stops at the point and is rejected; a value out of int range yields an error code and is
// rejected as well.
std::optional<int> parseWhole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Applies one option's value; returns an error text, empty when it was good.
using Setter = std::function<std::string(BenchOptions&, const std::string&)>;

// A pointer to a double member of TraceOptions lets the four plain number options share one
// setter; no range is checked here.
Setter numberInto(double TraceOptions::*field) {
  return [field](BenchOptions& o, const std::string& v) -> std::string {
    const auto n = parseNumber(v);
    if (!n) return "is not a number: " + v;
    o.trace.*field = *n;
    return {};
  };
}

// Built once on the first call.
const std::map<std::string, Setter>& valueOptions() {
  static const std::map<std::string, Setter> options{
      {"-o",
       [](BenchOptions& o, const std::string& v) -> std::string {
         // The -o option cannot use the name=value form, because splitting applies only to names
         // starting with "--"; an empty next argument is rejected here.
         if (v.empty()) return "needs a path";
         o.output = v;
         return {};
       }},
      {"--threshold", numberInto(&TraceOptions::threshold)},
      {"--tolerance", numberInto(&TraceOptions::tolerance)},
      {"--corner-angle", numberInto(&TraceOptions::cornerAngle)},
      {"--min-area", numberInto(&TraceOptions::minArea)},
      {"--colors",
       [](BenchOptions& o, const std::string& v) -> std::string {
         // "auto" clears the colour count, so the engine chooses it.
         if (v == "auto") {
           o.trace.colorCount.reset();
           return {};
         }
         const auto n = parseWhole(v);
         if (!n || *n < 1) return "needs a whole number of at least 1, or auto: " + v;
         o.trace.colorCount = *n;
         return {};
       }},
      {"--format",
       [](BenchOptions& o, const std::string& v) -> std::string {
         const auto format = ExportFormat::fromRawValue(v);
         if (!format) return "names no format: " + v;
         // Formats are appended in the order given, duplicates included; the table form removes
         // duplicates and the single form accepts one.
         o.formats.push_back(*format);
         return {};
       }},
      {"--csv",
       [](BenchOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "needs a path";
         o.csv = v;
         return {};
       }},
      {"--markdown",
       [](BenchOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "needs a path";
         o.markdown = v;
         return {};
       }},
      {"--repeat",
       [](BenchOptions& o, const std::string& v) -> std::string {
         const auto n = parseWhole(v);
         if (!n || *n < 1) return "needs a whole number of at least 1: " + v;
         o.repeat = *n;
         return {};
       }},
      {"--workers",
       [](BenchOptions& o, const std::string& v) -> std::string {
         const auto n = parseWhole(v);
         if (!n || *n < 1) return "needs a whole number of at least 1: " + v;
         // The value is checked to be at least 1 before it is converted to unsigned.
         o.workers = unsigned(*n);
         return {};
       }},
  };
  return options;
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  BenchOptions options;
  bool onlyInputs = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An empty argument and a lone "-" are inputs too.
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.emplace_back(arg);
      continue;
    }
    // After "--", every argument is an input, even "-h".
    if (arg == "--") {
      onlyInputs = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--pixel-exact") {
      options.trace.pixelExact = true;
    } else {
      std::string name = arg;
      std::optional<std::string> value;
      // The split is at the first '=': "--threshold=0.4" gives "--threshold" and "0.4", and
      // "--csv=" gives an empty value that is rejected. "--pixel-exact=1" ends up here and fails
      // as an unknown option.
      if (const auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      const auto& table = valueOptions();
      const auto it = table.find(name);
      if (it == table.end()) return {std::nullopt, "unknown option " + arg};
      if (!value) {
        // The next argument is taken even when it starts with a dash, so "--threshold -0.5" works.
        if (i + 1 >= arguments.size()) return {std::nullopt, name + " needs a value"};
        value = arguments[++i];
      }
      // The message is the option's name followed by the setter's text, for example "--repeat
      // needs a whole number of at least 1: 0".
      if (std::string problem = it->second(options, *value); !problem.empty())
        return {std::nullopt, name + " " + problem};
    }
  }
  // Inputs may be missing only when help was asked for.
  if (!options.help && options.inputs.empty())
    return {std::nullopt, "no image files or folders given"};
  return {options, {}};
}

std::string usageText() {
  return R"(Usage:
  sketchloom-bench IMAGE|FOLDER... [-o OUT_FOLDER] [options]
      Traces every image (folders are searched for PNGs, subfolders included),
      measures its accuracy and writes its SVG into OUT_FOLDER; prints one row
      per image, then medians, totals and the peak resident memory.
  sketchloom-bench IN.png -o OUT [--format FORMAT] [options]
      Writes that one output (OUT is a file, or a folder to write into) and
      prints trace_ms=N: trace, framing and writing, without decoding.

Options:
  --pixel-exact         follow pixel edges with straight lines
  --colors N|auto       number of colour layers (default: automatic)
  --threshold X         coverage level the outlines follow (default 0.5)
  --tolerance X         curve fitting tolerance in pixels (default 0.2)
  --corner-angle X      degrees; a sharper turn is a corner (default 70)
  --min-area X          square pixels; smaller outlines are dropped (default 1)
  --format FORMAT       svg, pdf, swiftUI, vectorDrawable, react or imageSet;
                        in the table form written besides the SVG (repeatable)
  --csv FILE            also write the rows as CSV
  --markdown FILE       also write a Markdown table of each folder's summary
  --repeat N            run each image N times, report each step's median
  --workers N           trace on N threads (1: the calling thread alone;
                        default: the engine's choice by the image's size)
  -h, --help            show this text
)";
}

}  // namespace sketchloom::bench
