#include "devices/multi_writer.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

#include "core/exception.h"
#include "core/format.h"
#include "core/msf_time.h"
#include "core/threads.h"
#include "devices/device_result.h"
#include "devices/write_address.h"
#include "devices/write_retries.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

constexpr Milliseconds kFlushTimeout{300000};
// How long a packet waits for room before the caller is told that the ring is full.
constexpr Milliseconds kRoomWait{10};
constexpr int32_t kNoBound = std::numeric_limits<int32_t>::min();
constexpr uint8_t kLastLeadInMinute = 99;  // above: the disc gives no lead-in (FFh)

int32_t FailureResult(const MMDevice& device) {
  return IsDeviceBusy(device) ? VX_DEVICE_BUSY : DeviceSenseToResultCode(device);
}

class MultiWriter;

class WriterThread final : public KThread {
 public:
  WriterThread(MultiWriter& writer, size_t index) : writer_(writer), index_(index) {}
  ~WriterThread() override { Join(); }

 private:
  void Run() override;

  MultiWriter& writer_;
  const size_t index_;
};

class MultiWriter final : public IMultiWriter {
 public:
  MultiWriter(std::vector<MMDevice*> recorders, bool leadInBound, ILogger& log);
  ~MultiWriter() override;

  bool Write(int32_t address, uint16_t count, ConstDataBuffer data, SenseData& status) override;
  bool Finish() override;
  void GetBufferStatus(uint32_t& total, uint32_t& free) override;
  void Abort() override;
  std::optional<RecorderFailure> GetFailure() const override;

  // The body of recorder `index`'s thread.
  void Serve(size_t index);

 private:
  struct Slot {
    int32_t address = 0;
    uint16_t count = 0;
    uint32_t bytes = 0;
    size_t pending = 0;  // recorders still to write it
  };
  struct Recorder {
    MMDevice* device = nullptr;
    int32_t lowest = kNoBound;  // nothing is written below it
    size_t position = 0;        // the next slot to write; guarded by lock_
    bool givenUp = false;       // guarded by lock_
    std::unique_ptr<WriterThread> thread;
  };
  enum class Outcome { kWritten, kAborted, kGivenUp };

  // Under lock_.
  bool Full() const {
    return slots_[writeIndex_].pending != 0 || slots_[(writeIndex_ + 1) % kSlots].pending != 0;
  }
  bool AnyGivenUp() const { return live_ != recorders_.size(); }
  // Recorder `index` is done with the slot at its position.
  void Release(size_t index);
  void DropRemaining(size_t index);

  // Writes a slot to recorder `index`, trying a refused write again within the limits.
  Outcome WriteSlot(size_t index, size_t position, const Slot& slot);
  // Recorder `index` writes nothing more; the slots it still holds are freed. `answer` is the
  // recorder's to the command that failed (its last one when none is given).
  void GiveUp(size_t index, int32_t result, std::u16string_view what,
              const RecorderFailure* answer = nullptr);
  bool IsAborted() const;
  void StopAndJoin();

  std::vector<Recorder> recorders_;
  ILogger& log_;
  std::vector<uint8_t> buffer_;  // kSlots x kSlotBytes
  std::array<Slot, kSlots> slots_{};

  mutable std::mutex lock_;
  std::condition_variable changed_;
  size_t readIndex_ = 0;   // the oldest slot in use
  size_t writeIndex_ = 0;  // the next slot to fill
  size_t live_ = 0;        // recorders not given up
  bool finished_ = false;
  bool aborted_ = false;
  std::optional<RecorderFailure> failure_;
  bool joined_ = false;  // only the owner's thread touches it
};

void WriterThread::Run() { writer_.Serve(index_); }

MultiWriter::MultiWriter(std::vector<MMDevice*> recorders, bool leadInBound, ILogger& log)
    : log_(log), buffer_(kSlots * kSlotBytes) {
  for (MMDevice* device : recorders) {
    Recorder recorder;
    recorder.device = device;
    MSFTime leadIn;
    if (leadInBound && GetLeadInLocation(*device, leadIn) && leadIn.minute <= kLastLeadInMinute) {
      recorder.lowest = leadIn.ToFrames();
    }
    recorders_.push_back(std::move(recorder));
  }
  live_ = recorders_.size();
  for (size_t i = 0; i < recorders_.size(); ++i) {
    recorders_[i].thread = std::make_unique<WriterThread>(*this, i);
    if (!recorders_[i].thread->Start(KThreadAttributes().SetPriority(KThreadPriority::High))) {
      recorders_[i].thread.reset();
      StopAndJoin();
      throw KException(VX_GENERAL_ERROR, u"The writer threads could not be started.");
    }
  }
}

