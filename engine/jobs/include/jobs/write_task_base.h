#pragma once
// Projects::WriteTaskBase: every write of data to a recorder (track-at-once per medium,
// session-at-once, raw disc-at-once, pseudo-overwrite) is one of these. The base owns the burn
// loop: it moves cached blocks to the recorder in packets, paced by the recorder's buffer and
// the cache, retries what the recorder refuses for a while, reports progress and waits for the
// recorder after long operations. A derived task supplies prepare, packet layout, closing and
// finishing.
//
// The result is the first failure: a packet the recorder refused, a close it refused, a wait
// that timed out or was aborted, a source whose data could not be read. Only a task that wrote
// everything, closed what it was to close and found every source intact answers VX_OK.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/wide_string.h"
#include "devices/mm_device.h"
#include "devices/sense.h"
#include "devices/write_retries.h"
#include "jobs/cacher.h"
#include "jobs/job_progress.h"
#include "jobs/task.h"
#include "jobs/write_task_params.h"
#include "platform/clock.h"

class CallBacks;
class ILogger;

namespace Projects {

// What the data verifier throws and catches when its job is aborted.
class AbortError : public std::runtime_error {
 public:
  AbortError() : std::runtime_error("user aborted") {}
};

class WriteTaskBase : public ITask {
 public:
  // Retry limits of a packet the recorder refuses: write errors, and 10 ms waits while it is
  // busy or not ready (one counter for both).
  static constexpr int kWriteErrorRetries = DrvLib::WriteRetries::kWriteErrors;
  static constexpr int kBusyRetries = DrvLib::WriteRetries::kBusy;
  static constexpr std::chrono::milliseconds kBusyWait = DrvLib::WriteRetries::kBusyWait;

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
  // The command that carries one packet: WRITE (10) unless the medium wants another.
  virtual bool SendUnits(int32_t address, uint16_t units, std::span<const uint8_t> data);

  // Writes `units` units of the block at the next write address, retrying what the recorder
  // refuses (ReportWriteError first when `reportErrors`); false once the task has failed.
  bool WriteUnits(const CacheBlock& block, uint32_t units, bool reportErrors);
  // After a refused write, the one rule of every write task for a recorder that is busy or not
  // ready: waits, counts the try against `retries` and, while they allow another, answers true
  // (send the same data again). False for any other refusal and once the limit is reached.
  bool WaitWhileBusy(DrvLib::WriteRetries& retries);
  void UpdateProgress(uint64_t bytesWritten);
  // The overall progress of a task that closes: `fraction` as it stands.
  void ReportClosingProgress(float fraction);
  // Waits until the recorder is ready and answers READ DISC INFORMATION again, reporting the
  // recorder's own progress through the generator meanwhile. False on abort (result
  // VX_ABORTED_BY_USER), time-out (VX_DEVICE_BUSY) or a disc that went; an operation that the
  // recorder reports as failed meanwhile becomes the result.
  bool WaitForDeviceReady(platform::Duration timeout);
  // The abort flag is set: the result becomes VX_ABORTED_BY_USER.
  bool CheckAbort();
  // The pacing step of the burn loop, for derived loops.
  void PaceByBuffer(ICacher& cacher);
  void LogLine(std::u16string_view text);
  // The block "Setting write parameters:" with what the page is to get.
  void LogWriteParameters(bool testWrite, bool underrunProtection, bool multiSession,
                          uint8_t sessionFormat);
  // Reads the recorder's write parameters page, lets `change` set it up and writes it back;
  // with `testBitKept`, also tells whether the recorder kept the test bit. False, with the
  // sense logged, when the page cannot be read or written.
  bool ChangeWriteParameters(const std::function<void(DrvLib::WriteParametersPage&)>& change,
                             bool* testBitKept);
  // The recorder protects against buffer underruns (asked only when `wanted`).
  bool OffersUnderrunProtection(bool wanted);
  void LogLines(const std::vector<KWideString>& lines);

  // The first failure is the task's result; later ones only add to the log.
  void SetResult(int32_t code);
  // A command of closing or flushing failed: logs `what` with the sense and makes the sense's
  // result the task's, except for a command that an image recorder does not offer.
  void CommandFailed(std::u16string_view what);
  // The result code of the device's last failure: VX_DEVICE_BUSY for a recorder that answered
  // BUSY (which leaves no sense), else the sense's.
  int32_t DeviceResult() const;
  // Sleeps on the engine's clock; an image recorder needs no waiting.
  void Pause(std::chrono::milliseconds time);
  void ClearBufferFields() { bufferCapacity_ = bufferFree_ = 0; }
  // A task that plans its data stream in Prepare hands its cacher over there; the one given at
  // construction has not been started.
  void ReplaceCacher(std::unique_ptr<ICacher> cacher) { cacher_ = std::move(cacher); }
  // The recorder writes an image file: nothing to pace, nothing to wait for, and no test
  // writing (it would write the file).
  bool IsImageRecorder() const { return imageRecorder_; }

  DrvLib::MMDevice& Device() { return *device_; }
  ICacher& Cacher() { return *cacher_; }
  CallBacks& Callbacks() { return callbacks_; }
  ILogger& Logger() { return logger_; }
  const WriteTaskParams& Params() const { return params_; }
  JobProgress* GetJobProgress() const { return jobProgress_; }
  bool IsAborted() const { return abort_; }
  uint64_t BytesWritten() const { return bytesWritten_; }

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
  // Waits for the next block with units; false when the stream ended or the loop must stop.
  bool NextBlock(ICacher& cacher, CacheBlock& block);
  // The stream ended: whatever the cacher could not deliver decides the result.
  void EndOfData(ICacher& cacher);
  // A failed status command during a wait: true when the wait cannot go on. `failures` counts
  // the failures in a row.
  bool WaitFailed(const DrvLib::SenseCode& sense, int& failures);

  DrvLib::MMDevice* device_ = nullptr;  // during Run
  std::unique_ptr<ICacher> cacher_;
  WriteTaskParams params_;
  std::atomic<bool> abort_{false};
  bool mediumTouched_ = false;
  bool imageRecorder_ = false;
  uint64_t bytesWritten_ = 0;
  CallBacks& callbacks_;
  ILogger& logger_;
  JobProgress* jobProgress_ = nullptr;
  std::unique_ptr<ProgressGenerator> generator_;
};

}  // namespace Projects
