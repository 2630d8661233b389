#include "model/BackgroundPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace sketchloom {

void useBackgroundPriority() {
  // On Linux the nice value belongs to the thread, not the process. A failure
  // leaves the thread as it was: only the window's smoothness depends on it.
  thread_local const bool lowered = [] {
    constexpr int backgroundNice = 10;
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice) == 0;
  }();
  (void)lowered;
}

}  // namespace sketchloom
