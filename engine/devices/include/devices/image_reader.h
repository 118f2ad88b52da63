#pragma once
// DrvLib::VDImageDevice: an existing image file presented as a finished disc, so that disc
// information, track and index queries, sector reads, copies and verification work without a
// drive. The description of the image (a cue sheet, a CloneCD control file, a Media Descriptor
// file, a footer or header of the image itself) is read once, at creation; the device never
// writes and never changes the image.
#include <cstdint>
#include <vector>

#include "devices/disc_layout.h"
#include "devices/image_device_base.h"
#include "devices/sub_channel.h"

namespace DrvLib {

class VDImageDevice : public ImageDeviceBase {
 public:
  // Recognises the image by its extension (iso, bin, img, mdf, nrg, cdi, gi, pdi, dmg, b5i,
  // b6i) and reads its description. Throws KException: VX_FILE_NOT_OPENED when the file
  // cannot be examined or opened, VX_INVALID_FORMAT when the description is not one this
  // reader knows or does not fit the file, or a cue sheet's parse error.
  VDImageDevice(KWideString imagePath, bool newImage);

  const DiscLayout& GetLayout() const { return layout_; }

  // The index positions of track `track` (from 1), index 0 first: 0, or 1 for a track
  // number beyond the last, 2 for a track without index positions.
  int32_t GetTrackIndexes(uint32_t track, std::vector<uint32_t>& indexes) const;
  // 0 with the number of index positions of track `track`, or 1 beyond the last track.
  int32_t GetTrackIndexCount(uint32_t track, uint32_t& count) const;

  bool Blank(uint8_t blankingType) override;
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool SetWriteParams(const WriteParametersPage& page) override;

  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override;
  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  bool ReadCapacity(Capacity& capacity) override;
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override;
  uint8_t GetMediumType() override { return layout_.mediumType; }

 protected:
  // A finished disc: it holds what is recorded and nothing more.
  uint32_t MediumCapacity() const override { return RecordedEnd(); }

 private:
  // Where a sector of the disc comes from.
  struct Location {
    const DiscLayout::Track* track = nullptr;  // null: no track holds the sector
    bool zeros = false;                        // an unstored pre-gap sector
    uint64_t fileOffset = 0;                   // of the stored sector otherwise
    uint32_t run = 0;                          // sectors that follow on in the same way
  };
  Location Locate(uint32_t sector) const;
  uint32_t RecordedEnd() const;
  bool ReadStored(uint64_t offset, uint32_t sectors, uint16_t storedSize,
                  std::vector<uint8_t>& scratch);
  void OpenSubChannel(const KWideString& path);
  // The raw sub-channel of `sectors` sectors from `first`, all at `where`: as the image
  // stores it (after each sector in `stored`, or in a file of its own), else made from the
  // positions.
  bool SubChannelOf(const Location& where, uint32_t first, uint32_t sectors,
                    std::span<const uint8_t> stored, std::vector<RawSubChannel>& out);

  DiscLayout layout_;
  std::vector<uint8_t> scratch_;
  std::vector<RawSubChannel> subScratch_;
  KFile subChannel_;
};

}  // namespace DrvLib
