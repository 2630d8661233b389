/*
 * Turns per-image bench rows into text: fixed-width table lines, a summary of medians, totals and
 * the lowest score, CSV, and a Markdown table. summarize reduces the rows one field at a time
 * through column and median. markdownTable finds the groups in first-seen order with groupsOf,
 * picks each group's rows with rowsOfGroup and summarizes them, then adds a line for all rows. All
 * text goes through a snprintf helper sized by a first call that only measures.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace sketchloom::bench {
namespace {

// The bench never sets a locale, so printf writes C-locale numbers.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  // With a null buffer snprintf writes nothing and returns the length the text needs; a negative
  // result gives an empty string.
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string text(std::size_t(std::max(n, 0)), '\0');
  // size()+1 lets the terminating zero land in the slot std::string keeps past its end, so no
  // character is cut.
  std::snprintf(text.data(), text.size() + 1, pattern, args...);
  return text;
}

// Reads one numeric field of every row as a double through a pointer to member, so the size_t
// counts can use the same median.
template <class Field>
std::vector<double> column(const std::vector<ImageRow>& rows, Field field) {
  std::vector<double> values;
  values.reserve(rows.size());
  for (const ImageRow& row : rows) values.push_back(double(row.*field));
  return values;
}

// Quotes only when the text holds a comma, quote or line break, doubling each inner quote: a,"b
// becomes "a,""b".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// Takes the values by copy because nth_element reorders them. For an even count, mid is the upper
// middle and the lower middle is the largest element left before it. Example: {4,1,3,2} gives mid
// 2, upper 3, lower 2, so 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  if (values.size() % 2 == 1) return values[mid];
  const double upper = values[mid];
  const double lower = *std::max_element(values.begin(), values.begin() + mid);
  return (lower + upper) / 2;
}

Summary summarize(const std::vector<ImageRow>& rows) {
  Summary s;
  s.count = rows.size();
  if (rows.empty()) return s;
  s.medianTraceMs = median(column(rows, &ImageRow::traceMs));
  s.medianMeasureMs = median(column(rows, &ImageRow::measureMs));
  s.medianWriteMs = median(column(rows, &ImageRow::writeMs));
  s.medianLayers = median(column(rows, &ImageRow::layers));
  s.medianNodes = median(column(rows, &ImageRow::nodes));
  s.medianSVGBytes = median(column(rows, &ImageRow::svgBytes));
  s.medianScore = median(column(rows, &ImageRow::score));
  // Seeded with the first row, and only a strictly lower score replaces it, so a tie keeps the
  // earliest row's name.
  s.minScore = rows.front().score;
  s.minScoreName = rows.front().name;
  double scoreSum = 0;
  for (const ImageRow& row : rows) {
    s.totalTraceMs += row.traceMs;
    s.totalMeasureMs += row.measureMs;
    s.totalWriteMs += row.writeMs;
    s.maxTraceMs = std::max(s.maxTraceMs, row.traceMs);
    s.totalNodes += row.nodes;
    s.totalSVGBytes += row.svgBytes;
    scoreSum += row.score;
    if (row.score < s.minScore) {
      s.minScore = row.score;
      s.minScoreName = row.name;
    }
  }
  // Rows are not empty here, so the division is never by zero.
  s.meanScore = scoreSum / double(rows.size());
  return s;
}

std::vector<std::string> groupsOf(const std::vector<ImageRow>& rows) {
  // Linear search keeps the order in which groups first appear; the cost grows with rows times
  // distinct groups.
  std::vector<std::string> groups;
  for (const ImageRow& row : rows)
    if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
      groups.push_back(row.group);
  return groups;
}

std::vector<ImageRow> rowsOfGroup(const std::vector<ImageRow>& rows, const std::string& group) {
  std::vector<ImageRow> selected;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(selected),
               [&](const ImageRow& row) { return row.group == group; });
  return selected;
}

std::string tableHeader() {
  // The widths must stay in step with tableRow's, so each heading sits over its column.
  return format("%-48s %11s %9s %9s %9s %6s %7s %9s %6s %8s", "image", "size", "trace ms",
                "meas ms", "write ms", "layers", "nodes", "svg bytes", "score", "peak MB");
}

std::string tableRow(const ImageRow& row) {
  const std::string size = format("%dx%d", row.width, row.height);
  // Peak kilobytes divided by 1024 give the megabytes under "peak MB".
  return format("%-48s %11s %9.2f %9.2f %9.2f %6zu %7zu %9zu %6.4f %8.1f", row.name.c_str(),
                size.c_str(), row.traceMs, row.measureMs, row.writeMs, row.layers, row.nodes,
                row.svgBytes, row.score, double(row.peakResidentKB) / 1024.0);
}

std::string summaryText(const std::string& label, const Summary& s) {
  std::string text = format("%s: %zu images\n", label.c_str(), s.count);
  text += format(
      "  median  trace %.2f ms  measure %.2f ms  write %.2f ms  layers %.1f  nodes %.1f"
      "  svg %.0f bytes  score %.4f\n",
      s.medianTraceMs, s.medianMeasureMs, s.medianWriteMs, s.medianLayers, s.medianNodes,
      s.medianSVGBytes, s.medianScore);
  text += format(
      "  total   trace %.1f ms  measure %.1f ms  write %.1f ms  nodes %zu  svg %zu bytes"
      "  (slowest trace %.2f ms)\n",
      s.totalTraceMs, s.totalMeasureMs, s.totalWriteMs, s.totalNodes, s.totalSVGBytes,
      s.maxTraceMs);
  text += format("  score   mean %.4f  lowest %.4f (%s)\n", s.meanScore, s.minScore,
                 s.minScoreName.c_str());
  return text;
}

std::string csvText(const std::vector<ImageRow>& rows) {
  std::string text =
      "name,width,height,trace_ms,measure_ms,write_ms,layers,nodes,svg_bytes,score,peak_kb\n";
  for (const ImageRow& r : rows)
    text += csvField(r.name) + format(",%d,%d,%.3f,%.3f,%.3f,%zu,%zu,%zu,%.6f,%ld\n", r.width,
                                      r.height, r.traceMs, r.measureMs, r.writeMs, r.layers,
                                      r.nodes, r.svgBytes, r.score, r.peakResidentKB);
  return text;
}

std::string markdownTable(const std::vector<ImageRow>& rows) {
  std::string text =
      "| folder | images | median trace ms | slowest trace ms | median measure ms |"
      " median write ms | median nodes | mean score | lowest score |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---|\n";
  auto line = [&](const std::string& label, const Summary& s) {
    text += format("| %s | %zu | %.2f | %.2f | %.2f | %.2f | %.0f | %.4f | %.4f (%s) |\n",
                   label.c_str(), s.count, s.medianTraceMs, s.maxTraceMs, s.medianMeasureMs,
                   s.medianWriteMs, s.medianNodes, s.meanScore, s.minScore, s.minScoreName.c_str());
  };
  for (const std::string& group : groupsOf(rows))
    line(group.empty() ? "(files)" : group, summarize(rowsOfGroup(rows, group)));
  line("all", summarize(rows));
  return text;
}

long peakResidentKB() {
  rusage usage{};
  // A failing getrusage reports 0 rather than an error.
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace sketchloom::bench
