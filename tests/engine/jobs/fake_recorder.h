#pragma once
// A recorder for the burn loop's tests: it keeps what it is sent and answers from a small
// model (a blank disc of one medium code), and fails on request the ways a recorder fails:
// BUSY status, a refused write, a refused close, not ready for a while, an error reported
// when a long operation ends.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/mm_device.h"

namespace jobtest {

class FakeRecorder : public DrvLib::MMDevice {
 public:
  struct Write {
    int32_t lba;
    uint16_t count;
    std::vector<uint8_t> data;
  };

  explicit FakeRecorder(uint8_t medium, const char16_t* name = u"D:") : code(medium) {
    identity_.displayName = name;
  }

  // The model and the faults.
  uint8_t code;
  uint8_t discStatus = 0;         // 0 empty, 1 appendable, 2 complete
  uint8_t discValidity = 0;       // READ DISC INFORMATION byte 7: background format bits
  uint32_t leadIn = 0x00611A42;   // the last session's lead-in: 97:26:66
  uint32_t leadOut = 0x004F3B4A;  // the last possible lead-out: 79:59:74
  uint32_t writeSpeed = 1385;
  bool keepsTestBit = true;
  DrvLib::BufferCapacity buffer{4u << 20, 4u << 20};
  int busyWrites = 0;     // writes answered BUSY; negative: every one
  int failingWrites = 0;  // writes refused with `writeError`; negative: every one
  DrvLib::SenseCode writeError{0x03, 0x0C, 0x00};
  std::optional<DrvLib::SenseCode> closeError;  // CLOSE TRACK/SESSION refused
  std::optional<DrvLib::SenseCode> flushError;  // SYNCHRONIZE CACHE refused
  bool refuseCueSheet = false;
  int notReady = 0;  // TEST UNIT READY answers "in progress"; negative: for ever
  std::optional<DrvLib::SenseCode> deferredError;  // reported once the unit is ready again
  int discInfoRefusals = 0;  // READ DISC INFORMATION answers "in progress"; negative: for ever
  std::function<void()> onNotReady;  // called at each "in progress"
  std::function<void()> onWrite;     // called at each write command

  // What was sent.
  std::vector<Write> writes;
  std::vector<std::string> commands;
  int bufferReads = 0;
  DrvLib::WriteParametersPage page{};              // as the recorder keeps it
  std::vector<DrvLib::WriteParametersPage> pages;  // every page sent, in order

  const DrvLib::SenseData& GetSenseBuffer() const override { return sense_; }
  DrvLib::CommandStatus GetLastCommandStatus() const override { return status_; }
  const DrvLib::DeviceIdentity& GetIdentity() const override { return identity_; }

