// The video CD's burn items and the readers that build their Mode 2 sectors.
#include "projects/vcd_items.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/msf_time.h"
#include "devices/sector_codec.h"
#include "filesystems/readers.h"

namespace Projects {
namespace {

using RawSector = std::span<uint8_t, kRawSectorBytes>;

constexpr uint32_t kUserBytes = 2048;
constexpr size_t kDataOffset = 24;
constexpr uint8_t kMode2 = 2;
// Sector 0 is written into headers as 00:02:00, 150 frames at 75 to the second, so addresses from
// -150 upwards give a time that is not negative.
constexpr int32_t kAddressOffset = 150;
constexpr uint32_t kFrontMargin = 30;

// Sub-modes (CD-ROM XA 4.3.2.3).
constexpr uint8_t kMarginSubMode = SubMode::kRealTime | SubMode::kForm2;
constexpr uint8_t kVideoSubMode = kMarginSubMode | SubMode::kVideo;
constexpr uint8_t kAudioSubMode = kMarginSubMode | SubMode::kAudio;
constexpr uint8_t kAudioCoding = 0x70;
constexpr uint8_t kDataSubMode = SubMode::kData;
constexpr uint8_t kLastDataSubMode = SubMode::kEndOfFile | SubMode::kData | SubMode::kEndOfRecord;
constexpr uint8_t kDescriptorSubMode = SubMode::kData | SubMode::kEndOfRecord;
constexpr uint8_t kSystemFileEndSubMode = SubMode::kEndOfFile | SubMode::kData;

constexpr uint32_t kPrimaryDescriptorSector = 16, kTerminatorSector = 17;

// Sectors of one template whose header follows the running address.
class GAPReader final : public VCDReaderBase {
 public:
  // The template gets its sync pattern and sub-header once here; FillSector then changes nothing
  // but the address. FinishForm1Sector is not called on it, so the bytes after the sub-header stay
  // zero.
  GAPReader(int32_t first, uint32_t count, const XASubHeader& subHeader, bool trackAtOnce)
      : VCDReaderBase(trackAtOnce), address_(first), remaining_(count) {
    InitRawSector(template_, subHeader);
  }

 protected:
  bool FillSector(RawSector sector) override {
    if (remaining_ == 0) return false;
    // The address may be negative, as in the gap before sector 0; it moves on by one for each
    // sector delivered.
    SetSectorHeader(template_, address_++);
    std::copy(template_.begin(), template_.end(), sector.begin());
    --remaining_;
    return true;
  }

 private:
  std::array<uint8_t, kRawSectorBytes> template_{};
  int32_t address_;
  uint32_t remaining_;
};

// Delivers the file system's sectors from first up to, but not including, end. The image and the
// list of special sectors are held by reference, so both must outlive the reader.
class VCDFSReader final : public VCDReaderBase {
 public:
  VCDFSReader(const FileSys::IImage& image, const std::vector<uint32_t>& special, uint32_t first,
              uint32_t end, bool trackAtOnce)
      : VCDReaderBase(trackAtOnce), image_(image), special_(special), next_(first), end_(end) {
    XASubHeader empty;
    empty.subMode = kDataSubMode;
    InitRawSector(emptySector_, empty);
    // The parity of a Form 1 sector is computed as if its header were zero, so one encoding at
    // address 0 serves every empty sector; FillSector then replaces just the header.
    FinishForm1Sector(emptySector_, 0);
  }

 protected:
  bool FillSector(RawSector sector) override {
    if (next_ >= end_) return false;
    const uint32_t n = next_++;
    const FileSys::Sector* data =
        n < image_.GetStart() + image_.GetSize() ? image_.Read(n) : nullptr;
    // Sectors past the image's end, and those for which the image returns null, go out as empty
    // data sectors, so the addresses that follow do not shift.
    if (!data) {
      std::copy(emptySector_.begin(), emptySector_.end(), sector.begin());
      SetSectorHeader(sector, static_cast<int32_t>(n));
      return true;
    }
    XASubHeader header;
    header.subMode = kDataSubMode;
    if (n == kPrimaryDescriptorSector) header.subMode = kDescriptorSubMode;
    // Tested after the primary descriptor, so a sector that is also in the special list ends up
    // with the end-of-file sub-mode.
    if (n == kTerminatorSector ||
        std::find(special_.begin(), special_.end(), n) != special_.end()) {
      header.subMode = kLastDataSubMode;
    }
    // The order matters: InitRawSector clears the whole sector, so it comes before the copy, and
    // the checksums cover sub-header and data, so they come last.
    InitRawSector(sector, header);
    std::copy(data->begin(), data->end(), sector.begin() + kDataOffset);
    FinishForm1Sector(sector, static_cast<int32_t>(n));
    return true;
  }

