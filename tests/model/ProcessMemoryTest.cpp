/*
 * Tests ProcessMemory's estimate of the memory this process can still use. The estimate must stay
 * within the machine's total and under an address-space limit. cgroupAvailable reads the
 * control-group files named by a membership file under a hierarchy root. FakeGroups builds such a
 * hierarchy in a temporary folder, so each row of the table checks the room computed from its
 * memory.max, memory.current and memory.stat files. One test also checks that the image decoder
 * refuses a picture whose header asks for more than is left, before it decodes any pixels.
 */
#include "model/ProcessMemory.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "AddressSpaceLimit.h"
#include "HandMadePNG.h"
#include "model/ImageDecoder.h"

namespace sketchloom {
namespace {

// MemTotal of /proc/meminfo in bytes.
std::size_t machineMemory() {
  // Parses only the first line, MemTotal in kB; a missing file or a line that does not parse gives
  // 0, which the test below fails on.
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  unsigned long long kilobytes = 0;
  if (meminfo) {
    if (std::fscanf(meminfo, "MemTotal: %llu kB", &kilobytes) != 1) kilobytes = 0;
    std::fclose(meminfo);
  }
  return std::size_t(kilobytes) * 1024;
}

TEST(ProcessMemoryTest, NoMoreThanTheMachineHas) {
  const std::size_t total = machineMemory();
  ASSERT_GT(total, 0u);
  const std::size_t available = ProcessMemory::available();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, total);
  // The overall answer is also bounded by the control-group figure for this process.
  EXPECT_LE(available, ProcessMemory::cgroupAvailable("/proc/self/cgroup", "/sys/fs/cgroup"));
}

// In a forked child with 64 MB of address space left: the answer is what is
// left under the limit, and a picture whose header promises more than that is
// refused before its pixels are decoded (decoded, this one reads as
// unreadable, and its 36 MB of pixels would fit).
[[noreturn]] void underAnAddressSpaceLimit() {
  const std::size_t headroom = std::size_t(64) << 20;
  // Each exit code names the failed step: 2 the limit could not be set, 3 the answer is outside
  // 32–64 MiB, 4 the picture was decoded, 5 it was refused for another reason.
  if (!testing::limitAddressSpace(headroom)) ::_exit(2);
  const std::size_t left = ProcessMemory::available();
  if (left > headroom || left < headroom / 2) ::_exit(3);
  auto failure = ImageDecoder::Failure::unreadable;
  // failure starts as unreadable, so only a tooLarge refusal written by the decoder passes.
  if (ImageDecoder::bitmapFromData(testing::pngHeaderOnly(3000, 3000), "png", &failure)) ::_exit(4);
  ::_exit(failure == ImageDecoder::Failure::tooLarge ? 0 : 5);
}

TEST(ProcessMemoryTest, AnAddressSpaceLimitBoundsWhatIsAvailable) {
  if (!testing::addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  // EXPECT_EXIT runs the function in a child process, so the limit never reaches the test runner.
  EXPECT_EXIT(underAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
}

// A control-group hierarchy laid out in a temporary folder, with the file that
// names this process's group beside it.
class FakeGroups {
 public:
  // Writes the membership file and creates the empty root that the groups go under.
  explicit FakeGroups(const std::string& membership) {
    write("cgroup", membership);
    std::filesystem::create_directories(root());
  }

  std::string membershipFile() const { return folder_.filePath("cgroup").toStdString(); }
  std::string root() const { return folder_.filePath("fs").toStdString(); }

  // A group's memory files, relative to the root ("" is the root itself).
  void group(const std::string& name, const std::map<std::string, std::string>& files) {
    // The empty name maps to the root folder itself.
    const std::string folder = name.empty() ? "fs" : "fs/" + name;
    std::filesystem::create_directories(
        folder_.filePath(QString::fromStdString(folder)).toStdString());
    // Each value ends with a newline, as the kernel's files do.
    for (const auto& [file, text] : files) write(folder + "/" + file, text + "\n");
  }

 private:
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(folder_.filePath(QString::fromStdString(relative)).toStdString()) << text;
  }

  QTemporaryDir folder_;
};

// The answer when no level imposes a limit.
constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

TEST(ProcessMemoryTest, AControlGroupsLimitBoundsWhatIsAvailable) {
  const std::string member = "0::/app.slice/run.scope";
  struct Case {
    const char* name;
    std::string membership;
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::size_t expected;
  };
  // Room is memory.max minus usage, taking the least over the process's group and its parents.
  // With memory.stat, usage drops inactive_file: 1000000 − (900000 − 500000) = 600000, while
  // active_file still counts. Usage above the limit gives 0. Only the "0::" line is used. A level
  // without memory.current, a non-numeric value, a membership with only the old hierarchy, or a
  // path that climbs out of the root imposes no limit.
  const Case cases[] = {
      {"limited",
       member,
       {{"app.slice/run.scope", {{"memory.max", "1000000"}, {"memory.current", "400000"}}}},
       600000},
      {"cache the kernel drops first counts as room",
       member,
       {{"app.slice/run.scope",
         {{"memory.max", "1000000"},
          {"memory.current", "900000"},
          {"memory.stat", "anon 300000\nfile 600000\nactive_file 100000\ninactive_file 500000"}}}},
       600000},
      {"over the limit",
       member,
       {{"app.slice/run.scope", {{"memory.max", "1000000"}, {"memory.current", "1200000"}}}},
       0},
      {"no limit",
       member,
       {{"app.slice/run.scope", {{"memory.max", "max"}, {"memory.current", "400000"}}},
        {"app.slice", {{"memory.max", "max"}, {"memory.current", "900000"}}}},
       noLimit},
      {"a parent's limit binds",
       member,
       {{"app.slice/run.scope", {{"memory.max", "max"}, {"memory.current", "400000"}}},
        {"app.slice", {{"memory.max", "2000000"}, {"memory.current", "1900000"}}}},
       100000},
      {"the least room of all levels",
       member,
       {{"app.slice/run.scope", {{"memory.max", "500000"}, {"memory.current", "100000"}}},
        {"app.slice", {{"memory.max", "8000000"}, {"memory.current", "1000000"}}}},
       400000},
      {"a container's own group is the root it sees",
       "0::/",
       {{"", {{"memory.max", "3000000"}, {"memory.current", "1000000"}}}},
       2000000},
      {"the unified line among the old hierarchy's",
       "12:memory:/elsewhere\n1:name=systemd:/x\n" + member,
       {{"app.slice/run.scope", {{"memory.max", "1000000"}, {"memory.current", "400000"}}}},
       600000},
      {"a group without its memory files",
       member,
       {{"app.slice/run.scope", {}}, {"app.slice", {{"memory.max", "1000000"}}}},
       noLimit},
      {"unreadable numbers",
       member,
       {{"app.slice/run.scope", {{"memory.max", "lots"}, {"memory.current", "400000"}}}},
       noLimit},
      {"only the old hierarchy",
       "4:memory:/app.slice/run.scope",
       {{"app.slice/run.scope", {{"memory.max", "1000000"}, {"memory.current", "400000"}}}},
       noLimit},
      {"a step up out of the hierarchy",
       "0::/../outside",
       {{"../outside", {{"memory.max", "1000000"}, {"memory.current", "0"}}}},
       noLimit},
  };
  for (const Case& c : cases) {
    FakeGroups groups(c.membership);
    for (const auto& [name, files] : c.groups) groups.group(name, files);
    EXPECT_EQ(ProcessMemory::cgroupAvailable(groups.membershipFile(), groups.root()), c.expected)
        << c.name;
  }
  // Missing files mean no limit rather than an error.
  EXPECT_EQ(ProcessMemory::cgroupAvailable("/nonexistent/cgroup", "/nonexistent"), noLimit);
}

}  // namespace
}  // namespace sketchloom
