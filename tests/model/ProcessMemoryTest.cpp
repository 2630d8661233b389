#include "model/ProcessMemory.h"

#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "AddressSpaceLimit.h"
#include "HandMadePNG.h"
#include "model/ImageDecoder.h"

namespace sketchloom {
namespace {

// MemTotal of /proc/meminfo in bytes.
std::size_t machineMemory() {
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
}

// In a forked child with 64 MB of address space left: the answer is what is
// left under the limit, and a picture whose header promises more than that is
// refused before its pixels are decoded (decoded, this one reads as
// unreadable, and its 36 MB of pixels would fit).
[[noreturn]] void underAnAddressSpaceLimit() {
  const std::size_t headroom = std::size_t(64) << 20;
  if (!testing::limitAddressSpace(headroom)) ::_exit(2);
  const std::size_t left = ProcessMemory::available();
  if (left > headroom || left < headroom / 2) ::_exit(3);
  auto failure = ImageDecoder::Failure::unreadable;
  if (ImageDecoder::bitmapFromData(testing::pngHeaderOnly(3000, 3000), "png", &failure)) ::_exit(4);
  ::_exit(failure == ImageDecoder::Failure::tooLarge ? 0 : 5);
}

TEST(ProcessMemoryTest, AnAddressSpaceLimitBoundsWhatIsAvailable) {
  if (!testing::addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  EXPECT_EXIT(underAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sketchloom
