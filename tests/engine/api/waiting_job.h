#pragma once
// A job that only waits to be stopped, for tests of what the engine does while a job runs.
#include <chrono>

#include "core/threads.h"
#include "platform/clock.h"

class WaitingJob final : public KThread {
 public:
  ~WaitingJob() override { Stop(); }

 private:
  void Run() override {
    while (!IsStopRequested()) WaitForWake(platform::GetClock().Now() + std::chrono::hours(1));
  }
};
