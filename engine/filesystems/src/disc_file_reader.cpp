#include "filesystems/disc_file_reader.h"

#include <algorithm>
#include <cstring>

#include "filesystems/disc_sectors.h"
#include "filesystems/udf/alloc_attributes.h"

namespace FileSys {

namespace {

// Added up to the count's largest value, never past it: a count that wrapped round would tell
// of a file with nothing missing.
uint32_t AddUnreadable(uint32_t count, uint64_t more) {
  return static_cast<uint32_t>(std::min<uint64_t>(count + more, UINT32_MAX));
}

}  // namespace

class DiscFileReader::Errors final : public DrvLib::IReadErrorsCallBacks {
 public:
  explicit Errors(uint32_t& count) : count_(count) {}
  void OnReadErrors(uint32_t, uint32_t sectors) override {
    count_ = AddUnreadable(count_, sectors);
  }
  void OnReadError(uint32_t) override { count_ = AddUnreadable(count_, 1); }

 private:
  uint32_t& count_;
};

DiscFileReader::DiscFileReader(DrvLib::MMDevice& device, const File& file,
                               std::unique_ptr<DrvLib::IDiscReaderFactory> factory)
    : device_(device),
      size_(std::max<int64_t>(file.GetSize(), 0)),
      factory_(factory ? std::move(factory) : std::make_unique<DrvLib::DiscReaderFactory>()),
      errors_(std::make_unique<Errors>(unreadable_)) {
  const auto* alloc = dynamic_cast<const UDFLib::AllocAttributes*>(
      file.GetAttribute(UDFLib::AllocAttributes::kKey));
  const auto* parts =
      dynamic_cast<const FileExtentsAttr*>(file.GetAttribute(FileExtentsAttr::kKey));
  // Nothing of the file can be read: it is as one sector that did not read, counted once.
  if (HasUnreadableEntry(file)) unreadable_ = 1;
  if (alloc && alloc->embeddedOffset == 0) {
    extents_ = alloc->extents;
  } else if (parts) {
    extents_ = parts->extents;
  } else {
    if (alloc) embeddedOffset_ = alloc->embeddedOffset;
    extents_ = ExtentList(static_cast<uint32_t>(file.GetAddress()),
                          static_cast<uint64_t>(size_) + embeddedOffset_);
  }
}

DiscFileReader::~DiscFileReader() = default;

void DiscFileReader::Seek(int64_t position) { position_ = std::clamp<int64_t>(position, 0, size_); }

int32_t DiscFileReader::Read(uint8_t* buffer, uint32_t count) {
  const auto wanted = static_cast<uint32_t>(std::min<int64_t>(count, size_ - position_));
  uint32_t copied = 0;
  while (copied < wanted) {
    // The extent that holds the byte, counting the embedded offset as the first bytes.
    uint64_t at = static_cast<uint64_t>(position_) + embeddedOffset_;
    const Extent* extent = nullptr;
    for (const Extent& e : extents_.Extents()) {
      if (at < e.Bytes()) {
        extent = &e;
        break;
      }
      at -= e.Bytes();
    }
    if (!extent) {
      // The extents end before the file's size: the bytes beyond them are nowhere on the disc
      // (an extent that maps nowhere, a broken chain of descriptors). They count as unreadable,
      // once, so that a caller never takes the shorter file for the whole one.
      if (!extentsShort_) {
        extentsShort_ = true;
        const uint64_t missing = static_cast<uint64_t>(size_ - position_);
        unreadable_ = AddUnreadable(unreadable_, (missing + kDiscSectorSize - 1) / kDiscSectorSize);
      }
      break;
    }
    const auto within = static_cast<uint32_t>(at);
    const uint32_t take = std::min(wanted - copied, extent->Bytes() - within);
    if (extent->Type() != 0) {
      // ECMA-167 4/14.14.1.1: allocated but not recorded, or not allocated: zeros.
      std::memset(buffer + copied, 0, take);
    } else {
      const uint32_t sectors = (extent->Bytes() + kDiscSectorSize - 1) / kDiscSectorSize;
      if (!ReadRecorded(extent->start, sectors, within, buffer + copied, take)) {
        return copied == 0 ? -1 : static_cast<int32_t>(copied);
      }
    }
    copied += take;
    position_ += take;
  }
  return static_cast<int32_t>(copied);
}

bool DiscFileReader::ReadRecorded(uint32_t sector, uint32_t runSectors, uint32_t within,
                                  uint8_t* out, uint32_t count) {
  uint32_t first = sector + within / kDiscSectorSize;
  uint32_t offset = within % kDiscSectorSize;
  const uint32_t runEnd = sector + runSectors;
  while (count > 0) {
    if (first < bufferFirst_ || first >= bufferFirst_ + bufferCount_) {
      if (!reader_ || readerNext_ != first || readerEnd_ != runEnd) {
        reader_.reset();
        DrvLib::ReadErrorParams params;
        params.ErrorCorrection = 1;
        params.BlankBadSectors = 1;
        params.HardwareRetryCount = DrvLib::ReadErrorParams::kMaxHardwareRetries;
        params.SoftwareRetryCount = 0;
        reader_ = factory_->Create(&device_, first, runEnd - first, kDiscSectorSize, params,
                                   errors_.get());
        readerNext_ = first;
        readerEnd_ = runEnd;
      }
      // Reads run ahead to a whole request, so that small steps through a file cost one
      // request for every 64 KiB.
      uint32_t ask = std::min<uint32_t>(kSectorsPerRequest, readerEnd_ - readerNext_);
      if (exact_) ask = std::min(ask, (offset + count + kDiscSectorSize - 1) / kDiscSectorSize);
      buffer_.resize(size_t{kSectorsPerRequest} * kDiscSectorSize);
      uint32_t read = 0;
      bufferCount_ = 0;
      if (!reader_->Read(buffer_, static_cast<uint16_t>(ask), read) || read == 0) {
        reader_.reset();
        return false;
      }
      bufferFirst_ = readerNext_;
      bufferCount_ = read;
      readerNext_ += read;
    }
    const size_t from = size_t{first - bufferFirst_} * kDiscSectorSize + offset;
    const auto bytes = static_cast<uint32_t>(
        std::min<size_t>(count, size_t{bufferCount_} * kDiscSectorSize - from));
    std::memcpy(out, buffer_.data() + from, bytes);
    out += bytes;
    count -= bytes;
    offset += bytes;
    first += offset / kDiscSectorSize;
    offset %= kDiscSectorSize;
  }
  return true;
}

}  // namespace FileSys
