#include "devices/image_device_base.h"

#include <algorithm>
#include <cstring>

#include "core/local_files.h"
#include "platform/files.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

constexpr std::u16string_view kImageRecorderName = u"#:";

// MMC-6 7.5: the write parameters page of a fresh recorder: page 05h of 38h bytes, buffer
// underrun free recording and track at once, track mode 5, Mode 1 data blocks, and an audio
// pause of 150 sectors.
WriteParametersPage InitialWriteParameters() {
  WriteParametersPage page{};
  page[0] = 0x05;
  page[1] = 0x38;
  page[2] = 0x41;
  page[3] = 0x05;
  page[4] = 0x08;
  page[14] = 0x00;
  page[15] = 0x96;
  return page;
}

// Write type 3 writes whole raw sectors, and data block types 1-3 carry sub-channel data:
// neither has a place in a file of user data or of 2352-byte sectors.
bool IsRawWriting(const WriteParametersPage& page) {
  const uint8_t writeType = page[2] & 0x0F;
  const uint8_t blockType = page[4] & 0x0F;
  return writeType == 3 || (blockType >= 1 && blockType <= 3);
}

void CopyName(std::span<char> to, std::string_view from) {
  std::fill(to.begin(), to.end(), '\0');
  std::copy_n(from.begin(), std::min(from.size(), to.size() - 1), to.begin());
}

}  // namespace

bool IsImageRecorder(const MMDevice& device) {
  return device.GetIdentity().displayName.str() == kImageRecorderName;
}

ImageDeviceBase::ImageDeviceBase(KWideString imagePath, bool newImage)
    : newImage_(newImage),
      writeParams_(InitialWriteParameters()),
      imagePath_(std::move(imagePath)) {
  identity_.displayName = KWideString(kImageRecorderName);
  CopyName(identity_.vendor, "Yrw SDK");
  CopyName(identity_.product, "Image Device");
  CopyName(identity_.revision, "0.1");
}

ImageDeviceBase::~ImageDeviceBase() {
  if (file_.IsOpen()) file_.Close();
}

bool ImageDeviceBase::Ok() {
  sense_ = SenseData{};
  return true;
}

bool ImageDeviceBase::Fail(uint8_t asc, uint8_t ascq, uint8_t key) {
  sense_ = MakeFixedSense(key, asc, ascq);
  return false;
}

bool ImageDeviceBase::OpenImage(uint32_t mode) {
  Ok();
  if (file_.IsOpen()) CloseImage();
  if (imagePath_.IsEmpty()) return Fail(ImageSense::kNoPath);
  if (mode == kForReading) {
    file_.Open(imagePath_, KFile::Mode::Read);
  } else if (!file_.Open(imagePath_, KFile::Mode::ReadWrite)) {
    file_.Open(imagePath_, KFile::Mode::Create);
  }
  if (!file_.IsOpen()) return false;
  openMode_ = mode == kForReading ? kForReading : kForWriting;
  return true;
}

bool ImageDeviceBase::CloseImage() {
  openMode_ = kClosed;
  return file_.Close();
}

bool ImageDeviceBase::EnsureWritable() {
  if (openMode_ == kForWriting && file_.IsOpen()) return true;
  if (!OpenImage(kForWriting)) return Fail(ImageSense::kNoImage);
  return true;
}

bool ImageDeviceBase::WriteAt(uint64_t offset, ConstDataBuffer data) {
  auto* handle = file_.GetHandle();
  if (!handle || !handle->WriteAt(offset, data)) return Fail(ImageSense::kWriteError);
  return true;
}

bool ImageDeviceBase::ReadAt(uint64_t offset, DataBuffer data) {
  auto* handle = file_.GetHandle();
  if (!handle) return Fail(ImageSense::kNoImage);
  const auto size = handle->Size();
  if (!size || offset > *size) return Fail(ImageSense::kOutOfRange);
  const auto n = handle->ReadAt(offset, data);
  if (!n || *n != data.size()) return Fail(ImageSense::kReadError);
  return true;
}

bool ImageDeviceBase::Blank(uint8_t) {
  if (!EnsureWritable()) return false;
  CloseImage();
  // Only a file of our own is removed; whatever else the path names (a device, a pipe) is
  // left in place and simply written anew.
  const auto status = StatFile(imagePath_);
  if (status && status->kind == platform::files::Kind::File) {
    platform::files::RemoveFile(imagePath_.GetHost());
  }
  OpenImage(kForReading);
  return Ok();
}

bool ImageDeviceBase::GetWriteParams(WriteParametersPage& page) {
  page = writeParams_;
  return Ok();
}

