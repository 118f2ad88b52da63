#pragma once
// DrvLib::PhysicalDevice: a real drive, one method per multimedia command (MMC-6). It builds
// the command blocks, picks direction and time-out, hands each command to the transport
// (ExecuteCommand), reads the replies through bounds-checked views, and writes one log line
// for every failed command.
//
// Replies are hostile: every length field a reply carries is cut, in the caller's buffer, to
// the bytes that really came, and bytes that did not come are zero.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/logger.h"
#include "devices/command.h"
#include "devices/device_identity.h"
#include "devices/mm_device.h"

namespace DrvLib {

// Time-outs of the commands, where the command has its own.
namespace Timeout {
inline constexpr Milliseconds kDefault{10'000};
inline constexpr Milliseconds kLoad{20'000};
inline constexpr Milliseconds kModeSense{20'000};
inline constexpr Milliseconds kEventStatus{20'000};
inline constexpr Milliseconds kBlank{4'800'000};
inline constexpr Milliseconds kClose{180'000};
inline constexpr Milliseconds kTrackInformation{60'000};
inline constexpr Milliseconds kWrite{120'000};
inline constexpr Milliseconds kCueSheet{30'000};
inline constexpr Milliseconds kOpc{150'000};
inline constexpr Milliseconds kReadyCheck{5'000};
}  // namespace Timeout

// A READ TOC buffer that holds the formatted TOC of a full disc: the 4-byte header and 100
// descriptors of 8 bytes (99 tracks and the lead-out).
inline constexpr size_t kFullTocSize = 4 + 100 * 8;

class PhysicalDevice : public MMDevice {
 public:
  // Quirks of drive models, set from the identity.
  struct Quirks {
    bool immediateClose = true;  // CLOSE TRACK/SESSION with the IMMED bit
    // Models that must be polled with TEST UNIT READY before they answer anything else.
    bool pollBeforeWaitingA = false;
    bool pollBeforeWaitingB = false;
  };
  static Quirks QuirksOf(const DeviceIdentity& identity);

  PhysicalDevice(DeviceIdentity identity, ILogger& log);

  const DeviceIdentity& GetIdentity() const override { return identity_; }
  const Quirks& GetQuirks() const { return quirks_; }

  bool TestUnitReady(Milliseconds timeout) override;
  bool LoadMedium(bool eject) override;
  bool StartStopUnit(uint8_t byte4) override;
  bool Blank(uint8_t blankingType) override;
  bool GetWriteParams(WriteParametersPage& page) override;
  bool SetWriteParams(const WriteParametersPage& page) override;
  bool GetErrorRecoveryParams(ErrorRecoveryPage& page) override;
  bool SetErrorRecoveryParams(const ErrorRecoveryPage& page) override;
  bool CloseTrackSession(uint8_t function) override;
  bool CloseTrackDVD(uint8_t function, uint16_t number) override;
  bool RequestSense(SenseData& sense) override;
  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override;
  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  bool GetFormatCapacity(FormatCapacity& capacity) override;
  bool ReadBufferCapacity(BufferCapacity& capacity) override;
  bool FlushCache(Milliseconds timeout, bool immediate) override;
  bool ReadCapacity(Capacity& capacity) override;
  bool ReserveTrack(uint32_t value, bool addressForm) override;
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override;
  bool ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) override;
  bool SendOPC() override;
  bool ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format, DataBuffer buffer) override;
  bool SendDVDStructure(uint8_t format, ConstDataBuffer data) override;
  bool Inquiry(InquiryData& data) override;
  bool LockMedium(bool lock) override;
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool Write12(int32_t lba, uint16_t count, ConstDataBuffer data, bool streaming,
               bool flag2) override;
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override;
  void Rewind() override;
  bool FormatUnit(const FormatList& list) override;
  bool GetEventStatusNotification(uint8_t classRequest, DataBuffer buffer) override;

  // Commands that are no slots of MMDevice.
  // GET CONFIGURATION of one feature; fails also when the drive reports no feature or another
  // one than asked for.
  bool GetFeature(uint16_t code, DataBuffer buffer);
  bool ModeSense10(uint8_t page, DataBuffer buffer, bool defaults);
  bool ModeSelect10(ConstDataBuffer data);
  bool GetPerformance(uint8_t type, uint8_t dataType, DataBuffer buffer);
  // KB/s; 0 and kSpeedMaximumRequest ask for the maximum.
  bool SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed);

  bool WaitForReady(Milliseconds total, Milliseconds step) override;

  // Capabilities, speeds and information (physical_queries.cpp).
  bool GetCDDVDCapabilities(CapabilitiesPage& page) override;
  bool IsPOWSupported() override;
  uint8_t GetMediumType() override;
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override;
  FeatureFlags GetFeatureFlags() override;
  bool GetMaxWriteSpeed(uint32_t& speed) override;
  bool GetMaxReadSpeed(uint32_t& speed) override;
  bool GetReadSpeed(uint32_t& speed) override;
  bool GetWriteSpeed(uint32_t& speed) override;
  bool GetPossibleReadSpeeds(SpeedSet& speeds) override;
  bool GetPossibleWriteSpeeds(SpeedSet& speeds) override;
  bool SetWriteSpeed(uint32_t speed) override;
  bool SetReadSpeed(uint32_t speed) override;
  bool GetDeviceInformationEx(DeviceInformation& info) override;
  bool SetRegionalCode(uint8_t region) override;
  int32_t LockExclusiveAccess() override;
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override;

  // A speed probe asks the drive at most this many times, whatever the drive answers.
  static constexpr int kMaxSpeedProbeRounds = 512;

 protected:
  // The transport: sends one command. Returns the bytes moved when the command completed with
  // GOOD status, nothing otherwise; either way the sense data and status stay for
  // GetSenseBuffer and GetLastCommandStatus.
  virtual std::optional<size_t> ExecuteCommand(const CommandDescriptor& command,
                                               Milliseconds timeout, const DataTransfer& data) = 0;

  // The connection interface and transfer mode of a drive on `bus`, the platform's name of the
  // bus it hangs on (empty when unknown).
  static void DescribeConnection(DeviceInformation& info, const std::string& bus);

  // "PhysicalDevice(<name vendor product>)::<method> failed : <detail>" at level 3.
  void LogFailure(std::u16string_view method, std::u16string_view detail);

 private:
  // Sends a command and logs its failure under `method`. For data in, the bytes of `buffer`
  // past those received are zeroed; the count received (at most the buffer) is returned.
  std::optional<size_t> Run(std::u16string_view method, const CommandDescriptor& command,
                            Milliseconds timeout, const DataTransfer& data);
  bool RunNoData(std::u16string_view method, const CommandDescriptor& command,
                 Milliseconds timeout);
  // Data in; cuts the reply's big-endian length field at `field` (of `fieldSize` bytes, which
  // counts the bytes after it) to what came.
  bool RunIn(std::u16string_view method, const CommandDescriptor& command, Milliseconds timeout,
             DataBuffer buffer, size_t field, size_t fieldSize);

  bool TimedOut(std::u16string_view method);
  template <size_t N, size_t P>
  bool SensePage(uint8_t code, std::array<uint8_t, N>& buffer, std::array<uint8_t, P>& page);
  template <size_t N, size_t P>
  bool SelectPage(std::array<uint8_t, N>& buffer, const std::array<uint8_t, P>& page,
                  std::u16string_view method, std::u16string_view detail);
  bool PageSpeed(Be16 CapabilitiesPage::*field, uint32_t& speed);
  // Sets write type and data block type on a copy of the current page.
  bool TryWriteMode(const WriteParametersPage& current, uint8_t writeType, uint8_t blockType);
  bool ReadProfileList(std::array<uint8_t, 268>& list);
  bool SetStreaming(uint32_t writeSpeed);
  uint32_t CurrentReadSpeedOr(uint32_t fallback);
  uint32_t CurrentWriteSpeedOr(uint32_t fallback);

  DeviceIdentity identity_;
  ILogger& log_;
  Quirks quirks_;
  // MODE SENSE replies kept between a Get and the Set that follows it: header and page.
  std::array<uint8_t, 64> writeParameters_{};
  std::array<uint8_t, 20> errorRecovery_{};
};

}  // namespace DrvLib
