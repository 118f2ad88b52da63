/*
 * Wraps one drive in another object of the same interface, so that a job can run on it unaware.
 * Calls are forwarded to the drive given at construction; the two size queries are lowered on the
 * way back, while the noted commands are entered in a list on the way in. A job that plans by
 * those two sizes therefore stops early, yet its commands reach the real drive with their
 * arguments unchanged. The lists are public and only grow here, so a test reads them after the
 * run, or clears them between runs.
 */
#pragma once
// A drive whose disc seems to hold fewer blocks than it does: READ CAPACITY and READ TRACK
// INFORMATION answer at most `blocks`, everything else goes to the drive as it is. A whole
// disc is then written in a few hundred commands instead of millions. It also notes the
// commands that work on the disc and may act before each write.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devices/mm_device.h"

namespace jobtest {

// Works by holding the drive, not by deriving from its class. When the drive calls its own methods
// while carrying out a command, those calls stay inside it: they are neither capped nor noted
// here. The lists have no lock, so read them only once the thread that runs the job has finished.
class SmallerDisc final : public DrvLib::MMDevice {
 public:
  using Milliseconds = DrvLib::Milliseconds;

  // `blocks` is a count and must be at least 1: ReadCapacity subtracts one from it, and an
  // unsigned 0 would wrap to 4294967295 and cap nothing.
  SmallerDisc(DrvLib::MMDevice& drive, uint32_t blocks) : drive_(drive), blocks_(blocks) {}

  // Called before each WRITE (10) with its address.
  std::function<void(int32_t)> beforeWrite;
  // One WRITE (10) as it was asked for, without its data or its outcome. The address is signed
  // because a CD's pre-gap lies below zero, from -150.
  struct Write {
    int32_t lba;
    uint16_t count;
  };
  std::vector<Write> writes;
  // The names of the commands that change or settle the disc, in order.
  std::vector<std::string> journal;

  // The answer is the address of the last block, not a number of blocks, hence the minus one: with
  // 1000 blocks a larger disc answers 999, and one whose last block is 499 still answers 499. On
  // failure `capacity` is left as the drive left it.
  bool ReadCapacity(DrvLib::Capacity& capacity) override {
    if (!drive_.ReadCapacity(capacity)) return false;
    capacity.lastBlock = std::min(capacity.lastBlock, blocks_ - 1);
    return true;
  }
  bool ReadTrackInformation(uint32_t address, DrvLib::TrackInformation& info,
                            uint8_t type) override {
    if (!drive_.ReadTrackInformation(address, info, type)) return false;
    // The cap applies to each track by itself, and here it is a length, so 1000 blocks give 1000
    // and not 999. The other fields, the start address among them, stay as the drive filled them
    // in.
    info.trackSize = std::min<uint32_t>(info.trackSize, blocks_);
    return true;
  }
  bool Write10(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data) override {
    // Runs before the write is noted, so a callback that looks at `writes` sees only the earlier
    // ones. The test is needed because calling an empty std::function throws.
    if (beforeWrite) beforeWrite(lba);
    // Noted before the drive answers, so a refused write is listed too and a retry adds another
    // entry. Each entry here gets one "Write10" line in the journal, which ties the addresses to
    // their place among the other commands.
    writes.push_back({lba, count});
    journal.push_back("Write10");
    return drive_.Write10(lba, count, data);
  }
  bool Blank(uint8_t type) override {
    journal.push_back("Blank");
    return drive_.Blank(type);
  }
  // The list goes out as the caller built it; the cap changes answers, not requests.
  bool FormatUnit(const DrvLib::FormatList& list) override {
    journal.push_back("FormatUnit");
    return drive_.FormatUnit(list);
  }
  bool FlushCache(Milliseconds timeout, bool immediate) override {
    journal.push_back("FlushCache");
    return drive_.FlushCache(timeout, immediate);
  }
  // The journal keeps the name alone, so closings with a different `function` or `number` leave
  // the same line.
  bool CloseTrackDVD(uint8_t function, uint16_t number) override {
    journal.push_back("CloseTrackDVD");
    return drive_.CloseTrackDVD(function, number);
  }
  // Noted for its place in the order, as Rewind is, though neither writes to the disc.
  bool SetReadSpeed(uint32_t speed) override {
    journal.push_back("SetReadSpeed");
    return drive_.SetReadSpeed(speed);
  }
  void Rewind() override {
    journal.push_back("Rewind");
    drive_.Rewind();
  }

