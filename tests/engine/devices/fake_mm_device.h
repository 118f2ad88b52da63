/*
 * Answers the device interface from a few protected members, so that code written against it can
 * run without a drive. A command's bool is only half of its answer: the caller can go on to read
 * the sense and status getters. Succeed and Fail therefore set sense, status and the returned bool
 * together, so that the three agree. Refuse is Fail with one fixed code and is the default body of
 * the commands, while a few queries and settings answer with a plain value and touch neither sense
 * nor status.
 */
#pragma once
// A device with nothing behind it, for tests of the operations built on MMDevice: every
// command fails with ILLEGAL REQUEST / INVALID COMMAND OPERATION CODE (05/20/00) until a test
// overrides it. Overrides report their outcome through Succeed and Fail, which leave sense
// and status as a drive would.
#include "devices/mm_device.h"
#include "devices/sense.h"

namespace DrvLib::testing {

class FakeMMDevice : public MMDevice {
 public:
  // identity_ is protected, so a derived fake can put its own name here in its constructor.
  FakeMMDevice() { identity_.displayName = u"E:"; }

  // Returns a reference to the live member, which the next Succeed or Fail overwrites. A test that
  // compares the sense of two commands has to copy the first.
  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override { return status_; }
  const DeviceIdentity& GetIdentity() const override { return identity_; }

  // The refusing commands ignore their arguments and write nothing to output parameters or
  // buffers. A caller that reads an output after false sees whatever it held before the call.
  bool TestUnitReady(Milliseconds) override { return Refuse(); }
  bool LoadMedium(bool) override { return Refuse(); }
  bool Blank(uint8_t) override { return Refuse(); }
  bool GetWriteParams(WriteParametersPage&) override { return Refuse(); }
  bool SetWriteParams(const WriteParametersPage&) override { return Refuse(); }
  bool GetErrorRecoveryParams(ErrorRecoveryPage&) override { return Refuse(); }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage&) override { return Refuse(); }
  bool CloseTrackSession(uint8_t) override { return Refuse(); }
  bool CloseTrackDVD(uint8_t, uint16_t) override { return Refuse(); }
  bool RequestSense(SenseData&) override { return Refuse(); }
  bool ReadTOC(uint8_t, DataBuffer, uint8_t, bool, uint8_t) override { return Refuse(); }
  bool ReadDiscInformation(DiscStatusBlock&) override { return Refuse(); }
  bool ReadTrackInformation(uint32_t, TrackInformation&, uint8_t) override { return Refuse(); }
  bool GetFormatCapacity(FormatCapacity&) override { return Refuse(); }
  bool ReadBufferCapacity(BufferCapacity&) override { return Refuse(); }
  bool FlushCache(Milliseconds, bool) override { return Refuse(); }
  bool ReadCapacity(Capacity&) override { return Refuse(); }
  bool ReserveTrack(uint32_t, bool) override { return Refuse(); }
  bool Read10(int32_t, uint16_t, DataBuffer) override { return Refuse(); }
  bool ReadCD(int32_t, uint16_t, uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool ReadSubChannel(uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool SendOPC() override { return Refuse(); }
  bool ReadDVDStructure(uint8_t, uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool SendDVDStructure(uint8_t, ConstDataBuffer) override { return Refuse(); }
  bool Inquiry(InquiryData&) override { return Refuse(); }
  bool LockMedium(bool) override { return Refuse(); }
  bool Write10(int32_t, uint16_t, ConstDataBuffer) override { return Refuse(); }
  bool SendCueSheet(std::span<const CueSheetEntry>) override { return Refuse(); }
  // Returns nothing, so it cannot report a refusal, and the outcome of the previous command stays
  // readable.
  void Rewind() override {}
  bool FormatUnit(const FormatList&) override { return Refuse(); }
  bool GetCDDVDCapabilities(CapabilitiesPage&) override { return Refuse(); }
  bool IsPOWSupported() override { return false; }
  bool WaitForReady(Milliseconds, Milliseconds) override { return Refuse(); }
  // Zero stands until a derived fake names a medium. Code that branches on the medium type needs
  // an override to reach a branch of its own.
  uint8_t GetMediumType() override { return 0; }
  bool GetCapabilities(uint64_t&, uint64_t) override { return Refuse(); }
  FeatureFlags GetFeatureFlags() override { return {}; }
  bool GetMaxWriteSpeed(uint32_t&) override { return Refuse(); }
  bool GetMaxReadSpeed(uint32_t&) override { return Refuse(); }
  bool GetReadSpeed(uint32_t&) override { return Refuse(); }
  bool GetWriteSpeed(uint32_t&) override { return Refuse(); }
  bool GetPossibleReadSpeeds(SpeedSet&) override { return Refuse(); }
  bool GetPossibleWriteSpeeds(SpeedSet&) override { return Refuse(); }
  bool SetWriteSpeed(uint32_t) override { return Refuse(); }
  bool SetReadSpeed(uint32_t) override { return Refuse(); }
  bool GetDeviceInformationEx(DeviceInformation&) override { return Refuse(); }
  bool SetRegionalCode(uint8_t) override { return Refuse(); }
  // This and the two exclusive access calls report success without going through Succeed. Sense
  // and status therefore still describe the command before them.
  bool SetMediaChangeNotification(bool) override { return true; }
  int32_t LockExclusiveAccess() override { return 0; }
  int32_t UnlockExclusiveAccess(bool) override { return 0; }
  bool GetEventStatusNotification(uint8_t, DataBuffer) override { return Refuse(); }

 protected:
  // Clears the sense as well as the status, so that an earlier failure cannot be mistaken for the
  // outcome of this command.
  bool Succeed() {
    sense_ = {};
    status_ = {CommandStatus::kDone, 0, 0};
    return true;
  }
  // Returns false so that an override can end in one statement. For example, "return
  // Fail(kNoMedium)" leaves sense 02/3A/00 and SCSI status 2 for the caller to read.
  bool Fail(SenseCode code) {
    sense_ = MakeFixedSense(code.key, code.asc, code.ascq);
    status_ = {CommandStatus::kFailed, 0, 2};  // CHECK CONDITION
    return false;
  }
  bool Refuse() { return Fail({0x05, 0x20, 0x00}); }

  DeviceIdentity identity_;
  // Sense and status start value-initialised, so before the first command the getters report no
  // refusal sense.
  SenseData sense_{};
  CommandStatus status_{};
};

// Conditions the tests give their drives.
namespace Conditions {
// Each constant lists sense key, ASC and ASCQ in that order, the order in which Fail passes them
// to MakeFixedSense.
inline constexpr SenseCode kMediumError{0x03, 0x11, 0x00};       // unrecovered read error
inline constexpr SenseCode kOutOfRange{0x05, 0x21, 0x00};        // LBA out of range
inline constexpr SenseCode kInvalidField{0x05, 0x24, 0x00};      // invalid field in CDB
inline constexpr SenseCode kNoMedium{0x02, 0x3A, 0x00};          // the disc was taken out
inline constexpr SenseCode kBecomingReady{0x02, 0x04, 0x01};     // not ready
inline constexpr SenseCode kMediumChanged{0x06, 0x28, 0x00};     // another disc meanwhile
inline constexpr SenseCode kTransportFailure{0x0B, 0x08, 0x00};  // never reached the drive
// Differs from kTransportFailure in the ASCQ alone, so code that compares only key and ASC treats
// the two alike.
inline constexpr SenseCode kTransportTimeout{0x0B, 0x08, 0x01};
}  // namespace Conditions

}  // namespace DrvLib::testing
