#pragma once
// The video CD builders: they turn a video CD compilation into a whole disc. Every file gets
// its sector; the data track holds the ISO 9660 structures with their CD-XA records (sectors
// 16-149), the system files of the Video CD 2.0 or Super Video CD standard from sector 150,
// the segment area of the still items and the other files; then one track per sequence, each
// framed by its margins. The burn items come out in write order.
#include <cstdint>
#include <map>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "filesystems/sector_map.h"
#include "jobs/write_tasks.h"

class CallBacks;

namespace Projects {

class VCDBuilderBase {
 public:
  // Sector numbers of the fixed layout.
  static constexpr uint32_t kInfoSector = 150;
  static constexpr uint32_t kDataTrackMinimum = 300;
  static constexpr uint32_t kMostSequences = 98;

  virtual ~VCDBuilderBase();

  // Lays the disc out: the image's structures and items, `tracks` and `totalSectors` (the
  // sectors of the data stream: disc at once from the first track's pre-gap). KException
  // VX_GENERAL_ERROR (4) for a missing system folder, MPEG folder or system file and for more
  // than 98 sequences, VX_NOT_ALLOWED (1) for none, VX_TOO_MUCH_DATA when the ISO 9660
  // structures would reach the system files at sector 150.
  void Build(FileSys::Directory& root, FileSys::FileSysImage& image,
             std::vector<MultiTAOTrack>& tracks, const KWideString& volumeLabel,
             uint32_t& totalSectors, bool trackAtOnce, CallBacks& callbacks);

  // The end of the last track (the disc's size, sector 0 on).
  uint32_t GetDiscEnd() const { return discEnd_; }

 protected:
  virtual bool IsVideoCD() const = 0;

 public:
  // The names and header values of a kind.
  struct Names;

 private:
  const Names& Kind() const;

  void FindSystemFiles();
  uint32_t LayoutSystemFiles();
  uint32_t LayoutSegments(uint32_t free);
  uint32_t AssignOtherFiles(uint32_t free);
  void CollectOtherFiles(FileSys::Directory& folder);
  void BuildTrackList();
  void BuildISO();
  void SetXASystemUse(FileSys::Directory& folder, bool mpegFolder);
  void SetISOViewSizes(bool isoView);
  void WriteSystemFiles();
  void AddSegmentItems();
  void AddTrackItems();

  uint32_t GetPSDSize() const;
  uint32_t SelectionListSize(const FileSys::File& entry) const;
  uint16_t GetListOffset(int32_t entry) const;
  // The entries in list order: the still items (1000 ...), then the sequences (0 ...).
  std::vector<std::pair<int32_t, FileSys::File*>> Entries() const;
  void Fill(FileSys::File* file, std::vector<uint8_t> bytes);
  std::vector<uint8_t> MakeInfo() const;
  std::vector<uint8_t> MakeEntries() const;
  std::vector<uint8_t> MakeLot();
  std::vector<uint8_t> MakePsd() const;
  std::vector<uint8_t> MakeTracks() const;
  std::vector<uint8_t> MakeSearch() const;

  FileSys::Directory* root_ = nullptr;
  FileSys::FileSysImage* image_ = nullptr;
  std::vector<MultiTAOTrack>* tracks_ = nullptr;
  CallBacks* callbacks_ = nullptr;
  KWideString label_;
  bool trackAtOnce_ = false;
  FileSys::Directory* systemFolder_ = nullptr;
  FileSys::Directory* mpegFolder_ = nullptr;
  FileSys::Directory* segmentFolder_ = nullptr;
  FileSys::File* info_ = nullptr;
  FileSys::File* entries_ = nullptr;
  FileSys::File* lot_ = nullptr;
  FileSys::File* psd_ = nullptr;
  FileSys::File* tracksFile_ = nullptr;
  FileSys::File* search_ = nullptr;
  std::vector<FileSys::File*> sequences_;
  std::vector<FileSys::File*> stills_;
  std::vector<FileSys::File*> others_;
  std::vector<uint32_t> stillSegments_;  // 150-sector segments of each still item
  std::map<const FileSys::File*, int64_t> payloadSizes_;
  uint32_t segmentStart_ = 0;
  uint32_t segmentCount_ = 0;
  uint32_t dataTrackLength_ = 0;
  uint32_t discEnd_ = 0;
  std::map<int32_t, uint16_t> listOffsets_;
};

class VCDBuilder final : public VCDBuilderBase {
 protected:
  bool IsVideoCD() const override { return true; }
};

class SVCDBuilder final : public VCDBuilderBase {
 protected:
  bool IsVideoCD() const override { return false; }
};

}  // namespace Projects
