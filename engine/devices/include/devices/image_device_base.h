#pragma once
// DrvLib::ImageDeviceBase: a recorder whose disc is one image file. It answers everything that
// is the same for every medium (identity, capabilities, speeds, status, opening and closing the
// file, blanking, plain 2048-byte reads, the write entry point); the per-medium recorders and
// the image reader supply the disc and track answers and place the written sectors.
//
// Outcomes are reported in the sense data as the engine's own devices do: a success clears
// ASC and ASCQ, a failure sets a pair (the sense key stays 0 unless a reply says otherwise).
#include <cstdint>

#include "core/file.h"
#include "core/wide_string.h"
#include "devices/medium_sizes.h"
#include "devices/mm_device.h"

namespace DrvLib {

// The ASC/ASCQ pairs the image devices report, by what they mean.
namespace ImageSense {
inline constexpr uint8_t kReadError = 0x11;         // fewer bytes read than asked: 246
inline constexpr uint8_t kWriteError = 0x0C;        // the file refused bytes (a full disk): 235
inline constexpr uint8_t kUnsupported = 0x20;       // not done by this device: 281
inline constexpr uint8_t kOutOfRange = 0x21;        // outside the file or the written area: 282
inline constexpr uint8_t kInvalidField = 0x24;      // a bad argument or short buffer: 285
inline constexpr uint8_t kCannotRead = 0x30;        // nothing to report (ASCQ 00h): 331
inline constexpr uint8_t kNotFormattedAscq = 0x10;  // with 30h: not formatted, or twice: 341
inline constexpr uint8_t kNoImage = 0x3A;           // the image file cannot be opened: 353
inline constexpr uint8_t kNoPath = 0x53;            // no image path: 460
inline constexpr uint8_t kRegion = 0x6F;            // with ASCQ 05h: 442
inline constexpr uint8_t kRegionAscq = 0x05;
}  // namespace ImageSense

// Whether `device` is the image recorder itself, whose identity's display name is "#:". A set
// of recorders that holds the image recorder is not one: its name only begins with it.
bool IsImageRecorder(const MMDevice& device);

class ImageDeviceBase : public MMDevice {
 public:
  static constexpr uint32_t kSectorSize = 2048;
  // The room of a blank track of such a recorder, as READ TRACK INFORMATION tells it: all
  // there is, short of FFFFFFFFh, which a track answers when it does not know its size.
  static constexpr uint32_t kBlankTrackRoom = 0xFFFFFF00u;
  enum OpenMode : uint32_t { kClosed = 0, kForReading = 1, kForWriting = 2 };

  // Opens nothing. With `newImage` the disc is blank: reads give zeros and the first write
  // replaces whatever file is at the path.
  ImageDeviceBase(KWideString imagePath, bool newImage);
  ~ImageDeviceBase() override;

  // kForReading opens the existing file read-only; any other mode opens it for update, or
  // creates it.
  virtual bool OpenImage(uint32_t mode);
  // Whether everything written reached the file.
  virtual bool CloseImage();
  // Places `count` written sectors; the per-medium part of Write10.
  virtual bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) = 0;

  const KWideString& GetImagePath() const { return imagePath_; }
  uint32_t GetOpenMode() const { return openMode_; }
  uint32_t GetWrittenSectors() const { return writtenSectors_; }

  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override { return {}; }
  const DeviceIdentity& GetIdentity() const override { return identity_; }

