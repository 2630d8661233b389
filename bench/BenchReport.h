#pragma once

// The rows sketchloom-bench prints, their summary and their CSV form.

#include <filesystem>
#include <string>
#include <vector>

namespace sketchloom::bench {

struct ImageRow {
  std::string name;   // path below the folder given
  std::string group;  // folder the summary groups the row under
  int width = 0;
  int height = 0;
  double traceMs = 0;    // Tracer::trace
  double measureMs = 0;  // Accuracy::measure
  double writeMs = 0;    // framing, rendering every format and writing the files
  std::size_t layers = 0;
  std::size_t nodes = 0;
  std::size_t svgBytes = 0;
  double score = 0;         // accuracy, 0...1
  long peakResidentKB = 0;  // the process's peak so far, after this image
};

struct Summary {
  std::size_t count = 0;
  double medianTraceMs = 0, medianMeasureMs = 0, medianWriteMs = 0;
  double medianLayers = 0, medianNodes = 0, medianSVGBytes = 0, medianScore = 0;
  double totalTraceMs = 0, totalMeasureMs = 0, totalWriteMs = 0;
  double maxTraceMs = 0;
  std::size_t totalNodes = 0, totalSVGBytes = 0;
  double meanScore = 0;
  double minScore = 0;
  std::string minScoreName;
};

// The middle value, or the mean of the two middle ones; 0 for no values.
double median(std::vector<double> values);

Summary summarize(const std::vector<ImageRow>& rows);

// The distinct groups of the rows in first-seen order.
std::vector<std::string> groupsOf(const std::vector<ImageRow>& rows);
std::vector<ImageRow> rowsOfGroup(const std::vector<ImageRow>& rows, const std::string& group);

std::string tableHeader();
std::string tableRow(const ImageRow& row);
// Lines for one summary: medians, totals, mean and lowest score.
std::string summaryText(const std::string& label, const Summary& summary);

std::string csvText(const std::vector<ImageRow>& rows);

// A Markdown table with one line per group of the rows and a last line for
// all of them: counts, median and slowest times, median nodes, mean and
// lowest score with the image that has it.
std::string markdownTable(const std::vector<ImageRow>& rows);

// The process's peak resident set so far (getrusage), in kilobytes.
long peakResidentKB();

}  // namespace sketchloom::bench
