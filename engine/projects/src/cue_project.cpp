// The cue sheet compilation: the sheet's checks, the recorder's cue sheet made from it, and the
// items and readers that deliver its sectors.
#include "projects/cue_project.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "audio_decoding.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "core/local_files.h"
#include "core/logger.h"
#include "devices/image_recorders.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/sector_codec.h"
#include "devices/tracks.h"
#include "jobs/cacher.h"
#include "jobs/write_tasks.h"
#include "projects/audio_project.h"

namespace Projects {
namespace {

constexpr size_t kMostTracks = 99;
// The disc's first track begins after two seconds of silence.
constexpr uint32_t kFirstTrackSilence = 150;
constexpr int32_t kAddressOffset = 150;  // MSF 00:00:00 is address -150
// MMC-6 6.33.3.16: the lead-in and lead-out of CD-DA made by the recorder.
constexpr uint8_t kAudioControl = 0x01;
constexpr uint8_t kLeadOutPosition = 0x01;
constexpr uint8_t kGeneratedAudio = 0x01;
constexpr uint8_t kDataTrackBit = 0x40, kFourChannelBit = 0x80, kPreEmphasisBit = 0x10,
                  kCopyPermittedBit = 0x20, kSCMSBit = 0x80;

// The main data form of each track type, from the host.
uint8_t DataFormOf(CueTrackType type) {
  switch (type) {
    case CueTrackType::Audio:
      return 0x00;
    case CueTrackType::Cdg:
      return 0x61;
    case CueTrackType::Mode1_2048:
      return 0x10;
    case CueTrackType::Mode1_2352:
      return 0x11;
    case CueTrackType::Mode2_2336:
      return 0x30;
    case CueTrackType::Mode2_2352:
      return 0x31;
    case CueTrackType::Cdi_2336:
      return 0x20;
    case CueTrackType::Cdi_2352:
      return 0x21;
  }
  return 0x00;
}

// The image recorder of a data CD, as opposed to the BIN/cue recorders of the audio kinds.
bool KeepsUserDataOnly(const DrvLib::MMDevice& device) {
  return dynamic_cast<const DrvLib::CDImageDevice*>(&device) != nullptr &&
         dynamic_cast<const DrvLib::CueBinImageDevice*>(&device) == nullptr;
}

// Every track of the sheet is Mode 1 data of 2048-byte sectors.
bool HoldsUserDataOnly(const CueSheet& sheet) {
  return std::ranges::all_of(sheet.files, [](const CueSheetFile& file) {
    return std::ranges::all_of(file.tracks, [](const CueSheetTrack& track) {
      return track.dataType == CueTrackType::Mode1_2048;
    });
  });
}

bool IsAudioFile(const CueSheetFile& file) {
  return file.type == CueFileType::Wave || file.type == CueFileType::Mp3;
}

// A run of sectors of one reader: silence, or the next sectors of the file.
struct CueRange {
  bool silence = false;
  uint64_t sectors = 0;
};

void AddRange(std::vector<CueRange>& ranges, bool silence, uint64_t sectors) {
  if (sectors == 0) return;
  if (!ranges.empty() && ranges.back().silence == silence) {
    ranges.back().sectors += sectors;
    return;
  }
  ranges.push_back({silence, sectors});
}

uint64_t SectorsOf(const std::vector<CueRange>& ranges) {
  uint64_t sectors = 0;
  for (const auto& range : ranges) sectors += range.sectors;
  return sectors;
}

// What the silence of a track is made of. A track whose sectors the host sends whole (MODE1/2352,
// MODE2/2352, CDI/2352) needs sync and header in every sector, its silence too: a recorder
// takes no raw data sector without them.
enum class Silence { kZeros, kMode1, kMode2 };

Silence SilenceOf(CueTrackType type) {
  switch (type) {
    case CueTrackType::Mode1_2352:
      return Silence::kMode1;
    case CueTrackType::Mode2_2352:
    case CueTrackType::Cdi_2352:
      return Silence::kMode2;
    default:
      return Silence::kZeros;
  }
}

// Delivers its ranges in whole blocks; the file's data comes from ReadData, which fills what
// the source cannot give with zeros and remembers why. `first` is the disc address of the
// reader's first sector, which the headers of raw silence carry.
class CueReader : public IReader {
 public:
  CueReader(std::vector<CueRange> ranges, uint32_t blockSize, Silence silence = Silence::kZeros,
            int32_t first = 0)
      : ranges_(std::move(ranges)), blockSize_(blockSize), silence_(silence), address_(first) {}

