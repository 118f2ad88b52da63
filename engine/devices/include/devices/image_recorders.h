#pragma once
// The recorders that write a disc of one kind into an image file, and the factory that picks
// one. Each fixes what the medium looks like to the write tasks and where written sectors
// land: a data CD as a plain file of its sectors, an audio, mixed-mode or video CD as a BIN
// file with a cue sheet beside it (which holds the CD-Text of a session-at-once lead-in), DVD and
// BD-RE as a flat file addressed by sector, and BD-R with a side file (".bdi") that keeps its track
// and relocation tables.
//
// Every file write is checked: a write the file refuses (a full disk) fails with 0Ch/00h, and
// so does the close at the end of a session. Raw writing (write type 3, sub-channel data
// blocks) is refused with 20h/00h: an image of user data or of whole sectors cannot hold it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "devices/cd_text.h"
#include "devices/cue_sheet.h"
#include "devices/disc_layout.h"
#include "devices/image_device_base.h"

namespace DrvLib {

// A data CD: the sectors in the order they are written.
class CDImageDevice : public ImageDeviceBase {
 public:
  using ImageDeviceBase::ImageDeviceBase;

  const DiscLayout& GetLayout() const { return layout_; }

  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  bool FlushCache(Milliseconds timeout, bool immediate) override;
  uint8_t GetMediumType() override { return 3; }  // CD-RW: it can be written again
  bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) override;

 protected:
  // Appends whole sectors of `sectorSize` bytes as given; negative addresses are the pre-gap,
  // which the image does not hold.
  bool Append(int32_t lba, uint16_t count, ConstDataBuffer data, size_t sectorSize);
  // Appends `count` zero sectors of `sectorSize` bytes, counted as written.
  bool AppendSilence(uint32_t count, size_t sectorSize);
  bool AppendBytes(ConstDataBuffer bytes);
  void OpenTrack(int32_t lba, size_t sectorSize);

  DiscLayout layout_;
  bool trackOpen_ = false;
  // Bytes of the current track's sectors as stored: they decide its cue sheet type.
  size_t trackSectorSize_ = 0;
  uint64_t fileEnd_ = 0;
};

// A CD written as a BIN file and a cue sheet beside it (the image path with ".cue" in place
// of its extension). The cue sheet is rewritten whole at each session close and after a cue
// sheet is sent.
class CueBinImageDevice : public CDImageDevice {
 public:
  CueBinImageDevice(KWideString imagePath, bool newImage);

  const CueSheet& GetCueSheet() const { return sheet_; }
  KWideString GetCueSheetPath() const;

  bool CloseTrackSession(uint8_t function) override;
  // By the write type: session at once, else track at once.
  bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  virtual bool WriteSessionAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data);
  virtual bool WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) = 0;
  // Enters the track just closed into the cue sheet.
  virtual bool AddCueTrack() = 0;

 protected:
  CueSheetFile& Bin() { return sheet_.files.front(); }
  CueSheetTrack& AddTrack(CueTrackType type);
  bool WriteCueSheet();
  // The cue sheet type of the sectors of the track just written, for kinds that hold data.
  std::optional<CueTrackType> DataTrackType() const;
  // Track at once with an EDC after each sector of `payload` bytes (Mode 2 forms).
  bool AppendWithEdc(int32_t lba, uint16_t count, ConstDataBuffer data, size_t payload);
  // Before the first block of an audio track written track at once: the pre-gap that a drive
  // writes itself, the Audio Pause Length of the write parameters in silence, ahead of every
  // track but the first (whose pre-gap lies before sector 0, outside the image).
  bool BeginAudioTrack();
  // The audio track just closed enters the sheet: its index 1 where its first block went, its
  // index 0 where the pause before it began.
  CueSheetTrack& AddAudioTrack();

  CueSheet sheet_;
  uint32_t previousClose_ = 0;

 private:
  // The CD-Text the lead-in carries, gathered from its R-W sub-channel.
  void TakeLeadInText(ConstDataBuffer subChannel);
  void PutTextsIntoSheet();

  bool trackBegun_ = false;
  uint32_t trackStart_ = 0;
  uint32_t trackPause_ = 0;
  CDTextPackDecoder leadInText_;
};

class CDAudioImageDevice : public CueBinImageDevice {
 public:
  using CueBinImageDevice::CueBinImageDevice;
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override;
  bool WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool AddCueTrack() override;
};

class CDMixedModeImageDevice : public CueBinImageDevice {
 public:
  using CueBinImageDevice::CueBinImageDevice;
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override;
  bool WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool AddCueTrack() override;

 private:
  bool firstTrack_ = true;
};

class CDVCDImageDevice : public CueBinImageDevice {
 public:
  using CueBinImageDevice::CueBinImageDevice;
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override;
  bool WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool AddCueTrack() override;
};

