#pragma once
// DrvLib::MRWDeviceDecorator: a view of a device whose CD is Mount Rainier formatted. Such a
// disc interleaves spare areas with the user data, so the logical sector a file system asks
// for lies elsewhere on the medium. The view translates the addresses of READ (10); every
// other command, writing included, reaches the wrapped device unchanged.
//
// The layout (Mount Rainier, as drives without defect management of their own present it):
// a lead-in area of 1280 blocks, then packets of 4352 user blocks, each followed by 256 spare
// blocks. The format's tables lie at the end of the first track: the SDT 288 blocks before
// its end, the SIP 32 blocks before it.
#include <cstdint>
#include <memory>

#include "devices/mm_device.h"

namespace DrvLib {

class MRWDeviceDecorator final : public MMDevice {
 public:
  static constexpr uint32_t kLeadInBlocks = 1280;
  static constexpr uint32_t kUserBlocksPerPacket = 4352;
  static constexpr uint32_t kSpareBlocksPerPacket = 256;
  static constexpr uint32_t kSdtFromTrackEnd = 288;
  static constexpr uint32_t kSipFromTrackEnd = 32;

  // Takes the device and deletes it with the view.
  explicit MRWDeviceDecorator(std::unique_ptr<MMDevice> device);

  // The medium address of logical sector `lba`.
  static int64_t MediumAddress(uint32_t lba);
  // Whether the first track of the disc in `device` ends with the format's SDT and SIP. Asks
  // `device` with medium addresses, so it is meant for the plain device.
  static bool IsMRWMedium(MMDevice& device);

  // One READ (10) of one sector per logical sector, at its medium address. A failing read
  // stops there: the sectors read before it stay in `buffer`. A buffer too short for the
  // next sector fails before that sector is read.
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;

  // Everything else goes to the wrapped device as it is.
  const SenseData& GetSenseBuffer() const override { return device_->GetSenseBuffer(); }
  CommandStatus GetLastCommandStatus() const override { return device_->GetLastCommandStatus(); }
  const DeviceIdentity& GetIdentity() const override { return device_->GetIdentity(); }
  Driver* GetDriver() const override { return device_->GetDriver(); }
  void SetCloseAfterCommand(bool close) override { device_->SetCloseAfterCommand(close); }

