#pragma once
// Recorders for the tests of several recorders driven as one: the disc model of fake::Device,
// and what writing needs besides: the packets each recorder was sent, writes that fail or find
// the recorder busy, hooks around each write (to hold one recorder back), flushes, speeds,
// exclusive access and INQUIRY. Every command lands in one log that several recorders share,
// so that a test can tell in which order they reached the recorders.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/write_address.h"
#include "fake_disc_device.h"

namespace DrvLib::fake {

// The commands of several recorders, in the order they arrived.
class SharedLog {
 public:
  void Add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

class Recorder : public Device {
 public:
  struct Packet {
    int32_t lba;
    uint16_t count;
    std::vector<uint8_t> data;
  };

  explicit Recorder(const char16_t* name, std::shared_ptr<SharedLog> shared = {})
      : shared_(std::move(shared)) {
    identity_.displayName = name;
    code = MediumType::kDVDPlusR;
    tracks = {{.start = 0, .size = 2295104, .recorded = false, .nextWritable = 0}};
    sessions = 1;
  }

  // Writing. The hooks run on the thread that writes.
  std::vector<Packet> packets;
  std::function<void(int32_t lba)> beforeWrite, afterWrite;
  int busyWrites = 0;     // answered BUSY; negative: every one
  int failingWrites = 0;  // refused with writeError; negative: every one
  SenseCode writeError{0x03, 0x0C, 0x00};
  int writeTries = 0;
  std::optional<SenseCode> flushError;
  int flushes = 0;
  // The start of the last session's lead-in as READ DISC INFORMATION gives it (0, M, S, F).
  uint32_t leadIn = 0x00FFFFFF;  // none: the session is closed

  // Questions.
  SpeedSet writeSpeedList, readSpeedList;
  uint32_t currentWriteSpeed = 1385;
  InquiryData inquiry{};
  int32_t lockRefusal = 0;  // LockExclusiveAccess answers it
  int32_t unlockRefusal = 0;
  bool locked = false;
  bool mediaChangeNotification = true;

  std::string Name() const {
    const auto& text = identity_.displayName.str();
    return std::string(text.begin(), text.end());
  }

  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override {
    Log("Write10 " + std::to_string(lba));
    ++writeTries;
    if (beforeWrite) beforeWrite(lba);
    if (busyWrites != 0) {
      if (busyWrites > 0) --busyWrites;
      sense_ = {};
      status = {CommandStatus::kFailed, 0, CommandStatus::kScsiBusy};
      return false;
    }
    if (failingWrites != 0) {
      if (failingWrites > 0) --failingWrites;
      return Fail(writeError);
    }
    packets.push_back({lba, count, std::vector<uint8_t>(data.begin(), data.end())});
    if (afterWrite) afterWrite(lba);
    return Ok();
  }
  bool FlushCache(Milliseconds, bool) override {
    Log("FlushCache");
    ++flushes;
    return flushError ? Fail(*flushError) : Ok();
  }
  bool ReadDiscInformation(DiscStatusBlock& block) override {
    Log("ReadDiscInformation");
    if (!Device::ReadDiscInformation(block)) return false;
    block.lastSessionLeadInStart = leadIn;
    return true;
  }
  uint8_t GetMediumType() override {
    Log("GetMediumType");
    return code;
  }
  bool GetPossibleWriteSpeeds(SpeedSet& speeds) override {
    if (speeds.empty()) speeds = writeSpeedList;
    return Ok();
  }
  bool GetPossibleReadSpeeds(SpeedSet& speeds) override {
    if (speeds.empty()) speeds = readSpeedList;
    return Ok();
  }
  bool GetWriteSpeed(uint32_t& speed) override {
    speed = currentWriteSpeed;
    return Ok();
  }
  bool Inquiry(InquiryData& data) override {
    data = inquiry;
    return Ok();
  }
  int32_t LockExclusiveAccess() override {
    if (lockRefusal) return lockRefusal;
    locked = true;
    return 0;
  }
  int32_t UnlockExclusiveAccess(bool) override {
    locked = false;
    return unlockRefusal;
  }
  bool SetMediaChangeNotification(bool enable) override {
    mediaChangeNotification = enable;
    return true;
  }

 private:
  void Log(const std::string& what) {
    if (shared_) shared_->Add(Name() + " " + what);
  }

  std::shared_ptr<SharedLog> shared_;
};

// `count` sectors of 2048 bytes, each filled with a byte of its own address.
inline std::vector<uint8_t> PacketData(int32_t lba, uint16_t count) {
  std::vector<uint8_t> data(size_t{count} * 2048);
  for (uint16_t i = 0; i < count; ++i) {
    std::fill_n(data.begin() + size_t{i} * 2048, 2048, static_cast<uint8_t>(lba + i));
  }
  return data;
}

}  // namespace DrvLib::fake