MultiWriter::~MultiWriter() {
  if (!joined_) StopAndJoin();
}

void MultiWriter::StopAndJoin() {
  {
    std::lock_guard guard(lock_);
    aborted_ = finished_ = true;
  }
  changed_.notify_all();
  for (auto& recorder : recorders_) {
    if (recorder.thread) recorder.thread->Join();
  }
  joined_ = true;
}

bool MultiWriter::Write(int32_t address, uint16_t count, ConstDataBuffer data, SenseData& status) {
  if (data.size() > kSlotBytes) {
    status = MakeFixedSense(Sense::kKeyIllegalRequest, 0x24, 0x00);  // invalid field in CDB
    return false;
  }
  std::unique_lock guard(lock_);
  const auto refused = [&] { return aborted_ || AnyGivenUp(); };
  if (!refused() && Full()) {
    platform::GetClock().WaitFor(changed_, guard, kRoomWait, [&] { return refused() || !Full(); });
  }
  if (aborted_) {
    status = MakeFixedSense(Sense::kKeyAbortedCommand, 0x00, 0x00);
    return false;
  }
  if (AnyGivenUp()) {
    status = {};
    return false;
  }
  if (Full()) {
    status = MakeFixedSense(Sense::kKeyNotReady, Sense::kAscNotReady, 0x08);
    return false;
  }
  slots_[writeIndex_] = {address, count, static_cast<uint32_t>(data.size()), live_};
  if (!data.empty())
    std::memcpy(buffer_.data() + writeIndex_ * kSlotBytes, data.data(), data.size());
  writeIndex_ = (writeIndex_ + 1) % kSlots;
  guard.unlock();
  changed_.notify_all();
  status = {};
  return true;
}

bool MultiWriter::Finish() {
  if (joined_) return false;
  {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return readIndex_ == writeIndex_ || aborted_; });
    finished_ = true;
  }
  changed_.notify_all();
  for (auto& recorder : recorders_) recorder.thread->Join();
  joined_ = true;
  std::lock_guard guard(lock_);
  return !AnyGivenUp() && !aborted_;
}

void MultiWriter::GetBufferStatus(uint32_t& total, uint32_t& free) {
  std::lock_guard guard(lock_);
  const size_t freeSlots = readIndex_ - writeIndex_ + (writeIndex_ >= readIndex_ ? kSlots : 0);
  total = static_cast<uint32_t>(kSlots * kSlotBytes);
  free = static_cast<uint32_t>(freeSlots * kSlotBytes);
}

void MultiWriter::Abort() {
  {
    std::lock_guard guard(lock_);
    aborted_ = true;
  }
  changed_.notify_all();
}

std::optional<RecorderFailure> MultiWriter::GetFailure() const {
  std::lock_guard guard(lock_);
  return failure_;
}

bool MultiWriter::IsAborted() const {
  std::lock_guard guard(lock_);
  return aborted_;
}

void MultiWriter::Release(size_t index) {
  Recorder& recorder = recorders_[index];
  --slots_[recorder.position].pending;
  recorder.position = (recorder.position + 1) % kSlots;
  while (readIndex_ != writeIndex_ && slots_[readIndex_].pending == 0) {
    readIndex_ = (readIndex_ + 1) % kSlots;
  }
}

void MultiWriter::DropRemaining(size_t index) {
  while (recorders_[index].position != writeIndex_) Release(index);
}

