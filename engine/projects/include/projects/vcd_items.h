#pragma once
// The burn items of a video CD and their readers. They build CD-ROM XA Mode 2 sectors (ECMA-130
// 14.6, CD-ROM XA 4.3): Form 1 for the ISO 9660 structures and the system and other files,
// Form 2 for video, margins and gaps. Every reader builds whole 2352-byte sectors; written
// track at once it hands over the 2332 bytes from the sub-header on, since the recorder adds
// sync and header itself.
//
// A cacher position is a signed sector number: disc at once the stream begins at -150, with
// the first track's pre-gap.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "filesystems/burn_item.h"
#include "filesystems/sector_map.h"
#include "projects/vcd_attributes.h"

class CallBacks;

namespace Projects {

inline constexpr uint32_t kRawSectorBytes = 2352;
inline constexpr uint32_t kXABlockBytes = 2332;  // sub-header and the 2328 bytes after it
inline constexpr uint32_t kForm2DataBytes = 2324;

// A reader of whole raw Mode 2 sectors.
class VCDReaderBase : public IReader {
 public:
  explicit VCDReaderBase(bool trackAtOnce) : trackAtOnce_(trackAtOnce) {}
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return trackAtOnce_ ? kXABlockBytes : kRawSectorBytes; }

 protected:
  // Builds the next sector; false when there are no more.
  virtual bool FillSector(std::span<uint8_t, kRawSectorBytes> sector) = 0;

 private:
  bool trackAtOnce_;
  std::vector<uint8_t> sector_ = std::vector<uint8_t>(kRawSectorBytes);
};

// The sync, sub-header (twice) and zero data of a Mode 2 sector; the header is written by
// SetSectorHeader.
void InitRawSector(std::span<uint8_t, kRawSectorBytes> sector, const XASubHeader& subHeader);
// The BCD address of the sector number (+150) and the mode byte 2.
void SetSectorHeader(std::span<uint8_t, kRawSectorBytes> sector, int32_t address);
// EDC and the P and Q parity of a Form 1 sector, then its header.
void FinishForm1Sector(std::span<uint8_t, kRawSectorBytes> sector, int32_t address);

class VCDItemBase : public IBurnItem {
 public:
  explicit VCDItemBase(bool trackAtOnce) : trackAtOnce_(trackAtOnce) {}
  int64_t GetSectorCount() const override { return kUncounted; }

 protected:
  bool TrackAtOnce() const { return trackAtOnce_; }

 private:
  bool trackAtOnce_;
};

// Form 2 sectors of zero data up to (not including) `end`, from where the stream stands.
class GAPItem final : public VCDItemBase {
 public:
  GAPItem(int32_t end, bool trackAtOnce) : VCDItemBase(trackAtOnce), end_(end) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  KWideString GetName() const override { return u"track gap"; }

 private:
  int32_t end_;
};

// The margin of a sequence: `count` Form 2 sectors of its file number, real-time and form 2.
class MarginItem final : public VCDItemBase {
 public:
  MarginItem(uint8_t fileNumber, int32_t first, uint32_t count, bool trackAtOnce)
      : VCDItemBase(trackAtOnce), fileNumber_(fileNumber), first_(first), count_(count) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  KWideString GetName() const override { return u"track margin"; }

 private:
  uint8_t fileNumber_;
  int32_t first_;
  uint32_t count_;
};

// The 150-sector pre-gap of a sequence's track, disc at once.
class PauseItem final : public VCDItemBase {
 public:
  static constexpr uint32_t kSectors = 150;
  PauseItem() : VCDItemBase(false) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return kSectors; }
  KWideString GetName() const override { return u"pause"; }
};

// Sectors 0-149 of the data track: the ISO 9660 structures of the project's image as Form 1.
class VCDFSItem final : public VCDItemBase {
 public:
  // `sectors` from the start of the image, those it holds no sector for as zeros.
  VCDFSItem(const FileSys::IImage& image, std::vector<uint32_t> specialSectors, uint32_t sectors,
            bool trackAtOnce)
      : VCDItemBase(trackAtOnce),
        image_(image),
        special_(std::move(specialSectors)),
        sectors_(sectors) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  KWideString GetName() const override { return u"VCD file system"; }

 private:
  const FileSys::IImage& image_;
  std::vector<uint32_t> special_;  // their records end: sub-mode end of file and record
  uint32_t sectors_;
};

// A file of the data track as Form 1 sectors from its address.
class VCDFileItem final : public VCDItemBase {
 public:
  VCDFileItem(const FileSys::File& file, CallBacks& callbacks, bool trackAtOnce)
      : VCDItemBase(trackAtOnce), file_(file), callbacks_(callbacks) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  KWideString GetName() const override;

 private:
  const FileSys::File& file_;
  CallBacks& callbacks_;
};

// An MPEG file as Form 2 sectors of 2324 bytes, each pack marked video or audio.
class VideoItem final : public VCDItemBase {
 public:
  VideoItem(const FileSys::File& file, CallBacks& callbacks, bool sequence, bool trackAtOnce)
      : VCDItemBase(trackAtOnce), file_(file), callbacks_(callbacks), sequence_(sequence) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  KWideString GetName() const override;

 private:
  const FileSys::File& file_;
  CallBacks& callbacks_;
  bool sequence_;  // a motion sequence starts after its 30-sector front margin
};

}  // namespace Projects
