#pragma once
// Projects::WriteTaskBase: every write of data to a recorder (track-at-once per medium,
// session-at-once, raw disc-at-once, pseudo-overwrite) is one of these. The base owns the burn
// loop: it moves cached blocks to the recorder in packets, paced by the recorder's buffer and
// the cache, retries what the recorder refuses for a while, reports progress and waits for the
// recorder after long operations. A derived task supplies prepare, packet layout, closing and
// finishing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/wide_string.h"
#include "devices/sense.h"
#include "jobs/cacher.h"
#include "jobs/job_progress.h"
#include "jobs/task.h"
#include "jobs/write_task_params.h"
#include "platform/clock.h"

class CallBacks;
class ILogger;

namespace Projects {

class WriteTaskBase : public ITask {
 public:
  // Takes the cacher; keeps `callbacks` (and its logger) for its life.
  WriteTaskBase(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
                CallBacks& callbacks);
  ~WriteTaskBase() override;

  int32_t Run(DrvLib::MMDevice& device) override;
  bool HasWrittenMedium() const override { return mediumTouched_; }
  uint64_t GetSize() const override;
  void Abort() override { abort_ = true; }

  void SetProgressGenerator(std::unique_ptr<ProgressGenerator> generator);
  // Given by the task list's progress when the task is added to it.
  void SetJobProgress(JobProgress* progress) { jobProgress_ = progress; }

 protected:
  // The recorder is made ready to receive the data: speed, write parameters, addresses.
  virtual void Prepare() = 0;
  // Writes one packet of `units` units of the block; `units` may come back smaller. False ends
  // the loop (the result code says why).
  virtual bool WritePacket(const CacheBlock& block, uint32_t& units);
  // Closes the track, session or disc.
  virtual void Close() = 0;
  // Final work after closing.
  virtual void Finish() {}
  // The burn loop; answers whether Close and Finish are to follow.
  virtual bool Burn(ICacher& cacher);
  // A write the recorder refused with this sense: true retries at once. Logs it.
  virtual bool ReportWriteError(const DrvLib::SenseCode& sense);
  // Before the first packet.
  virtual void BeginData(const CacheBlock& first) { (void)first; }

  void UpdateProgress(uint64_t bytesWritten);
  // Waits until the recorder is ready and answers READ DISC INFORMATION again, reporting the
  // recorder's own progress through the generator meanwhile. False on abort or time-out.
  bool WaitForDeviceReady(platform::Duration timeout);
  // The abort flag is set: the result becomes VX_ABORTED_BY_USER.
  bool CheckAbort();
  // The pacing step of the burn loop, for derived loops.
  void PaceByBuffer(ICacher& cacher);
  void LogLine(std::u16string_view text);
  void LogLines(const std::vector<KWideString>& lines);

  DrvLib::MMDevice& Device() { return *device_; }
  ICacher& Cacher() { return *cacher_; }
  CallBacks& Callbacks() { return callbacks_; }
  ILogger& Logger() { return logger_; }
  const WriteTaskParams& Params() const { return params_; }
  JobProgress* GetJobProgress() const { return jobProgress_; }
  bool IsAborted() const { return abort_; }

  uint8_t mediumCode_ = 0;
  uint32_t startAddress_ = 0;  // handed to the cacher's Start
  uint32_t firstWriteAddress_ = 0;
  uint32_t nextWriteAddress_ = 0;
  uint32_t unitsOffered_ = 0;  // units offered to WritePacket since BeginData
  bool sendData_ = true;       // cleared: packets are counted, not sent
  int32_t result_ = 0;
  uint32_t bufferPollPeriod_ = 2;
  int32_t bufferPollCountdown_ = 0;
  uint32_t bufferCapacity_ = 0;
  uint32_t bufferFree_ = 0;

 private:
  DrvLib::MMDevice* device_ = nullptr;  // during Run
  std::unique_ptr<ICacher> cacher_;
  WriteTaskParams params_;
  std::atomic<bool> abort_{false};
  bool mediumTouched_ = false;
  CallBacks& callbacks_;
  ILogger& logger_;
  JobProgress* jobProgress_ = nullptr;
  std::unique_ptr<ProgressGenerator> generator_;
};

}  // namespace Projects