// A rewritable DVD: sectors land at their address, as far as the medium it stands for
// reaches.
class DVDImageDevice : public ImageDeviceBase {
 public:
  static constexpr uint32_t kPlusSingleLayer = 2295104;  // DVD+R, DVD+RW

  // The user data blocks of a 12 cm disc of DVD medium `mediumCode`; kPlusSingleLayer for
  // a code that is no recordable DVD.
  static uint32_t CapacityOf(uint8_t mediumCode);

  DVDImageDevice(KWideString imagePath, bool newImage, uint32_t capacity = kPlusSingleLayer);

  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  uint8_t GetMediumType() override { return 10; }  // DVD+RW
  bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) override;

 protected:
  uint32_t capacity_;
  uint32_t highestEnd_ = 0;  // one past the highest sector written
};

// A BD-RE: as a DVD, its single track growing with what was written.
class BDREImageDevice : public DVDImageDevice {
 public:
  // What the track answers before anything is written.
  static constexpr uint32_t kBlankTrackSize = 20000000;

  // One BD-RE code stands for one layer and for two: the recorder takes what is written.
  BDREImageDevice(KWideString imagePath, bool newImage)
      : DVDImageDevice(std::move(imagePath), newImage, kBlankTrackRoom) {}

  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  uint8_t GetMediumType() override { return 19; }
};

// A BD-R written sequentially or by pseudo-overwrite. A cluster is 32 sectors (64 KiB).
class BDRImageDevice : public ImageDeviceBase {
 public:
  static constexpr uint32_t kClusterSectors = 32;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr uint32_t kFormattedClusters = 381856;  // 12,219,392 sectors: 25 GB
  static constexpr uint32_t kSpareClusters = 100;

  // Four little-endian numbers, as the side file holds them.
  struct TrackEntry {
    uint32_t startCluster = 0;
    uint32_t clusters = 0;
    uint32_t lastRecordedAddress = kNone;  // sectors
    uint32_t nextWritableCluster = kNone;  // kNone: the track is full
    uint64_t EndCluster() const { return uint64_t{startCluster} + clusters; }
  };
  struct Relocation {
    uint32_t logicalCluster = 0;
    uint32_t fileCluster = 0;
  };

  // Never blank: the image file is read as it is; the side file is read at once.
  explicit BDRImageDevice(KWideString imagePath);
  ~BDRImageDevice() override;

  // The image path with its extension replaced by "bdi"; "bdi" for a path without one.
  KWideString GetSideFilePath() const;
  const std::vector<TrackEntry>& GetTracks() const { return tracks_; }
  const std::vector<Relocation>& GetRelocations() const { return relocations_; }

  bool OpenImage(uint32_t mode) override;
  bool CloseImage() override;
  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override;
  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  bool ReadCapacity(Capacity& capacity) override;
  bool ReserveTrack(uint32_t value, bool addressForm) override;
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;
  bool FormatUnit(const FormatList& list) override;
  bool IsPOWSupported() override { return true; }
  uint8_t GetMediumType() override { return 18; }
  bool WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) override;

 protected:
  uint32_t MediumCapacity() const override { return kFormattedClusters * kClusterSectors; }

 private:
  void LoadSideFile();
  bool SaveSideFile();
  TrackEntry* TrackOf(uint32_t cluster);
  uint32_t FileClusterOf(uint32_t cluster) const;
  bool WriteCluster(uint32_t cluster, uint32_t firstSector, uint16_t count, ConstDataBuffer data);

  std::vector<TrackEntry> tracks_;
  TrackEntry spare_;
  std::vector<Relocation> relocations_;
};

// One line of the engine log.
using ImageDeviceLog = std::function<void(const KWideString&)>;

// The recorder for an image at `imagePath`: the reader when a file exists there (it throws as
// VDImageDevice does), else the recorder of the medium. Null, after a log line, for a medium
// without one.
std::unique_ptr<ImageDeviceBase> CreateImageDevice(const KWideString& imagePath, bool newImage,
                                                   uint8_t mediumCode, const ImageDeviceLog& log);

// Project types (TProjectType) that decide the recorder themselves.
namespace ImageProjectType {
inline constexpr int32_t kAudio = 0;
inline constexpr int32_t kVideoCD = 3;
inline constexpr int32_t kSuperVideoCD = 4;
inline constexpr int32_t kMixedMode = 9;
}  // namespace ImageProjectType

// The audio, video CD and mixed-mode projects always get their BIN/cue recorder; without a
// project type, or for any other, as CreateImageDevice.
std::unique_ptr<ImageDeviceBase> CreateProjectImageDevice(const KWideString& imagePath,
                                                          bool newImage, uint8_t mediumCode,
                                                          const ImageDeviceLog& log,
                                                          std::optional<int32_t> projectType);

}  // namespace DrvLib