 private:
  const FileSys::IImage& image_;
  const std::vector<uint32_t>& special_;
  uint32_t next_;
  uint32_t end_;
  std::array<uint8_t, kRawSectorBytes> emptySector_{};
};

// A file of the data track: 2048 bytes a sector, the last one padded with zeros.
class VCDFlatReader final : public VCDReaderBase {
 public:
  // The last address comes from the size rounded up to whole sectors: 2048 bytes end on the first
  // sector, 2049 on the second. An empty file counts as one byte, so that last_ does not fall
  // before the start.
  VCDFlatReader(const FileSys::File& file, CallBacks& callbacks, bool trackAtOnce)
      : VCDReaderBase(trackAtOnce),
        source_(CreateFileReader(file, callbacks, 0, kWholeFile)),
        address_(file.GetAddress()),
        last_(file.GetAddress() +
              static_cast<int32_t>((std::max<int64_t>(file.GetSize(), 1) - 1) / kUserBytes)) {
    if (const VCDAttributes* attributes = FindVCDAttributes(file)) {
      subHeader_ = attributes->subHeader;
      systemFile_ = attributes->systemFile;
    }
  }
  int32_t GetError() const override { return source_->GetError(); }

 protected:
  bool FillSector(RawSector sector) override {
    XASubHeader header = subHeader_;
    // The sub-mode kept in the attributes is replaced here; file number, channel and coding are
    // what survives of them. The end-of-file mark goes on the final sector of a system file, so a
    // 65536-byte one carries it on its 32nd.
    header.subMode = address_ == last_ && systemFile_ ? kSystemFileEndSubMode : kDataSubMode;
    InitRawSector(sector, header);
    const int64_t got = source_->Read(sector.subspan(kDataOffset, kUserBytes));
    // Nothing read ends the item, and Read discards the half-built sector. A short read needs no
    // padding step, since InitRawSector has already zeroed the data area.
    if (got <= 0) return false;
    FinishForm1Sector(sector, address_++);
    return true;
  }

 private:
  std::unique_ptr<IReader> source_;
  XASubHeader subHeader_;
  bool systemFile_ = false;
  int32_t address_;
  int32_t last_;
};

// An MPEG file in Form 2 sectors of 2324 bytes, video or audio by the pack's bit.
class VideoReader final : public VCDReaderBase {
 public:
  VideoReader(const FileSys::File& file, CallBacks& callbacks, bool sequence, bool trackAtOnce)
      : VCDReaderBase(trackAtOnce),
        // The file reader delivers the node's size however the file fares: a file that does
        // not open or ends early is padded with zeros, and its fault fails the burn once the
        // disc is closed, so that nothing after it moves.
        source_(CreateFileReader(file, callbacks, 0, kWholeFile)),
        remaining_(static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0))),
        address_(file.GetAddress() + (sequence ? static_cast<int32_t>(kFrontMargin) : 0)) {
    if (const VCDAttributes* attributes = FindVCDAttributes(file)) {
      subHeader_ = attributes->subHeader;
    }
    if (const VCDAVFlags* flags = FindVCDAVFlags(file)) bits_ = flags->bits;
  }
  int32_t GetError() const override { return source_->GetError(); }

 protected:
  bool FillSector(RawSector sector) override {
    if (remaining_ == 0) return false;
    // One flag stands for one sector's worth of the file, so pack_ advances together with
    // address_. Sectors beyond the flags, or a file without flags, count as video.
    const bool video = pack_ >= bits_.size() || bits_[pack_];
    XASubHeader header = subHeader_;
    header.subMode = video ? kVideoSubMode : kAudioSubMode;
    if (!video) header.coding = static_cast<uint8_t>(subHeader_.coding + kAudioCoding);
    InitRawSector(sector, header);
    // A file of 5000 bytes takes three sectors holding 2324, 2324 and 352 bytes; the rest of the
    // third stays zero.
    const uint64_t want = std::min<uint64_t>(remaining_, kForm2DataBytes);
    const int64_t got = source_->Read(sector.subspan(kDataOffset, want));
    if (got <= 0) return false;
    // The minimum keeps the unsigned count from wrapping below zero, which would stop the test at
    // the top from ending the file.
    remaining_ -= std::min<uint64_t>(remaining_, static_cast<uint64_t>(got));
    SetSectorHeader(sector, address_++);
    ++pack_;
    return true;
  }

 private:
  std::unique_ptr<IReader> source_;
  XASubHeader subHeader_;
  std::vector<bool> bits_;
  uint64_t remaining_;
  int32_t address_;
  size_t pack_ = 0;
};

}  // namespace

