#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Nice values run from -20 (highest) to 19; "five steps below the highest" is -15.
constexpr int kWantedNice = -15;
constexpr int kNiceBase = 20;  // RLIMIT_NICE counts 20 - nice
constexpr int kBelowNormalNice = 1;

}  // namespace

bool RaiseCurrentThreadPriority() {
  // On Linux a nice value set for a thread id applies to that thread alone.
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (current == -1 && errno != 0) return false;
  int allowed = kWantedNice;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    allowed = std::max(kWantedNice, kNiceBase - static_cast<int>(limit.rlim_cur));
  }
  if (allowed >= current) return false;
  return ::setpriority(PRIO_PROCESS, thread, allowed) == 0;
}

bool LowerCurrentThreadPriority() {
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (current == -1 && errno != 0) return false;
  if (current >= kBelowNormalNice) return false;
  return ::setpriority(PRIO_PROCESS, thread, kBelowNormalNice) == 0;
}

}  // namespace platform
