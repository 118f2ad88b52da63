#pragma once
// Projects::JobProgress turns the positions of a job's write tasks into one overall progress;
// a ProgressGenerator makes a fraction while a task closes and the recorder says little.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"

class CallBacks;

namespace Projects {

class ITask;
class WriteTaskBase;

class ProgressGenerator {
 public:
  virtual ~ProgressGenerator() = default;
  // The fraction to show, from the recorder's own fraction.
  virtual float GetProgress(float recorderFraction) = 0;
};

// The recorder's fraction as it is.
std::unique_ptr<ProgressGenerator> DefaultProgressGen();
// Elapsed time over an estimate that grows when passed. Seconds of the engine's clock.
std::unique_ptr<ProgressGenerator> SimpleProgressGenerator(uint32_t estimateSeconds);
// Follows the recorder once it reports, else the elapsed time.
std::unique_ptr<ProgressGenerator> IntelligentProgressGenerator(uint32_t estimateSeconds);

// Seconds that closing takes: for a track-at-once task (medium code, task bytes, whether the
// session starts at address 0, write speed KB/s), and for a session-at-once task. A speed of 0
// gives 0.
uint32_t EstimateClosingSeconds(uint8_t mediumCode, uint64_t taskBytes, bool firstSession,
                                uint32_t speedKBs);
uint32_t EstimateSessionAtOnceClosingSeconds(uint32_t speedKBs);

// Used on the job thread only.
class JobProgress {
 public:
  explicit JobProgress(CallBacks& callbacks) : callbacks_(callbacks) {}
  // Write tasks get a part of the bar; other tasks are ignored.
  void AddTask(ITask& task);
  void AddTaskFront(ITask& task);
  void Report(float fraction, float recorderFill, float cacheFill, uint64_t bytes);
  void BeginClosing(const WriteTaskBase& task);
  void NextPart();

 private:
  struct Part {
    uint64_t size = 0;
    bool closing = false;
  };
  CallBacks& callbacks_;
  size_t running_ = 0;
  std::vector<Part> parts_;
  uint64_t total_ = 0;
  uint64_t closingBytes_ = 0;
};

}  // namespace Projects