// Wipes the sector, then writes the 12-byte sync pattern and the sub-header, which XA sectors
// carry twice in a row. Anything put into the sector earlier is lost, so this has to be the first
// step of building one.
void InitRawSector(RawSector sector, const XASubHeader& subHeader) {
  std::fill(sector.begin(), sector.end(), uint8_t{0});
  // Ten bytes of 0xFF; bytes 0 and 11 keep the zero that closes the sync pattern on either side.
  std::fill(sector.begin() + 1, sector.begin() + 11, uint8_t{0xFF});
  const std::array<uint8_t, 4> bytes{subHeader.fileNumber, subHeader.channel, subHeader.subMode,
                                     subHeader.coding};
  std::copy(bytes.begin(), bytes.end(), sector.begin() + SectorCodec::kSubheaderOffset);
  std::copy(bytes.begin(), bytes.end(), sector.begin() + SectorCodec::kSubheaderOffset + 4);
}

// Writes the four header bytes and leaves the rest alone. Sector 16 is frame 166, which is
// 00:02:16, so the bytes are 00 02 16 in BCD and then the mode, 02.
void SetSectorHeader(RawSector sector, int32_t address) {
  MSFTime msf(address, kAddressOffset);
  msf.ToBCD();
  sector[SectorCodec::kHeaderOffset] = msf.minute;
  sector[SectorCodec::kHeaderOffset + 1] = msf.second;
  sector[SectorCodec::kHeaderOffset + 2] = msf.frame;
  sector[SectorCodec::kHeaderOffset + 3] = kMode2;
}

// Expects the sub-header and the user data to be in place, as the checksums are computed from
// them. Changing either afterwards would make the sector unreadable without correction.
void FinishForm1Sector(RawSector sector, int32_t address) {
  SectorCodec::EncodeMode2Form1Sector(sector, MSFTime(address, kAddressOffset), false, true);
  SetSectorHeader(sector, address);
}

// Delivers whole blocks: a buffer smaller than one block gets 0 bytes, and a remainder at its end
// is left untouched. The count is short, or 0, once FillSector reports the end.
int64_t VCDReaderBase::Read(std::span<uint8_t> buffer) {
  const uint32_t block = GetBlockSize();
  size_t done = 0;
  while (buffer.size() - done >= block) {
    const RawSector sector(sector_.data(), kRawSectorBytes);
    if (!FillSector(sector)) break;
    // In track-at-once mode the sync pattern and header are left out and the block starts at the
    // sub-header; otherwise the sector goes out from its first byte.
    const size_t from = trackAtOnce_ ? SectorCodec::kSubheaderOffset : 0;
    std::copy_n(sector_.begin() + static_cast<ptrdiff_t>(from), block, buffer.begin() + done);
    done += block;
  }
  return static_cast<int64_t>(done);
}

// The cacher's position is a sector number; before the disc's sector 0 it has wrapped.
std::unique_ptr<IReader> GAPItem::CreateReader(uint32_t address) {
  const auto position = static_cast<int32_t>(address);
  // With an end of 0, address 0xFFFFFF6A becomes -150 and yields 150 sectors. At or past the end
  // there is nothing to read, and the subtraction below would wrap, hence the null.
  if (position >= end_) return nullptr;
  return std::make_unique<GAPReader>(position, static_cast<uint32_t>(end_ - position),
                                     XASubHeader(), TrackAtOnce());
}

// The address asked for is ignored: the margin starts at its own first sector and runs its full
// count.
std::unique_ptr<IReader> MarginItem::CreateReader(uint32_t) {
  XASubHeader header;
  header.fileNumber = fileNumber_;
  header.subMode = kMarginSubMode;
  return std::make_unique<GAPReader>(first_, count_, header, TrackAtOnce());
}

std::unique_ptr<IReader> PauseItem::CreateReader(uint32_t address) {
  // The fixed false makes the pause deliver full raw sectors whatever the write method.
  return std::make_unique<GAPReader>(static_cast<int32_t>(address), kSectors, XASubHeader(), false);
}

std::unique_ptr<IReader> VCDFSItem::CreateReader(uint32_t address) {
  return std::make_unique<VCDFSReader>(image_, special_, address, address + sectors_,
                                       TrackAtOnce());
}

KWideString VCDFileItem::GetName() const { return file_.GetPath(); }

// The reader numbers its sectors from the file's own address, not from the argument, so the layout
// must have placed the file before this is called.
std::unique_ptr<IReader> VCDFileItem::CreateReader(uint32_t) {
  return std::make_unique<VCDFlatReader>(file_, callbacks_, TrackAtOnce());
}

KWideString VideoItem::GetName() const { return file_.GetPath(); }

std::unique_ptr<IReader> VideoItem::CreateReader(uint32_t) {
  return std::make_unique<VideoReader>(file_, callbacks_, sequence_, TrackAtOnce());
}

}  // namespace Projects