bool ImageDeviceBase::SetWriteParams(const WriteParametersPage& page) {
  if (IsRawWriting(page)) return Refuse();
  writeParams_ = page;
  return Ok();
}

bool ImageDeviceBase::CloseTrackSession(uint8_t function) {
  // Closing the session ends what a job writes: the file is closed there, so that a write the
  // file system only refuses at the close still fails the job.
  if (function != 0 && openMode_ == kForWriting && !CloseImage()) {
    return Fail(ImageSense::kWriteError);
  }
  return Ok();
}

bool ImageDeviceBase::CloseTrackDVD(uint8_t function, uint16_t) {
  return CloseTrackSession(function == 1 ? 0 : 1);  // MMC-6 6.3: function 1 closes a track
}

bool ImageDeviceBase::RequestSense(SenseData& sense) {
  sense = sense_;
  return true;
}

bool ImageDeviceBase::GetFormatCapacity(FormatCapacity& capacity) {
  capacity.blocks = MediumCapacity();
  capacity.blockLength = kSectorSize;
  capacity.descriptorType = 0;
  return Ok();
}

bool ImageDeviceBase::ReadBufferCapacity(BufferCapacity& capacity) {
  capacity.bufferLength = 65536;
  capacity.blankLength = 0;
  return Ok();
}

// The file holds no cache of its own: every write reached it, or failed, as it was made, and
// the close at the end of the session reports the rest. Like any program that writes a file,
// the recorder leaves it to the system to carry the file to its storage; waiting for that here
// would hold the job for as long as the disk takes to store gigabytes.
bool ImageDeviceBase::FlushCache(Milliseconds, bool) { return Ok(); }

bool ImageDeviceBase::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  if (newImage_) {
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    return Ok();
  }
  const size_t bytes = size_t{count} * kSectorSize;
  if (buffer.size() < bytes) return Fail(ImageSense::kInvalidField);
  if (!file_.IsOpen() && !OpenImage(kForReading)) return Fail(ImageSense::kNoImage);
  // A sector before the start of the file is as far outside it as one after its end.
  if (lba < 0) return Fail(ImageSense::kOutOfRange);
  if (!ReadAt(uint64_t(uint32_t(lba)) * kSectorSize, buffer.first(bytes))) return false;
  return Ok();
}

bool ImageDeviceBase::Write10(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (IsTestWrite()) return Ok();
  if (firstWrite_) {
    firstWrite_ = false;
    if (newImage_ && !Blank(0)) return false;
  }
  if (!EnsureWritable()) return false;
  return WriteSectors(lba, count, data);
}

bool ImageDeviceBase::GetCDDVDCapabilities(CapabilitiesPage& page) {
  page = CapabilitiesPage{};
  page.readMedia = 0x03;
  page.writeMedia = 0x07;
  page.audioAndModes = 0x80;
  page.maxReadSpeed = 0xFFFF;
  page.currentReadSpeed = static_cast<uint16_t>(readSpeed_);
  page.maxWriteSpeed = 0xFFFF;
  page.currentWriteSpeed = static_cast<uint16_t>(writeSpeed_);
  return Ok();
}

bool ImageDeviceBase::GetCapabilities(uint64_t& mask, uint64_t) {
  mask = ~uint64_t{0};
  return Ok();
}

bool ImageDeviceBase::GetPossibleReadSpeeds(SpeedSet& speeds) {
  speeds.insert(kAnySpeed);
  return Ok();
}

bool ImageDeviceBase::GetPossibleWriteSpeeds(SpeedSet& speeds) {
  speeds.insert(kAnySpeed);
  return Ok();
}

bool ImageDeviceBase::SetWriteSpeed(uint32_t speed) {
  writeSpeed_ = speed;
  return Ok();
}

bool ImageDeviceBase::SetReadSpeed(uint32_t speed) {
  readSpeed_ = speed;
  return Ok();
}

bool ImageDeviceBase::GetDeviceInformationEx(DeviceInformation& info) {
  info = DeviceInformation{};
  info.name =
      KWideString::FromAnsi(identity_.Vendor()) + u" " + KWideString::FromAnsi(identity_.Product());
  info.revision = KWideString::FromAnsi(identity_.Revision());
  info.bufferSize = 1024;
  return true;
}

bool ImageDeviceBase::SetRegionalCode(uint8_t) {
  return Fail(ImageSense::kRegion, ImageSense::kRegionAscq);
}

int32_t ImageDeviceBase::LockExclusiveAccess() { return VX_OK; }
int32_t ImageDeviceBase::UnlockExclusiveAccess(bool) { return VX_OK; }

}  // namespace DrvLib