  bool TestUnitReady(Milliseconds timeout) override { return device_->TestUnitReady(timeout); }
  bool LoadMedium(bool eject) override { return device_->LoadMedium(eject); }
  bool StartStopUnit(uint8_t byte4) override { return device_->StartStopUnit(byte4); }
  bool Blank(uint8_t blankingType) override { return device_->Blank(blankingType); }
  bool GetWriteParams(WriteParametersPage& page) override { return device_->GetWriteParams(page); }
  bool SetWriteParams(const WriteParametersPage& page) override {
    return device_->SetWriteParams(page);
  }
  bool GetErrorRecoveryParams(ErrorRecoveryPage& page) override {
    return device_->GetErrorRecoveryParams(page);
  }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage& page) override {
    return device_->SetErrorRecoveryParams(page);
  }
  bool CloseTrackSession(uint8_t function) override { return device_->CloseTrackSession(function); }
  bool CloseTrackDVD(uint8_t function, uint16_t number) override {
    return device_->CloseTrackDVD(function, number);
  }
  bool RequestSense(SenseData& sense) override { return device_->RequestSense(sense); }
  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override {
    return device_->ReadTOC(format, buffer, number, msf, control);
  }
  bool ReadDiscInformation(DiscStatusBlock& block) override {
    return device_->ReadDiscInformation(block);
  }
  bool ReadTrackInformation(uint32_t address, TrackInformation& info,
                            uint8_t addressType) override {
    return device_->ReadTrackInformation(address, info, addressType);
  }
  bool GetFormatCapacity(FormatCapacity& capacity) override {
    return device_->GetFormatCapacity(capacity);
  }
  bool ReadBufferCapacity(BufferCapacity& capacity) override {
    return device_->ReadBufferCapacity(capacity);
  }
  bool FlushCache(Milliseconds timeout, bool immediate) override {
    return device_->FlushCache(timeout, immediate);
  }
  bool ReadCapacity(Capacity& capacity) override { return device_->ReadCapacity(capacity); }
  bool ReserveTrack(uint32_t value, bool addressForm) override {
    return device_->ReserveTrack(value, addressForm);
  }
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override {
    return device_->ReadCD(lba, count, flags, subChannel, buffer);
  }
  bool ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) override {
    return device_->ReadSubChannel(format, track, buffer);
  }
  bool SendOPC() override { return device_->SendOPC(); }
  bool ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format, DataBuffer buffer) override {
    return device_->ReadDVDStructure(byte1, layer, format, buffer);
  }
  bool SendDVDStructure(uint8_t format, ConstDataBuffer data) override {
    return device_->SendDVDStructure(format, data);
  }
  bool Inquiry(InquiryData& data) override { return device_->Inquiry(data); }
  bool LockMedium(bool lock) override { return device_->LockMedium(lock); }
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override {
    return device_->Write10(lba, count, data);
  }
  bool Write12(int32_t lba, uint16_t count, ConstDataBuffer data, bool streaming,
               bool flag2) override {
    return device_->Write12(lba, count, data, streaming, flag2);
  }
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override {
    return device_->SendCueSheet(entries);
  }
  void Rewind() override { device_->Rewind(); }
  bool FormatUnit(const FormatList& list) override { return device_->FormatUnit(list); }

  bool GetCDDVDCapabilities(CapabilitiesPage& page) override {
    return device_->GetCDDVDCapabilities(page);
  }
  bool IsPOWSupported() override { return device_->IsPOWSupported(); }
  bool WaitForReady(Milliseconds total, Milliseconds step) override {
    return device_->WaitForReady(total, step);
  }
  KWideString GetName() const override { return device_->GetName(); }
  uint8_t GetMediumType() override { return device_->GetMediumType(); }
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override {
    return device_->GetCapabilities(mask, wanted);
  }
  FeatureFlags GetFeatureFlags() override { return device_->GetFeatureFlags(); }
  bool GetMaxWriteSpeed(uint32_t& speed) override { return device_->GetMaxWriteSpeed(speed); }
  bool GetMaxReadSpeed(uint32_t& speed) override { return device_->GetMaxReadSpeed(speed); }
  bool GetReadSpeed(uint32_t& speed) override { return device_->GetReadSpeed(speed); }
  bool GetWriteSpeed(uint32_t& speed) override { return device_->GetWriteSpeed(speed); }
  bool GetPossibleReadSpeeds(SpeedSet& speeds) override {
    return device_->GetPossibleReadSpeeds(speeds);
  }
  bool GetPossibleWriteSpeeds(SpeedSet& speeds) override {
    return device_->GetPossibleWriteSpeeds(speeds);
  }
  bool SetWriteSpeed(uint32_t speed) override { return device_->SetWriteSpeed(speed); }
  bool SetReadSpeed(uint32_t speed) override { return device_->SetReadSpeed(speed); }
  bool GetDeviceInformationEx(DeviceInformation& info) override {
    return device_->GetDeviceInformationEx(info);
  }
  bool SetRegionalCode(uint8_t region) override { return device_->SetRegionalCode(region); }
  bool SetMediaChangeNotification(bool enable) override {
    return device_->SetMediaChangeNotification(enable);
  }
  int32_t LockExclusiveAccess() override { return device_->LockExclusiveAccess(); }
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override {
    return device_->UnlockExclusiveAccess(ejectAfterJob);
  }
  bool GetEventStatusNotification(uint8_t classRequest, DataBuffer buffer) override {
    return device_->GetEventStatusNotification(classRequest, buffer);
  }

 private:
  std::unique_ptr<MMDevice> device_;
};

}  // namespace DrvLib