  int64_t Read(std::span<uint8_t> buffer) override {
    size_t done = 0;
    while (current_ < ranges_.size() && buffer.size() - done >= blockSize_) {
      CueRange& range = ranges_[current_];
      const uint64_t k = std::min<uint64_t>(range.sectors, (buffer.size() - done) / blockSize_);
      const std::span<uint8_t> out = buffer.subspan(done, static_cast<size_t>(k * blockSize_));
      if (range.silence) {
        FillSilence(out);
      } else {
        ReadData(out);
      }
      done += out.size();
      address_ += static_cast<int32_t>(k);
      range.sectors -= k;
      if (range.sectors == 0) ++current_;
    }
    return static_cast<int64_t>(done);
  }
  uint32_t GetBlockSize() const override { return blockSize_; }
  int32_t GetError() const override { return error_; }

 protected:
  virtual void ReadData(std::span<uint8_t> out) = 0;
  void Fail(int32_t code) {
    if (error_ == 0) error_ = code;
  }

 private:
  // Zeros; whole sectors of zero user data with their sync, header and check bytes.
  void FillSilence(std::span<uint8_t> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    if (silence_ == Silence::kZeros || blockSize_ != SectorCodec::kSectorSize) return;
    for (size_t i = 0; i * blockSize_ < out.size(); ++i) {
      const SectorCodec::Sector sector(out.data() + i * blockSize_, SectorCodec::kSectorSize);
      const MSFTime address(address_ + static_cast<int32_t>(i), kAddressOffset);
      if (silence_ == Silence::kMode1) {
        SectorCodec::EncodeMode1Sector(sector, address, true, true);
      } else {
        SectorCodec::EncodeMode2Header(sector, address, true);
      }
    }
  }

  std::vector<CueRange> ranges_;
  uint32_t blockSize_;
  Silence silence_;
  int32_t address_;
  size_t current_ = 0;
  int32_t error_ = 0;
};

// A BINARY file from `offset` on.
class CueBinaryReader final : public CueReader {
 public:
  CueBinaryReader(const KWideString& path, uint64_t offset, std::vector<CueRange> ranges,
                  uint32_t blockSize, Silence silence, int32_t first)
      : CueReader(std::move(ranges), blockSize, silence, first), file_(path, KFile::Mode::Read) {
    if (!file_.IsOpen()) {
      Fail(VX_UNRECOVERED_READ_ERROR);
    } else if (!file_.Seek(static_cast<int64_t>(offset), SeekOrigin::Begin)) {
      Fail(VX_UNRECOVERED_READ_ERROR);
    }
  }

 protected:
  void ReadData(std::span<uint8_t> out) override {
    size_t got = 0;
    if (GetError() == 0) {
      const auto read = file_.Read(out);
      got = read.value_or(0);
      if (got < out.size()) Fail(VX_UNRECOVERED_READ_ERROR);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), uint8_t{0});
  }

 private:
  KFile file_;
};

// A WAVE or MP3 file decoded, the first `skip` bytes left out.
class CueAudioReader final : public CueReader {
 public:
  CueAudioReader(const KWideString& path, CallBacks& callbacks, uint64_t skip, uint64_t pcmBytes,
                 std::vector<CueRange> ranges)
      : CueReader(std::move(ranges), audio::kSectorBytes),
        stream_(audio::OpenPcm(path, callbacks)),
        skip_(skip),
        pcmBytes_(pcmBytes) {
    if (!stream_) Fail(VX_UNRECOVERED_READ_ERROR);
  }

 protected:
  void ReadData(std::span<uint8_t> out) override {
    std::vector<uint8_t> discard;
    while (skip_ > 0 && stream_) {
      discard.resize(static_cast<size_t>(std::min<uint64_t>(skip_, 64 * 1024)));
      skip_ -= Fill(discard);
    }
    const size_t got = Fill(out);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), uint8_t{0});
  }

 private:
  // Decodes into `out` as far as the stream goes; a stream that fails, or ends before the
  // length it was measured at, is a fault of the file. (Its last sector is filled up.)
  size_t Fill(std::span<uint8_t> out) {
    size_t filled = 0;
    while (stream_ && filled < out.size()) {
      size_t got = 0;
      const auto status = stream_->Read(out.subspan(filled), got);
      filled += got;
      decoded_ += got;
      if (status == audio::PcmStream::Status::Data && got > 0) continue;
      stream_.reset();
      if (status == audio::PcmStream::Status::Failed || decoded_ < pcmBytes_) {
        Fail(VX_UNRECOVERED_READ_ERROR);
      }
    }
    return filled;
  }

  std::unique_ptr<audio::PcmStream> stream_;
  uint64_t skip_;
  uint64_t pcmBytes_;
  uint64_t decoded_ = 0;
};

