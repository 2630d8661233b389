/*
 * Checks the benchmark's report helpers: the median, the summary over image rows, the CSV and
 * fixed-width table lines, the peak memory probe and the per-folder Markdown table. Each ImageRow
 * is filled by position as name, group, width, height, trace, measure and write milliseconds,
 * layers, nodes, SVG bytes, score and peak kilobytes. That is the CSV header's order with the
 * group added after the name.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "BenchReport.h"

using namespace sketchloom::bench;

// An empty list gives 0. An even count averages the two middle values, so 2 and 4 of {1, 2, 4, 8}
// give 3.
TEST(BenchReportTest, MedianOfOddEvenAndNoValues) {
  EXPECT_EQ(median({}), 0);
  EXPECT_EQ(median({7}), 7);
  EXPECT_EQ(median({9, 1, 5}), 5);
  EXPECT_EQ(median({8, 1, 4, 2}), 3);
}

// The medians pick 2.0 ms and 20 nodes, the totals add up to 6 ms and 600 bytes, and the lowest
// score, 0.85, is reported with its row's name. Each group is listed once.
TEST(BenchReportTest, SummaryHoldsMediansTotalsAndTheLowestScore) {
  std::vector<ImageRow> rows(3);
  rows[0] = {"a.png", "x", 10, 10, 1.0, 0.5, 0.2, 2, 10, 100, 0.95, 0};
  rows[1] = {"b.png", "x", 10, 10, 3.0, 1.5, 0.4, 4, 30, 300, 0.85, 0};
  rows[2] = {"c.png", "y", 10, 10, 2.0, 1.0, 0.3, 3, 20, 200, 0.99, 0};
  const Summary s = summarize(rows);
  EXPECT_EQ(s.count, 3u);
  EXPECT_EQ(s.medianTraceMs, 2.0);
  EXPECT_EQ(s.medianNodes, 20);
  EXPECT_DOUBLE_EQ(s.totalTraceMs, 6.0);
  EXPECT_EQ(s.maxTraceMs, 3.0);
  EXPECT_EQ(s.totalSVGBytes, 600u);
  EXPECT_DOUBLE_EQ(s.meanScore, (0.95 + 0.85 + 0.99) / 3);
  EXPECT_EQ(s.minScore, 0.85);
  EXPECT_EQ(s.minScoreName, "b.png");
  EXPECT_EQ(groupsOf(rows), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(rowsOfGroup(rows, "x").size(), 2u);
}

// A name holding a comma or quote is wrapped in quotes, with the inner quotes doubled. Times get
// three decimals, the score six, and the group column is left out.
TEST(BenchReportTest, CSVQuotesNamesThatNeedIt) {
  ImageRow row{"odd, \"name\".png", "", 3, 4, 1.25, 0.5, 0.125, 1, 2, 3, 0.5, 2048};
  EXPECT_EQ(csvText({row}),
            "name,width,height,trace_ms,measure_ms,write_ms,layers,nodes,svg_bytes,score,peak_kb\n"
            "\"odd, \"\"name\"\".png\",3,4,1.250,0.500,0.125,1,2,3,0.500000,2048\n");
}

// Each row is padded to the header's width so the columns line up; the size reads 512x512 and the
// score has four decimals.
TEST(BenchReportTest, RowsLineUpUnderTheHeader) {
  ImageRow row{"icons/a.png", "icons", 512, 512, 1.5, 0.5, 0.25, 3, 120, 4096, 0.97, 10240};
  const std::string line = tableRow(row);
  EXPECT_EQ(line.size(), tableHeader().size());
  EXPECT_NE(line.find("512x512"), std::string::npos);
  EXPECT_NE(line.find("0.9700"), std::string::npos);
}

TEST(BenchReportTest, PeakResidentMemoryIsKnown) { EXPECT_GT(peakResidentKB(), 0); }

TEST(BenchReportTest, MarkdownHasALinePerFolderAndOneForAll) {
  std::vector<ImageRow> rows(3);
  rows[0] = {"icons/a.png", "icons", 10, 10, 1.0, 0.5, 0.2, 2, 10, 100, 0.95, 0};
  rows[1] = {"icons/b.png", "icons", 10, 10, 3.0, 1.5, 0.4, 4, 30, 300, 0.85, 0};
  rows[2] = {"logos/c.png", "logos", 10, 10, 2.0, 1.0, 0.3, 3, 20, 200, 0.99, 0};
  const std::string table = markdownTable(rows);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
  EXPECT_NE(
      table.find("| icons | 2 | 2.00 | 3.00 | 1.00 | 0.30 | 20 | 0.9000 | 0.8500 (icons/b.png) |"),
      std::string::npos)
      << table;
  EXPECT_NE(table.find("| all | 3 |"), std::string::npos);
}
