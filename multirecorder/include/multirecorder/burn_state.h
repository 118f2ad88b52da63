#pragma once
// What a burner and its job threads share about the job in hand: the counters the window
// polls, the stop request and the verdict. Written by one thread and read by others, so
// every field is atomic.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace multirecorder {

// What a burner is doing (RecorderBurner::ComponentStatus).
enum class ComponentStatus : uint16_t {
  Idle = 0,
  Writing = 1,
  Erasing = 2,
  Closing = 4,  // the track, session or disc
  AbortRequested = 7,
  WriteFailed = 9,  // closing down after a failed write
};

// Why a burn failed; any value but None makes the report a failure.
enum class ErrorNumber : uint32_t {
  None = 0,
  CannotOpenImage = 2,  // also an image that holds no data: nothing is sent to the drive
  ImageReadFailed = 3,  // the image could not be read whole while burning
  Aborted = 4,
};

// 2048-byte blocks to hold `bytes`, the partial last block counted.
constexpr uint64_t BlocksFor(uint64_t bytes) { return (bytes + 2047) / 2048; }

struct BurnState {
  std::atomic<bool> aborted{false};
  std::atomic<ComponentStatus> componentStatus{ComponentStatus::Idle};
  std::atomic<ErrorNumber> errorNumber{ErrorNumber::None};
  std::atomic<uint32_t> totalImageSize{0};  // blocks; 0 until the image is open
  std::atomic<uint32_t> blocksWritten{0};

  // Clears the stop request and the verdict for a new job. Called once, before any of the
  // job's threads start, so that a stop requested after this is never lost.
  void BeginJob() {
    aborted = false;
    errorNumber = ErrorNumber::None;
    blocksWritten = 0;
  }
  // Asks the job to stop, and wakes a thread of it that pauses between two tries.
  void RequestStop() {
    {
      std::lock_guard lock(stopMutex);
      aborted = true;
    }
    stopSignal.notify_all();
  }
  // Pauses for `d` on the platform clock, or until a stop is requested; true when stopped.
  bool PauseUnlessStopped(platform::Duration d) {
    std::unique_lock lock(stopMutex);
    return platform::GetClock().SleepUnless(stopSignal, lock, d, [this] { return aborted.load(); });
  }

  std::mutex stopMutex;
  std::condition_variable stopSignal;
};

}  // namespace multirecorder