  // The rest as the drive answers it.
  const DrvLib::SenseData& GetSenseBuffer() const override { return drive_.GetSenseBuffer(); }
  // Comes from the drive, like the sense data, and a noted command sends nothing more after the
  // drive's own call. A caller that sees false thus finds the status and sense of the command that
  // failed.
  DrvLib::CommandStatus GetLastCommandStatus() const override {
    return drive_.GetLastCommandStatus();
  }
  const DrvLib::DeviceIdentity& GetIdentity() const override { return drive_.GetIdentity(); }
  DrvLib::Driver* GetDriver() const override { return drive_.GetDriver(); }
  void SetCloseAfterCommand(bool close) override { drive_.SetCloseAfterCommand(close); }
  bool TestUnitReady(Milliseconds timeout) override { return drive_.TestUnitReady(timeout); }
  bool LoadMedium(bool eject) override { return drive_.LoadMedium(eject); }
  bool StartStopUnit(uint8_t byte4) override { return drive_.StartStopUnit(byte4); }
  bool GetWriteParams(DrvLib::WriteParametersPage& page) override {
    return drive_.GetWriteParams(page);
  }
  bool SetWriteParams(const DrvLib::WriteParametersPage& page) override {
    return drive_.SetWriteParams(page);
  }
  bool GetErrorRecoveryParams(DrvLib::ErrorRecoveryPage& page) override {
    return drive_.GetErrorRecoveryParams(page);
  }
  bool SetErrorRecoveryParams(const DrvLib::ErrorRecoveryPage& page) override {
    return drive_.SetErrorRecoveryParams(page);
  }
  bool CloseTrackSession(uint8_t function) override { return drive_.CloseTrackSession(function); }
  bool RequestSense(DrvLib::SenseData& sense) override { return drive_.RequestSense(sense); }
  bool ReadTOC(uint8_t format, DrvLib::DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override {
    return drive_.ReadTOC(format, buffer, number, msf, control);
  }
  bool ReadDiscInformation(DrvLib::DiscStatusBlock& block) override {
    return drive_.ReadDiscInformation(block);
  }
  // Not capped: a size taken from here is the disc's own.
  bool GetFormatCapacity(DrvLib::FormatCapacity& capacity) override {
    return drive_.GetFormatCapacity(capacity);
  }
  bool ReadBufferCapacity(DrvLib::BufferCapacity& capacity) override {
    return drive_.ReadBufferCapacity(capacity);
  }
  bool ReserveTrack(uint32_t value, bool addressForm) override {
    return drive_.ReserveTrack(value, addressForm);
  }
  bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
    return drive_.Read10(lba, count, buffer);
  }
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DrvLib::DataBuffer buffer) override {
    return drive_.ReadCD(lba, count, flags, subChannel, buffer);
  }
  bool ReadSubChannel(uint8_t format, uint8_t track, DrvLib::DataBuffer buffer) override {
    return drive_.ReadSubChannel(format, track, buffer);
  }
  bool SendOPC() override { return drive_.SendOPC(); }
  bool ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format,
                        DrvLib::DataBuffer buffer) override {
    return drive_.ReadDVDStructure(byte1, layer, format, buffer);
  }
  bool SendDVDStructure(uint8_t format, DrvLib::ConstDataBuffer data) override {
    return drive_.SendDVDStructure(format, data);
  }
  bool Inquiry(DrvLib::InquiryData& data) override { return drive_.Inquiry(data); }
  bool LockMedium(bool lock) override { return drive_.LockMedium(lock); }
  // Reaches the drive without a call to `beforeWrite` and without an entry in `writes` or the
  // journal; those follow WRITE (10) alone.
  bool Write12(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data, bool streaming,
               bool flag2) override {
    return drive_.Write12(lba, count, data, streaming, flag2);
  }
  bool SendCueSheet(std::span<const DrvLib::CueSheetEntry> entries) override {
    return drive_.SendCueSheet(entries);
  }
  bool GetCDDVDCapabilities(DrvLib::CapabilitiesPage& page) override {
    return drive_.GetCDDVDCapabilities(page);
  }
  bool IsPOWSupported() override { return drive_.IsPOWSupported(); }
  bool WaitForReady(Milliseconds total, Milliseconds step) override {
    return drive_.WaitForReady(total, step);
  }
  KWideString GetName() const override { return drive_.GetName(); }
  uint8_t GetMediumType() override { return drive_.GetMediumType(); }
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override {
    return drive_.GetCapabilities(mask, wanted);
  }
  DrvLib::FeatureFlags GetFeatureFlags() override { return drive_.GetFeatureFlags(); }
  bool GetMaxWriteSpeed(uint32_t& speed) override { return drive_.GetMaxWriteSpeed(speed); }
  bool GetMaxReadSpeed(uint32_t& speed) override { return drive_.GetMaxReadSpeed(speed); }
  bool GetReadSpeed(uint32_t& speed) override { return drive_.GetReadSpeed(speed); }
  bool GetWriteSpeed(uint32_t& speed) override { return drive_.GetWriteSpeed(speed); }
  bool GetPossibleReadSpeeds(DrvLib::SpeedSet& speeds) override {
    return drive_.GetPossibleReadSpeeds(speeds);
  }
  bool GetPossibleWriteSpeeds(DrvLib::SpeedSet& speeds) override {
    return drive_.GetPossibleWriteSpeeds(speeds);
  }
  bool SetWriteSpeed(uint32_t speed) override { return drive_.SetWriteSpeed(speed); }
  bool GetDeviceInformationEx(DrvLib::DeviceInformation& info) override {
    return drive_.GetDeviceInformationEx(info);
  }
  bool SetRegionalCode(uint8_t region) override { return drive_.SetRegionalCode(region); }
  bool SetMediaChangeNotification(bool enable) override {
    return drive_.SetMediaChangeNotification(enable);
  }
  int32_t LockExclusiveAccess() override { return drive_.LockExclusiveAccess(); }
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override {
    return drive_.UnlockExclusiveAccess(ejectAfterJob);
  }
  bool GetEventStatusNotification(uint8_t classRequest, DrvLib::DataBuffer buffer) override {
    return drive_.GetEventStatusNotification(classRequest, buffer);
  }

 private:
  // Not owned: the drive must outlive this object.
  DrvLib::MMDevice& drive_;
  uint32_t blocks_;
};

}  // namespace jobtest