// One burn item per reader; each burn gets a reader of its own.
class CueFileItem final : public IBurnItem {
 public:
  using ReaderFactory = std::function<std::unique_ptr<IReader>()>;
  CueFileItem(KWideString name, uint64_t sectors, ReaderFactory factory)
      : name_(std::move(name)), sectors_(sectors), factory_(std::move(factory)) {}

  std::unique_ptr<IReader> CreateReader(uint32_t) override { return factory_(); }
  int64_t GetSectorCount() const override { return static_cast<int64_t>(sectors_); }
  KWideString GetName() const override { return name_; }

 private:
  KWideString name_;
  uint64_t sectors_;
  ReaderFactory factory_;
};

// Where a BINARY file's positions lie in it: each track's sectors, of its own size, run from
// its first index (its pause, when the file holds one) to the next track's.
class BinaryLayout {
 public:
  explicit BinaryLayout(const CueSheetFile& file) {
    for (const auto& track : file.tracks) {
      const int64_t start = track.indexes.empty() ? 0 : track.indexes.begin()->second.ToFrames();
      starts_.push_back({start, static_cast<uint32_t>(track.GetSectorSize())});
    }
  }
  // The byte offset of position `frames`.
  uint64_t ByteOffset(int64_t frames) const {
    uint64_t offset = 0;
    int64_t at = 0;
    uint32_t size = starts_.front().second;
    for (const auto& [start, sectorSize] : starts_) {
      if (start > frames) break;
      offset += static_cast<uint64_t>(std::max<int64_t>(start - at, 0)) * size;
      at = std::max(at, start);
      size = sectorSize;
    }
    return offset + static_cast<uint64_t>(std::max<int64_t>(frames - at, 0)) * size;
  }
  // The position one past the file's last sector, its last sector rounded up.
  int64_t EndOf(uint64_t fileBytes) const {
    const int64_t last = std::max<int64_t>(starts_.back().first, 0);
    const uint64_t offset = ByteOffset(last);
    if (fileBytes <= offset) return last;
    const uint32_t size = starts_.back().second;
    return last + static_cast<int64_t>((fileBytes - offset + size - 1) / size);
  }

 private:
  std::vector<std::pair<int64_t, uint32_t>> starts_;
};

class CueSheetBuilder {
 public:
  CueSheetBuilder(DAOCueSheet& sheet, BurnItemList& items, CallBacks& callbacks)
      : sheet_(sheet), items_(items), callbacks_(callbacks) {}

  void Build(const CueSheet& source) {
    sheet_.Clear();
    sheet_.SetCatalogNumber(source.catalogue);
    sheet_.Add(AudioCueEntry(kAudioControl, DAOCueSheetEntry::kLeadIn, 0, kGeneratedAudio, 0));
    for (const auto& file : source.files) AddFile(file);
    sheet_.Add(
        AudioCueEntry(kLeadOutPosition, DAOCueSheetEntry::kLeadOut, 1, kGeneratedAudio, position_));
  }

  uint64_t Sectors() const { return sectors_; }
  uint64_t Bytes() const { return bytes_; }

 private:
  // Every index position of the file in order, then its end; for a WAVE or MP3 file its PCM
  // bytes go to pcmBytes_.
  std::vector<int64_t> Positions(const CueSheetFile& file) {
    std::vector<int64_t> positions;
    for (const auto& track : file.tracks) {
      for (const auto& [number, time] : track.indexes) positions.push_back(time.ToFrames());
    }
    int64_t end = 0;
    if (IsAudioFile(file)) {
      if (!audio::IsLibraryLoaded()) throw KException(VX_AUDIO_LIBRARY_MISSING);
      const auto frames = audio::MeasureFrames(file.fileName);
      if (!frames) throw KException(VX_INVALID_FORMAT, file.fileName);
      pcmBytes_ = *frames * audio::kFrameBytes;
      end = static_cast<int64_t>((*frames + audio::kFramesPerSector - 1) / audio::kFramesPerSector);
    } else {
      const auto status = StatFile(file.fileName);
      if (!status || status->kind != platform::files::Kind::File) {
        throw KException(VX_BIN_NOT_FOUND, file.fileName);
      }
      end = BinaryLayout(file).EndOf(status->size);
    }
    if (positions.empty() || end <= positions.back()) {
      throw KException(VX_CUE_CORRUPT, file.fileName);
    }
    positions.push_back(end);
    return positions;
  }

