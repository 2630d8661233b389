#pragma once

// Background renders that run out of memory, in a death test's child: a
// result whose rendering takes tens of megabytes, and a child whose address
// space may grow by only so much more.

#include <unistd.h>

#include <chrono>
#include <cstddef>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QByteArray>

#include "AddressSpaceLimit.h"
#include "EventWaits.h"
#include "model/GuiThread.h"
#include "sketchloom/Geometry.h"

namespace sketchloom::testing {

// 60,000 little squares. Built in place, so no copy of it is freed into the
// heap on the way.
inline TraceResult manySquares() {
  TraceResult result{1500, 1000, {}};
  TracedLayer& layer = result.layers.emplace_back();
  layer.id = "#c81e1e";
  layer.color = RGB{200, 30, 30};
  layer.contours.reserve(60000);
  for (int i = 0; i < 60000; ++i) {
    const double x = i % 300 * 5, y = i / 300 * 5;
    layer.contours.push_back(
        Contour{Vec{x, y},
                {Segment::line(Vec{x + 3, y}), Segment::line(Vec{x + 3, y + 3}),
                 Segment::line(Vec{x, y + 3}), Segment::line(Vec{x, y})}});
  }
  return result;
}

// While it lives, death tests run in a fresh process (not a fork of this
// one, whose heap and threads would blur what the child can allocate) with
// one malloc arena, which grows only as the address space grows (a thread's
// own arena would draw on the 64 MB it reserved at creation), and every block
// of 64 KB or more mapped afresh: what the child can still allocate is what
// its address-space limit leaves. When it goes, death tests run in the style
// they had before.
class FreshChildMalloc {
 public:
  FreshChildMalloc()
      : arenas_("MALLOC_ARENA_MAX", "1"), mapped_("MALLOC_MMAP_THRESHOLD_", "65536") {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  ~FreshChildMalloc() { GTEST_FLAG_SET(death_test_style, savedStyle_); }
  FreshChildMalloc(const FreshChildMalloc&) = delete;
  FreshChildMalloc& operator=(const FreshChildMalloc&) = delete;

 private:
  class Variable {
   public:
    Variable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
      qputenv(name, value);
    }
    ~Variable() {
      if (had_)
        qputenv(name_, saved_);
      else
        qunsetenv(name_);
    }

   private:
    const char* name_;
    bool had_;
    QByteArray saved_;
  };
  const std::string savedStyle_ = GTEST_FLAG_GET(death_test_style);
  Variable arenas_, mapped_;
};

// From here on the background pool's threads run and the address space may
// grow by `headroom` bytes. Only for a death test's child.
inline void leaveLittleMemory(std::size_t headroom) {
  // A pool thread allocates as it starts (its event dispatcher): every one
  // has started and gone idle before the limit, or a late one fails outside
  // the work tested and ends the child. (waitForDone() would end them.)
  startPoolThreads(backgroundPool());
  while (backgroundPool().activeThreadCount() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!limitAddressSpace(headroom)) ::_exit(2);
}

}  // namespace sketchloom::testing
