#include "devices/disc_reader.h"

#include <algorithm>

#include "core/exception.h"
#include "devices/device_result.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

// The read/write error recovery parameters page (MMC-6 7.3): byte 2 holds the recovery
// flags, byte 3 the read retry count.
namespace RecoveryPage {
inline constexpr size_t kFlags = 2;
inline constexpr size_t kReadRetryCount = 3;
inline constexpr uint8_t kAWRE = 0x80;  // automatic write reallocation: writing only
inline constexpr uint8_t kARRE = 0x40;  // automatic read reallocation
inline constexpr uint8_t kTB = 0x20;    // transfer a block that could not be recovered
inline constexpr uint8_t kRC = 0x10;    // read continuous: no time for recovery
inline constexpr uint8_t kEER = 0x08;   // enable early recovery
inline constexpr uint8_t kPER = 0x04;   // report recovered errors
inline constexpr uint8_t kDTE = 0x02;   // stop the transfer on a recovered error
inline constexpr uint8_t kDCR = 0x01;   // no correction by the error correcting code
}  // namespace RecoveryPage

constexpr uint8_t kReadCDAllMainData = 0xF8;  // sync, all headers, user data, EDC/ECC
constexpr uint8_t kSubChannelNone = 0;
constexpr uint8_t kSubChannelRaw = 1;  // raw P-W, 96 bytes after each sector
constexpr uint8_t kSenseMediumError = 0x03;
constexpr size_t kMaxTransfer = 65536;

bool IsSectorSize(uint32_t size) { return size == 2048 || size == 2352 || size == 2448; }

}  // namespace

DiscReader::DiscReader(MMDevice* device, uint32_t start, uint32_t count, uint32_t sectorSize,
                       const ReadErrorParams& params, IReadErrorsCallBacks* callbacks)
    : device_(device ? *device : throw KException(VX_GENERAL_ERROR, u"Invalid device")),
      start_(start),
      current_(start),
      count_(count),
      sectorSize_(sectorSize),
      maxPerRead_(0),
      params_(params),
      callbacks_(callbacks) {
  if (count == 0) throw KException(VX_GENERAL_ERROR, u"Invalid number of sectors");
  if (!IsSectorSize(sectorSize)) throw KException(VX_GENERAL_ERROR, u"Invalid sector size");
  // A disc whose size cannot be asked cannot be read either: the run is refused with what the
  // device said, never read as if the disc held one sector.
  Capacity capacity{};
  if (!device_.ReadCapacity(capacity)) throw KException(DeviceSenseToResultCode(device_));
  const uint64_t sectors = uint64_t{capacity.lastBlock} + 1;
  if (start >= sectors || count > sectors - start) {
    throw KException(VX_GENERAL_ERROR, u"Invalid number of sectors");
  }
  maxPerRead_ = static_cast<uint16_t>(kMaxTransfer / sectorSize);
  params_.HardwareRetryCount =
      std::min(params_.HardwareRetryCount, ReadErrorParams::kMaxHardwareRetries);
  SetUpErrorRecovery();
}

DiscReader::~DiscReader() {
  if (originalPage_) device_.SetErrorRecoveryParams(*originalPage_);
}

// Only the read recovery of the page is changed, on the page as the drive has it; a drive
// whose page cannot be read is left as it is.
void DiscReader::SetUpErrorRecovery() {
  using namespace RecoveryPage;
  ErrorRecoveryPage page{};
  if (!device_.GetErrorRecoveryParams(page)) return;
  ErrorRecoveryPage wanted = page;
  // ARRE, TB, RC and DTE are cleared in both cases; AWRE concerns writing and stays.
  const uint8_t kept = page[kFlags] & (kAWRE | kEER);
  if (params_.ErrorCorrection) {
    // Retries and correction on; an unrecovered block fails, so it can be read again.
    wanted[kFlags] = kept;
    wanted[kReadRetryCount] = params_.HardwareRetryCount;
  } else {
    // No retries, no correction: a bad block fails at once and is reported.
    wanted[kFlags] = static_cast<uint8_t>(kept | kPER | kDCR);
    wanted[kReadRetryCount] = 0;
  }
  if (wanted == page) return;
  if (device_.SetErrorRecoveryParams(wanted)) originalPage_ = page;
}

bool DiscReader::ReadSectors(uint32_t first, uint16_t count, std::span<uint8_t> into) {
  const auto lba = static_cast<int32_t>(first);
  switch (sectorSize_) {
    case 2048:
      return device_.Read10(lba, count, into);
    case 2352:
      return device_.ReadCD(lba, count, kReadCDAllMainData, kSubChannelNone, into);
    default:
      return device_.ReadCD(lba, count, kReadCDAllMainData, kSubChannelRaw, into);
  }
}

bool DiscReader::DiscGone() const { return IsDiscUnreachable(device_.GetSenseCode()); }

bool DiscReader::ReadSectorBySector(uint16_t count, std::span<uint8_t> into) {
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t sector = current_ + i;
    const auto data = into.subspan(size_t{i} * sectorSize_, sectorSize_);
    bool good = false;
    for (int attempt = 0; attempt <= params_.SoftwareRetryCount && !good; ++attempt) {
      good = ReadSectors(sector, 1, data);
      if (!good && DiscGone()) return false;
    }
    if (good) continue;
    std::fill(data.begin(), data.end(), uint8_t{0});
    if (callbacks_) callbacks_->OnReadError(sector);
  }
  return true;
}

bool DiscReader::Read(std::span<uint8_t> buffer, uint16_t count, uint32_t& read) {
  if (count > maxPerRead_) throw KException(VX_GENERAL_ERROR);
  read = 0;
  count = static_cast<uint16_t>(std::min<uint32_t>(count, start_ + count_ - current_));
  const size_t bytes = size_t{count} * sectorSize_;
  if (buffer.size() < bytes) throw KException(VX_GENERAL_ERROR);
  if (count == 0) return true;

  const auto block = buffer.first(bytes);
  if (!ReadSectors(current_, count, block)) {
    if (DiscGone()) return false;
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    if (!params_.ErrorCorrection) {
      if (device_.GetSenseCode().key == kSenseMediumError && callbacks_) {
        callbacks_->OnReadErrors(current_, count);
      }
      return false;
    }
    if (!ReadSectorBySector(count, block)) return false;
  }
  current_ += count;
  read = count;
  return true;
}

bool DiscReader::Seek(uint32_t sector) {
  if (sector < start_ || sector - start_ >= count_) return false;
  current_ = sector;
  return true;
}

std::unique_ptr<IDiscReader> DiscReaderFactory::Create(MMDevice* device, uint32_t start,
                                                       uint32_t count, uint32_t sectorSize,
                                                       const ReadErrorParams& params,
                                                       IReadErrorsCallBacks* callbacks) {
  return std::make_unique<DiscReader>(device, start, count, sectorSize, params, callbacks);
}

}  // namespace DrvLib
