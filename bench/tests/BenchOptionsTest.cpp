/*
 * Checks the benchmark's command-line parser. parseArguments takes the arguments without the
 * program name and gives either options or an error text that names the offending argument. The
 * cases cover the defaults, every style and output flag, a repeated --colors where the later value
 * wins, refusals of malformed values, the `--` separator and `--help`. Each test checks
 * parsed.options before it reads any field, because a failed parse leaves it empty.
 */
#include <gtest/gtest.h>

#include "BenchOptions.h"

using namespace sketchloom::bench;

// With only an input and -o, the trace options equal a default-constructed TraceOptions, so
// changing a default there needs no change here. There are no formats, no CSV file, one repetition
// and no worker count.
TEST(BenchOptionsTest, DefaultsTraceWithTheDefaultOptions) {
  const auto parsed = parseArguments({"examples", "-o", "out"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const BenchOptions& o = *parsed.options;
  EXPECT_EQ(o.inputs, std::vector<std::filesystem::path>{"examples"});
  EXPECT_EQ(o.output, std::filesystem::path("out"));
  EXPECT_EQ(o.trace, sketchloom::TraceOptions{});
  EXPECT_TRUE(o.formats.empty());
  EXPECT_FALSE(o.csv);
  EXPECT_EQ(o.repeat, 1);
  EXPECT_FALSE(o.workers);
}

// A value can follow its flag as a separate argument or be joined to it with '=', and inputs may
// sit between flags: a.png and dir both reach inputs, in order. Repeated --format flags add up
// rather than replace each other, and a minimum area of 0 is accepted.
TEST(BenchOptionsTest, StyleAndOptionFlagsReachTheTraceOptions) {
  const auto parsed = parseArguments({"a.png",
                                      "--pixel-exact",
                                      "--colors",
                                      "4",
                                      "--threshold=0.4",
                                      "--tolerance",
                                      "0.5",
                                      "--corner-angle",
                                      "120",
                                      "--min-area",
                                      "0",
                                      "dir",
                                      "--format",
                                      "pdf",
                                      "--format=imageSet",
                                      "--csv",
                                      "rows.csv",
                                      "--markdown",
                                      "t.md",
                                      "--repeat",
                                      "5",
                                      "--workers",
                                      "8"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const BenchOptions& o = *parsed.options;
  EXPECT_TRUE(o.trace.pixelExact);
  EXPECT_EQ(o.trace.colorCount, 4);
  EXPECT_EQ(o.trace.threshold, 0.4);
  EXPECT_EQ(o.trace.tolerance, 0.5);
  EXPECT_EQ(o.trace.cornerAngle, 120);
  EXPECT_EQ(o.trace.minArea, 0);
  EXPECT_EQ(o.inputs, (std::vector<std::filesystem::path>{"a.png", "dir"}));
  EXPECT_EQ(o.formats, (std::vector<sketchloom::ExportFormat>{sketchloom::ExportFormat::pdf,
                                                              sketchloom::ExportFormat::imageSet}));
  EXPECT_EQ(o.csv, std::filesystem::path("rows.csv"));
  EXPECT_EQ(o.markdown, std::filesystem::path("t.md"));
  EXPECT_EQ(o.repeat, 5);
  EXPECT_EQ(o.workers, 8u);
}

// The later "auto" overrides the earlier 3 and leaves colorCount empty, so the count is left to
// the trace.
TEST(BenchOptionsTest, AutoColorsClearsTheCount) {
  const auto parsed = parseArguments({"a.png", "--colors", "3", "--colors", "auto"});
  ASSERT_TRUE(parsed.options);
  EXPECT_FALSE(parsed.options->trace.colorCount);
}

// Each malformed input must be refused with an error containing the given fragment, usually the
// flag's name. The cases are no input at all (even with -o), a value with trailing characters,
// NaN, a zero or fractional colour count, a format in the wrong case, a zero repeat or worker
// count, a flag with no value after it, and an unknown flag.
TEST(BenchOptionsTest, WrongArgumentsAreRefusedWithTheirName) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{}, "no image"},
      {{"-o", "out"}, "no image"},
      {{"a.png", "--threshold", "0.4x"}, "--threshold"},
      {{"a.png", "--tolerance", "nan"}, "--tolerance"},
      {{"a.png", "--colors", "0"}, "--colors"},
      {{"a.png", "--colors", "2.5"}, "--colors"},
      {{"a.png", "--format", "SVG"}, "--format"},
      {{"a.png", "--repeat", "0"}, "--repeat"},
      {{"a.png", "--workers", "0"}, "--workers"},
      {{"a.png", "--min-area"}, "--min-area needs a value"},
      {{"a.png", "--fast"}, "unknown option --fast"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseArguments(c.args);
    EXPECT_FALSE(parsed.options);
    // Searching for the fragment, rather than comparing the whole text, lets the wording around it
    // change.
    EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
  }
}

// After --, an argument that starts with dashes is taken as an input, so a file named like a flag
// can still be traced.
TEST(BenchOptionsTest, DoubleDashEndsTheOptions) {
  const auto parsed = parseArguments({"--", "--odd-name.png"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->inputs, std::vector<std::filesystem::path>{"--odd-name.png"});
}

// Unlike the refusal of an empty argument list, --help alone parses without any image.
TEST(BenchOptionsTest, HelpNeedsNoInput) {
  const auto parsed = parseArguments({"--help"});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->help);
}