  void AddFile(const CueSheetFile& file) {
    const std::vector<int64_t> pos = Positions(file);
    const bool audioFile = IsAudioFile(file);
    const BinaryLayout layout(file);
    size_t c = 0;
    std::vector<CueRange> fileRanges;  // all of an audio file's ranges
    for (const auto& track : file.tracks) {
      const uint8_t number = next_++;
      const bool audioTrack = track.dataType == CueTrackType::Audio;
      uint8_t control = kAudioControl;
      if (!audioTrack) control |= kDataTrackBit;
      if (audioTrack && track.fourChannels) control |= kFourChannelBit;
      if (audioTrack && track.preEmphasis) control |= kPreEmphasisBit;
      if (track.dcp) control |= kCopyPermittedBit;
      const uint8_t form = DataFormOf(track.dataType);
      const uint8_t scms = audioTrack && track.scms ? kSCMSBit : 0;
      const auto entry = [&](uint8_t index) {
        DAOCueSheetEntry e = AudioCueEntry(control, number, index, form, position_);
        e.scms = scms;
        sheet_.Add(e);
      };
      sheet_.AddISRC(static_cast<uint8_t>(control >> 4), number, track.isrc);

      std::vector<CueRange> ranges;
      const auto firstAddress = static_cast<int32_t>(position_) - kAddressOffset;
      const uint64_t firstData = layout.ByteOffset(pos[c]);
      const uint32_t silence =
          (number == 1 ? kFirstTrackSilence : 0) + static_cast<uint32_t>(track.preGap.ToFrames());
      AddRange(ranges, true, silence);
      int64_t filePregap = 0;
      if (track.indexes.contains(0)) {
        filePregap = pos[c + 1] - pos[c];
        ++c;
        AddRange(ranges, false, static_cast<uint64_t>(filePregap));
      }
      if (silence + filePregap > 0) {
        entry(0);
        position_ += silence + static_cast<uint32_t>(filePregap);
      }
      const auto count = static_cast<uint8_t>(track.indexes.size() - (track.indexes.contains(0)));
      int64_t length = 0;
      for (uint8_t i = 1; i <= count; ++i) {
        entry(i);
        const int64_t m = pos[c + 1] - pos[c];
        ++c;
        position_ += static_cast<uint32_t>(m);
        length += m;
        AddRange(ranges, false, static_cast<uint64_t>(m));
      }
      uint32_t after = static_cast<uint32_t>(track.postGap.ToFrames());
      if (length < kShortestAudioTrack)
        after += static_cast<uint32_t>(kShortestAudioTrack - length);
      if (after > 0) {
        entry(static_cast<uint8_t>(count + 1));
        position_ += after;
        AddRange(ranges, true, after);
      }

      if (audioFile) {
        for (const auto& range : ranges) AddRange(fileRanges, range.silence, range.sectors);
        continue;
      }
      const auto blockSize = static_cast<uint32_t>(track.GetSectorSize());
      AddItem(file.fileName, ranges, blockSize,
              [path = file.fileName, firstData, ranges, blockSize,
               silence = SilenceOf(track.dataType), firstAddress] {
                return std::make_unique<CueBinaryReader>(path, firstData, ranges, blockSize,
                                                         silence, firstAddress);
              });
    }
    if (audioFile) {
      const uint64_t skip = static_cast<uint64_t>(pos.front()) * audio::kSectorBytes;
      AddItem(file.fileName, fileRanges, audio::kSectorBytes,
              [path = file.fileName, &callbacks = callbacks_, skip, pcm = pcmBytes_, fileRanges] {
                return std::make_unique<CueAudioReader>(path, callbacks, skip, pcm, fileRanges);
              });
    }
  }

  void AddItem(const KWideString& path, const std::vector<CueRange>& ranges, uint32_t blockSize,
               CueFileItem::ReaderFactory factory) {
    const uint64_t sectors = SectorsOf(ranges);
    items_.Add(std::make_unique<CueFileItem>(path, sectors, std::move(factory)));
    sectors_ += sectors;
    bytes_ += sectors * blockSize;
  }

  DAOCueSheet& sheet_;
  BurnItemList& items_;
  CallBacks& callbacks_;
  uint32_t position_ = 0;  // frames from 00:00:00
  uint64_t pcmBytes_ = 0;
  uint64_t sectors_ = 0;
  uint64_t bytes_ = 0;
  uint8_t next_ = 1;
};

}  // namespace