void MultiWriter::Serve(size_t index) {
  try {
    Recorder& recorder = recorders_[index];
    for (;;) {
      size_t position = 0;
      Slot slot;
      {
        std::unique_lock guard(lock_);
        changed_.wait(guard,
                      [&] { return aborted_ || finished_ || recorder.position != writeIndex_; });
        if (aborted_) {
          DropRemaining(index);
          break;
        }
        if (recorder.position == writeIndex_) break;  // finished, and everything written
        position = recorder.position;
        slot = slots_[position];
      }
      const Outcome outcome = WriteSlot(index, position, slot);
      if (outcome == Outcome::kGivenUp) return;
      {
        std::lock_guard guard(lock_);
        if (outcome == Outcome::kWritten) {
          Release(index);
        } else {
          DropRemaining(index);
        }
      }
      changed_.notify_all();
      if (outcome == Outcome::kAborted) break;
    }
    // Also after an abort: what the recorder holds goes to the disc, which is closed next.
    if (!recorder.device->FlushCache(kFlushTimeout, false)) {
      GiveUp(index, FailureResult(*recorder.device),
             u"flushing its cache failed: " + recorder.device->GetSenseCode().ToText());
    }
  } catch (...) {
    // A recorder that cannot go on must not hold its slots, or the others would wait for it.
    GiveUp(index, VX_UNKNOWN_ERROR, u"its writing ended with an exception");
  }
}

MultiWriter::Outcome MultiWriter::WriteSlot(size_t index, size_t position, const Slot& slot) {
  MMDevice& device = *recorders_[index].device;
  int32_t address = slot.address;
  uint32_t count = slot.count;
  const uint8_t* data = buffer_.data() + position * kSlotBytes;
  size_t bytes = slot.bytes;
  // Raw writing starts in the lead-in, which begins later on some discs than on others.
  const int32_t lowest = recorders_[index].lowest;
  if (lowest != kNoBound && count != 0) {
    if (int64_t{address} + count <= lowest) return Outcome::kWritten;
    if (address < lowest) {
      const uint32_t dropped = static_cast<uint32_t>(lowest - address);
      const size_t perSector = bytes / count;
      data += dropped * perSector;
      bytes -= dropped * perSector;
      count -= dropped;
      address = lowest;
    }
  }
  WriteRetries retries;
  // The first refusal says why: a recorder that failed in the middle of a packet may refuse the
  // packet's address from then on.
  std::optional<RecorderFailure> first;
  for (;;) {
    if (IsAborted()) return Outcome::kAborted;
    if (device.Write10(address, static_cast<uint16_t>(count), ConstDataBuffer(data, bytes))) {
      return Outcome::kWritten;
    }
    if (!first)
      first = RecorderFailure{index, {}, 0, device.GetSenseBuffer(), device.GetLastCommandStatus()};
    const auto refusal = WriteRetries::Classify(device);
    if (!retries.Another(refusal)) {
      const bool busy = refusal == WriteRetries::Refusal::kBusy;
      GiveUp(index, busy ? VX_DEVICE_BUSY : VX_WRITE_ERROR,
             core::Format(u"writing %d sectors at LBA %d was refused (%ls, last %ls) until the "
                          u"retries ran out",
                          count, address, SenseCode::FromSense(first->sense).ToText(),
                          device.GetSenseCode().ToText()),
             &*first);
      return Outcome::kGivenUp;
    }
    // The recorder is asked again after the wait, as the burn loop asks a busy one; an abort
    // is seen before the next try.
    if (refusal == WriteRetries::Refusal::kBusy)
      platform::GetClock().SleepFor(WriteRetries::kBusyWait);
  }
}

void MultiWriter::GiveUp(size_t index, int32_t result, std::u16string_view what,
                         const RecorderFailure* answer) {
  // Also runs when the recorder's thread meets an exception: nothing here may leave the slots
  // held, whatever fails on the way.
  MMDevice& device = *recorders_[index].device;
  const SenseData sense = answer ? answer->sense : device.GetSenseBuffer();
  const CommandStatus status = answer ? answer->status : device.GetLastCommandStatus();
  KWideString name;
  try {
    name = device.GetName();
  } catch (...) {
  }
  {
    std::lock_guard guard(lock_);
    if (recorders_[index].givenUp) return;
    recorders_[index].givenUp = true;
    --live_;
    DropRemaining(index);
    try {
      if (!failure_) failure_ = RecorderFailure{index, name, result, sense, status};
    } catch (...) {
    }
  }
  changed_.notify_all();
  try {
    log_.Line(1, u"Recorder " + name + u": " + KWideString(what) + u"; it writes nothing more.");
  } catch (...) {
  }
}

}  // namespace

std::unique_ptr<IMultiWriter> CreateMultiWriter(std::vector<MMDevice*> recorders, bool leadInBound,
                                                ILogger& log) {
  return std::make_unique<MultiWriter>(std::move(recorders), leadInBound, log);
}

}  // namespace DrvLib
