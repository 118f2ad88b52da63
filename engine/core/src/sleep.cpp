#include "core/sleep.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

void KUSleep(uint64_t microseconds) {
  const uint64_t milliseconds = microseconds / 1000;
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  platform::GetClock().SleepFor(std::chrono::milliseconds(milliseconds));
}