  bool TestUnitReady(DrvLib::Milliseconds) override {
    if (notReady != 0) {
      if (notReady > 0) --notReady;
      if (onNotReady) onNotReady();
      return Fail({0x02, 0x04, 0x07});
    }
    if (deferredError) {
      const auto e = *deferredError;
      deferredError.reset();
      return Fail(e);
    }
    return Ok();
  }
  bool LoadMedium(bool) override { return Ok(); }
  bool Blank(uint8_t) override { return Ok(); }
  bool GetWriteParams(DrvLib::WriteParametersPage& p) override {
    p = page;
    return Ok();
  }
  bool SetWriteParams(const DrvLib::WriteParametersPage& p) override {
    commands.push_back("ModeSelect");
    pages.push_back(p);
    page = p;
    if (!keepsTestBit) page[2] &= 0xEF;
    return Ok();
  }
  bool GetErrorRecoveryParams(DrvLib::ErrorRecoveryPage&) override { return Ok(); }
  bool SetErrorRecoveryParams(const DrvLib::ErrorRecoveryPage&) override { return Ok(); }
  bool CloseTrackSession(uint8_t function) override {
    commands.push_back("Close " + std::to_string(function + 1));
    return closeError ? Fail(*closeError) : Ok();
  }
  bool CloseTrackDVD(uint8_t function, uint16_t) override {
    commands.push_back("Close " + std::to_string(function));
    return closeError ? Fail(*closeError) : Ok();
  }
  bool RequestSense(DrvLib::SenseData& s) override {
    s = sense_;
    return true;
  }
  bool ReadTOC(uint8_t, DrvLib::DataBuffer, uint8_t, bool, uint8_t) override { return Refuse(); }
  bool ReadDiscInformation(DrvLib::DiscStatusBlock& block) override {
    if (discInfoRefusals != 0) {
      if (discInfoRefusals > 0) --discInfoRefusals;
      return Fail({0x02, 0x04, 0x07});
    }
    block = DrvLib::DiscStatusBlock{};
    block.dataLength = 32;
    block.status = discStatus;
    block.validity = discValidity;
    block.lastSessionLeadInStart = leadIn;
    block.lastPossibleLeadOutStart = leadOut;
    block.firstTrackOnDisc = 1;
    block.SetSessions(1);
    block.SetFirstTrackInLastSession(1);
    block.SetLastTrackInLastSession(1);
    return Ok();
  }
  bool ReadTrackInformation(uint32_t, DrvLib::TrackInformation& info, uint8_t) override {
    info = DrvLib::TrackInformation{};
    info.SetTrack(1);
    info.SetSession(1);
    info.validity = 0x01;
    // A track follows the last one written after a pre-gap of 150 sectors.
    info.nextWritableAddress = writes.empty() ? 0 : writes.back().lba + writes.back().count + 150;
    return Ok();
  }
  bool GetFormatCapacity(DrvLib::FormatCapacity& c) override {
    c = {100000, 2048, 2};
    return Ok();
  }
  bool ReadBufferCapacity(DrvLib::BufferCapacity& c) override {
    ++bufferReads;
    c = buffer;
    return Ok();
  }
  bool FlushCache(DrvLib::Milliseconds, bool) override {
    commands.push_back("Flush");
    return flushError ? Fail(*flushError) : Ok();
  }
  bool ReadCapacity(DrvLib::Capacity&) override { return Refuse(); }
  bool ReserveTrack(uint32_t blocks, bool) override {
    commands.push_back("Reserve " + std::to_string(blocks));
    return Ok();
  }
  bool Read10(int32_t, uint16_t, DrvLib::DataBuffer) override { return Refuse(); }
  bool ReadCD(int32_t, uint16_t, uint8_t, uint8_t, DrvLib::DataBuffer) override { return Refuse(); }
  bool ReadSubChannel(uint8_t, uint8_t, DrvLib::DataBuffer) override { return Refuse(); }
  bool SendOPC() override {
    commands.push_back("OPC");
    return Ok();
  }
  bool ReadDVDStructure(uint8_t, uint8_t, uint8_t, DrvLib::DataBuffer) override { return Refuse(); }
  bool SendDVDStructure(uint8_t, DrvLib::ConstDataBuffer) override { return Refuse(); }
  bool Inquiry(DrvLib::InquiryData&) override { return Refuse(); }
  bool LockMedium(bool) override { return Ok(); }
  bool Write10(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data) override {
    return Record("Write10", lba, count, data);
  }
  bool Write12(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data, bool, bool) override {
    return Record("Write12", lba, count, data);
  }
  bool SendCueSheet(std::span<const DrvLib::CueSheetEntry>) override {
    commands.push_back("CueSheet");
    return refuseCueSheet ? Fail({0x05, 0x26, 0x00}) : Ok();
  }
  void Rewind() override {}
  bool FormatUnit(const DrvLib::FormatList&) override {
    commands.push_back("Format");
    return Ok();
  }
  bool GetCDDVDCapabilities(DrvLib::CapabilitiesPage&) override { return Refuse(); }
  bool IsPOWSupported() override { return false; }
  bool WaitForReady(DrvLib::Milliseconds, DrvLib::Milliseconds) override { return Ok(); }
  uint8_t GetMediumType() override { return code; }
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override {
    mask = wanted;
    return Ok();
  }
  DrvLib::FeatureFlags GetFeatureFlags() override { return {}; }
  bool GetMaxWriteSpeed(uint32_t& s) override { return Speed(s); }
  bool GetMaxReadSpeed(uint32_t& s) override { return Speed(s); }
  bool GetReadSpeed(uint32_t& s) override { return Speed(s); }
  bool GetWriteSpeed(uint32_t& s) override { return Speed(s); }
  bool GetPossibleReadSpeeds(DrvLib::SpeedSet&) override { return Ok(); }
  bool GetPossibleWriteSpeeds(DrvLib::SpeedSet&) override { return Ok(); }
  bool SetWriteSpeed(uint32_t) override { return Ok(); }
  bool SetReadSpeed(uint32_t) override { return Ok(); }
  bool GetDeviceInformationEx(DrvLib::DeviceInformation&) override { return Ok(); }
  bool SetRegionalCode(uint8_t) override { return Refuse(); }
  bool SetMediaChangeNotification(bool) override { return true; }
  int32_t LockExclusiveAccess() override { return 0; }
  int32_t UnlockExclusiveAccess(bool) override { return 0; }
  bool GetEventStatusNotification(uint8_t, DrvLib::DataBuffer) override { return false; }

  // The bytes written at `lba` and after, as one run.
  std::vector<uint8_t> Written() const {
    std::vector<uint8_t> all;
    for (const auto& w : writes) all.insert(all.end(), w.data.begin(), w.data.end());
    return all;
  }

 private:
  bool Record(const char* name, int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data) {
    commands.push_back(name);
    if (onWrite) onWrite();
    if (busyWrites != 0) {
      if (busyWrites > 0) --busyWrites;
      sense_ = {};
      status_ = {DrvLib::CommandStatus::kFailed, 0, DrvLib::CommandStatus::kScsiBusy};
      return false;
    }
    if (failingWrites != 0) {
      if (failingWrites > 0) --failingWrites;
      return Fail(writeError);
    }
    writes.push_back({lba, count, std::vector<uint8_t>(data.begin(), data.end())});
    return Ok();
  }
  bool Speed(uint32_t& s) {
    s = writeSpeed;
    return Ok();
  }
  bool Ok() {
    sense_ = {};
    status_ = {DrvLib::CommandStatus::kDone, 0, 0};
    return true;
  }
  bool Fail(const DrvLib::SenseCode& s) {
    sense_ = DrvLib::MakeFixedSense(s.key, s.asc, s.ascq);
    status_ = {DrvLib::CommandStatus::kFailed, 0, 0x02};
    return false;
  }
  bool Refuse() { return Fail({0x05, 0x20, 0x00}); }

  DrvLib::DeviceIdentity identity_;
  DrvLib::SenseData sense_{};
  DrvLib::CommandStatus status_{};
};

}  // namespace jobtest