  bool TestUnitReady(Milliseconds) override { return Ok(); }
  bool LoadMedium(bool) override { return Ok(); }
  bool Blank(uint8_t blankingType) override;
  bool GetWriteParams(WriteParametersPage& page) override;
  bool SetWriteParams(const WriteParametersPage& page) override;
  bool GetErrorRecoveryParams(ErrorRecoveryPage&) override { return Ok(); }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage&) override { return Ok(); }
  bool CloseTrackSession(uint8_t function) override;
  bool CloseTrackDVD(uint8_t function, uint16_t number) override;
  bool RequestSense(SenseData& sense) override;
  bool ReadTOC(uint8_t, DataBuffer, uint8_t, bool, uint8_t) override { return Refuse(); }
  bool GetFormatCapacity(FormatCapacity& capacity) override;
  bool ReadBufferCapacity(BufferCapacity& capacity) override;
  bool FlushCache(Milliseconds timeout, bool immediate) override;
  bool ReadCapacity(Capacity&) override { return Refuse(); }
  bool ReserveTrack(uint32_t, bool) override { return Refuse(); }
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;
  bool ReadCD(int32_t, uint16_t, uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool ReadSubChannel(uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool SendOPC() override { return Refuse(); }
  bool ReadDVDStructure(uint8_t, uint8_t, uint8_t, DataBuffer) override { return Refuse(); }
  bool SendDVDStructure(uint8_t, ConstDataBuffer) override { return Refuse(); }
  bool Inquiry(InquiryData&) override { return Refuse(); }
  bool LockMedium(bool) override { return Refuse(); }
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool SendCueSheet(std::span<const CueSheetEntry>) override { return Ok(); }
  void Rewind() override {}
  bool FormatUnit(const FormatList&) override { return Refuse(); }

  bool GetCDDVDCapabilities(CapabilitiesPage& page) override;
  bool IsPOWSupported() override { return false; }
  bool WaitForReady(Milliseconds, Milliseconds) override { return Ok(); }
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override;
  FeatureFlags GetFeatureFlags() override { return {}; }
  bool GetMaxWriteSpeed(uint32_t& speed) override { return Answer(speed, kAnySpeed); }
  bool GetMaxReadSpeed(uint32_t& speed) override { return Answer(speed, kAnySpeed); }
  bool GetReadSpeed(uint32_t& speed) override { return Answer(speed, kAnySpeed); }
  bool GetWriteSpeed(uint32_t& speed) override { return Answer(speed, kAnySpeed); }
  bool GetPossibleReadSpeeds(SpeedSet& speeds) override;
  bool GetPossibleWriteSpeeds(SpeedSet& speeds) override;
  bool SetWriteSpeed(uint32_t speed) override;
  bool SetReadSpeed(uint32_t speed) override;
  bool GetDeviceInformationEx(DeviceInformation& info) override;
  bool SetRegionalCode(uint8_t) override;
  bool SetMediaChangeNotification(bool) override { return true; }
  int32_t LockExclusiveAccess() override;
  int32_t UnlockExclusiveAccess(bool) override;
  bool GetEventStatusNotification(uint8_t, DataBuffer) override { return false; }

 protected:
  // An image file has no speed of its own.
  static constexpr uint32_t kAnySpeed = 0xFFFFFFFFu;

  // Blocks the disc holds: what READ FORMAT CAPACITIES answers. An image file has no fixed
  // capacity; it takes whatever it is given.
  virtual uint32_t MediumCapacity() const { return kNoFixedCapacity; }

  bool Ok();
  bool Fail(uint8_t asc, uint8_t ascq = 0, uint8_t key = 0);
  bool Refuse() { return Fail(ImageSense::kUnsupported); }
  bool Answer(uint32_t& out, uint32_t value) {
    out = value;
    return Ok();
  }

  // Opens for writing unless already open so; 3Ah/00h when it cannot be.
  bool EnsureWritable();
  // Writes at a byte offset of the open file; a refused write (a full disk) reports 0Ch/00h.
  bool WriteAt(uint64_t offset, ConstDataBuffer data);
  // Reads exactly data.size() bytes at a byte offset of the open file; 21h/00h past its end,
  // 11h/00h for a failed or short read.
  bool ReadAt(uint64_t offset, DataBuffer data);

  void SetImagePath(KWideString path) { imagePath_ = std::move(path); }
  const WriteParametersPage& WriteParams() const { return writeParams_; }
  // The write type (MMC-6 7.5.4.2): 0 packet, 1 track at once, 2 session at once, 3 raw.
  uint8_t WriteType() const { return writeParams_[2] & 0x0F; }
  // MMC-6 7.5.4: with the Test Write bit a recorder takes the data and records none of it.
  // The write tasks send none to an image recorder alone; one in a set of recorders gets the
  // data the drives beside it test with, and leaves its file as it is.
  bool IsTestWrite() const { return (writeParams_[2] & 0x10) != 0; }

  KFile file_;
  uint32_t writtenSectors_ = 0;
  bool newImage_;

 private:
  uint32_t openMode_ = kClosed;
  WriteParametersPage writeParams_{};
  SenseData sense_{};
  KWideString imagePath_;
  bool firstWrite_ = true;
  uint32_t writeSpeed_ = 176;
  uint32_t readSpeed_ = 176;
  DeviceIdentity identity_;
};

}  // namespace DrvLib