bool IsBurnableCueSheet(const CueSheet& sheet) {
  size_t tracks = 0;
  for (const auto& file : sheet.files) {
    if (file.tracks.empty()) return false;
    int32_t previous = 0;
    for (const auto& track : file.tracks) {
      if (track.indexes.empty() || track.fourChannels || track.preEmphasis) return false;
      if (track.dcp && track.dataType != CueTrackType::Audio) return false;
      if (track.indexes.size() == 1 && track.indexes.contains(0)) return false;
      for (const auto& [number, time] : track.indexes) {
        if (time.ToFrames() < previous) return false;
        previous = time.ToFrames();
      }
    }
    tracks += file.tracks.size();
  }
  return tracks <= kMostTracks;
}

CUEProject::CUEProject(CallBacks& callbacks) : IProject(callbacks) {}

CUEProject::~CUEProject() = default;

int32_t CUEProject::ClearAll() {
  prepared_.reset();
  return FileTree::ClearAll();
}

int32_t CUEProject::AddFile(FileSys::Directory&, const KWideString& sourcePath, const KWideString&,
                            int32_t) {
  prepared_.reset();
  sheet_.reset();
  try {
    sheet_ = CueSheetParser::ParseFile(sourcePath);
  } catch (const KException& e) {
    return e.Code();
  }
  if (!IsBurnableCueSheet(*sheet_)) {
    sheet_.reset();
    return VX_CUE_CORRUPT;
  }
  return VX_OK;
}

int32_t CUEProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  defaultsApplied_ = true;
  ApplyAudioDefaults(Options());
  return VX_OK;
}

uint16_t CUEProject::GetOptionMask() const {
  return OptionBit::kWriteMethod | OptionBit::kFinalize | OptionBit::kEject;
}

bool CUEProject::IsMediumSupported(uint8_t mediumCode) const { return DrvLib::IsCD(mediumCode); }

void CUEProject::OptionsChanged(const PravikProjectOptions&) { prepared_.reset(); }

int32_t CUEProject::PrepareForDevice(DrvLib::MMDevice& device) {
  prepared_.reset();
  image_.Items().Clear();
  cueSheet_.Clear();
  imageBytes_ = 0;
  if (!sheet_) return VX_NOT_ALLOWED;
  const uint8_t medium = device.GetMediumType();
  if (!IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  if (DrvLib::GetSessionCount(device) > 0 && Options().AutoErase != 1) {
    return VX_ERASE_BEFORE_WRITING;
  }
  CueSheetBuilder builder(cueSheet_, image_.Items(), Callbacks());
  try {
    builder.Build(*sheet_);
  } catch (const KException& e) {
    image_.Items().Clear();
    cueSheet_.Clear();
    return e.Code();
  }
  const uint32_t capacity = DrvLib::GetMediumSize(device);
  if (capacity != DrvLib::kNoFixedCapacity && capacity < builder.Sectors()) {
    return VX_TOO_MUCH_DATA;
  }
  imageBytes_ = builder.Bytes();
  prepared_ = LayoutTarget{device.GetName(), medium, Options().WriteMethod};
  return VX_OK;
}

bool CUEProject::IsPreparedFor(DrvLib::MMDevice& device) const {
  return prepared_ && *prepared_ == LayoutTarget{device.GetName(), device.GetMediumType(),
                                                 Options().WriteMethod};
}

int32_t CUEProject::CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) {
  const PravikProjectOptions options = GetOptions();
  if (!IsPreparedFor(device) || options.WriteMethod == VX_WRITE_METHOD_TAO) return VX_NOT_ALLOWED;
  // The image recorder of a cue sheet compilation is the data CD's, which keeps the 2048 user
  // bytes of each sector and nothing else: a sheet with any other track, or any sheet written
  // raw, is refused before a byte is written, rather than cut short or written as what it is
  // not.
  if (KeepsUserDataOnly(device) &&
      (options.WriteMethod == VX_WRITE_METHOD_DAO96 || !HoldsUserDataOnly(*sheet_))) {
    return VX_MEDIUM_NOT_SUPPORTED;
  }
  WriteTaskParams params = AudioWriteParams(options, device);
  params.finalize = options.Finalize != 0;
  tasks = std::make_unique<TaskList>(options, Callbacks());
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(options.CacheSize), imageBytes_,
                                        image_.Items(), Callbacks());
  tasks->AddTask(
      CreateDAOJob(cueSheet_, std::move(cacher), params, Callbacks(), options.WriteMethod));
  return VX_OK;
}

}  // namespace Projects
