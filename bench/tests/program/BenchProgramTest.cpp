// Runs the built sketchloom-bench on the project's own sample images.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// exitCode stays -1 when the pipe cannot be opened or the program ends other than by exiting, for
// instance on a signal.
struct BenchRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs the program through the shell with stderr joined to stdout, reads until end of file, then
// waits for the exit status. The arguments reach the shell as they are, so callers quote the paths
// themselves.
BenchRun runBench(const std::string& arguments) {
  const std::string command = std::string(SKETCHLOOM_BENCH_PROGRAM) + " " + arguments + " 2>&1";
  BenchRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test copies two sample images into in/small, inside a folder named after the process and
// the test. This fixes both the relative names and the group that the outputs show.
class BenchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sketchloom-bench-program-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in" / "small");
    for (const char* name : {"icon-cloud-128.png", "pixelart-mushroom-32.png"})
      fs::copy_file(fs::path(SKETCHLOOM_EXAMPLES_DIR) / name, dir_ / "in" / "small" / name);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Single quotes keep a path containing spaces as one shell argument.
  std::string quoted(const fs::path& path) const {
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
  }

  fs::path dir_;
};

}  // namespace

// A folder input gives one SVG per image under the same relative path in the output folder, a
// table naming each image, and a memory line. The CSV holds a header plus two rows, hence three
// newlines.
TEST_F(BenchProgramTest, TableFormWritesSVGsRowsAndCSV) {
  const BenchRun run = runBench(quoted(dir_ / "in") + " -o " + quoted(dir_ / "out") + " --csv " +
                                quoted(dir_ / "rows.csv"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("small/icon-cloud-128.png"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("peak resident memory:"), std::string::npos);
  const std::string svg = readText(dir_ / "out" / "small" / "icon-cloud-128.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<path"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "small" / "pixelart-mushroom-32.svg"));
  const std::string csv = readText(dir_ / "rows.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
}

// A single image with -o naming a file writes only that file and prints exactly one line, which
// starts with trace_ms=.
TEST_F(BenchProgramTest, SingleFormWritesOneOutputAndPrintsItsTime) {
  const fs::path in = dir_ / "in" / "small" / "icon-cloud-128.png";
  const BenchRun svg = runBench(quoted(in) + " -o " + quoted(dir_ / "one.svg"));
  ASSERT_EQ(svg.exitCode, 0) << svg.output;
  EXPECT_EQ(svg.output.rfind("trace_ms=", 0), 0u) << svg.output;
  EXPECT_EQ(std::count(svg.output.begin(), svg.output.end(), '\n'), 1) << svg.output;
  EXPECT_NE(readText(dir_ / "one.svg").find("<svg"), std::string::npos);

  // A new folder named with a trailing separator, and an existing one.
  const BenchRun pdf = runBench(quoted(in) + " -o " + quoted(dir_ / "pdfs/") + " --format pdf");
  ASSERT_EQ(pdf.exitCode, 0) << pdf.output;
  EXPECT_EQ(readText(dir_ / "pdfs" / "icon-cloud-128.pdf").rfind("%PDF", 0), 0u);
  // The folder now exists, and it takes an image set named after the input, holding Contents.json.
  const BenchRun set = runBench(quoted(in) + " -o " + quoted(dir_ / "pdfs") + " --format imageSet");
  ASSERT_EQ(set.exitCode, 0) << set.output;
  EXPECT_TRUE(fs::exists(dir_ / "pdfs" / "icon-cloud-128.imageset" / "Contents.json"));
}

// A broken file fails with a message that names it and writes no output. A missing file fails
// naming its path. A flag without its value is a usage error, with exit status 2.
TEST_F(BenchProgramTest, UnreadableInputFailsWithAClearMessage) {
  std::ofstream(dir_ / "broken.png") << "not a picture";
  const BenchRun run = runBench(quoted(dir_ / "broken.png") + " -o " + quoted(dir_ / "x.svg"));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("cannot read"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("broken.png"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "x.svg"));

  const BenchRun missing = runBench(quoted(dir_ / "missing.png") + " -o " + quoted(dir_ / "x.svg"));
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("missing.png"), std::string::npos) << missing.output;

  const BenchRun usage = runBench("--threshold");
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.output.find("--threshold needs a value"), std::string::npos) << usage.output;
}
