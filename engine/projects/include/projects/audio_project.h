#pragma once
// Projects::AudioProject: the audio CD (VX_PROJECT_AUDIO). Its tracks are audio files, decoded
// to CD audio while the disc is written; they are the root's children, named "01", "02", ...
// in track order. Each track and the disc carry their CD-Text texts, the ISRC or catalogue
// number, a pause and index points (AudioAttribs). The disc is burned track-at-once, one
// track after another each with its pregap, or disc-at-once from a cue sheet with the CD-Text
// in the lead-in.
//
// The audio tracks, their attributes, items and readers serve the mixed-mode CD as well.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "devices/cd_text.h"
#include "devices/dao_cue_sheet.h"
#include "filesystems/burn_item.h"
#include "filesystems/sector_map.h"
#include "jobs/task_list.h"
#include "jobs/write_task_params.h"
#include "jobs/write_tasks.h"
#include "projects/data_project.h"
#include "projects/project.h"

namespace Projects {

inline constexpr uint32_t kAudioSectorBytes = 2352;
// Every audio track lasts at least 4 seconds.
inline constexpr uint32_t kShortestAudioTrack = 300;
// The pause before the first track of a disc: 2 seconds.
inline constexpr uint32_t kFirstPregapFrames = 150;
inline constexpr uint32_t kFramesPerSecond = 75;
// Index numbers 2 to 99 follow index 1.
inline constexpr int32_t kMostAudioIndexes = 98;

// The audio settings of a track, or of the disc (the root, or a mixed-mode CD's audio folder).
class AudioAttribs final : public FileSys::IAttribute {
 public:
  static const FileSys::AttributeKey kKey;

  std::unique_ptr<FileSys::IAttribute> Clone() const override {
    return std::make_unique<AudioAttribs>(*this);
  }

  // The pause before the track, in frames.
  uint32_t PauseFrames() const {
    return pauseInFrames ? static_cast<uint32_t>(pause)
                         : static_cast<uint32_t>(pause) * kFramesPerSecond;
  }
  // Takes the record's texts, code, pause and indexes (checked before).
  void Assign(const TAudioFilePropertyData& data);

  int32_t pause = 2;
  bool pauseInFrames = false;
  CDTextFields texts;
  KWideString mcnIsrc;  // a track's ISRC, the disc's catalogue number
  // Indexes 2, 3, ...: sectors from the track's index 1.
  std::vector<int32_t> indexes;
  // The PCM frames the source decodes to, as measured when it was added: a track that ends
  // well before is a fault of its source.
  uint64_t pcmFrames = 0;
};

// The node's audio attributes, made with their defaults when it has none.
AudioAttribs& GetAudioAttribs(FileSys::FSObject& node);
// The node's audio attributes, or null.
const AudioAttribs* FindAudioAttribs(const FileSys::FSObject& node);

// The operations of a compilation that has audio tracks.
class ISupportAudioProperties {
 public:
  virtual ~ISupportAudioProperties() = default;
  // 0, VX_INVALID_DESTINATION_PATH, VX_INVALID_UPC, VX_INVALID_ISRC, VX_INVALID_AUDIO_INDEX,
  // VX_TOO_MANY_AUDIO_INDEXES; KException VX_GENERAL_ERROR for a pause the kind refuses.
  virtual int32_t SetAudioFileProperty(const TAudioFilePropertyData& data) = 0;
  virtual void SetWriteCDTextInUnicode(bool unicode) = 0;
  virtual bool GetWriteCDTextInUnicode() const = 0;
};

// A catalogue number (13 digits; VX_INVALID_UPC) or an ISRC (two letters, three letters or
// digits, seven digits, upper case; VX_INVALID_ISRC). The empty text passes.
int32_t CheckCatalogOrISRC(const KWideString& text, bool disc);
// Indexes 2, 3, ... of a track of `sectors`: a null list and a count of 0 pass; 1 to 98
// entries must lie above 0 and below `sectors` and rise (VX_INVALID_AUDIO_INDEX); any other
// count is VX_TOO_MANY_AUDIO_INDEXES.
int32_t CheckAudioIndexes(const int32_t* indexes, int32_t count, uint64_t sectors);

// The name of the n-th track in its folder: "01", "02", ...
KWideString AudioTrackName(size_t number);
// A new track node for the audio file, its size its length on the disc: 0,
// VX_AUDIO_LIBRARY_MISSING, or VX_INVALID_FORMAT when its length cannot be read.
int32_t MakeAudioTrack(const KWideString& sourcePath, std::unique_ptr<FileSys::FileImpl>& node);
// Checks the record for a track, or for the disc, and stores it on the node: the results of
// CheckCatalogOrISRC and CheckAudioIndexes; nothing is stored unless 0.
int32_t AssignAudioProperties(FileSys::FSObject& target, bool disc,
                              const TAudioFilePropertyData& data);
// The entries of audio track `number` from `position` on (frames from 00:00:00): its ISRC, index
// 0 before a pregap (or always, with `indexZero`), index 1 and its further indexes; `position`
// goes past the track.
void AddAudioTrackEntries(DAOCueSheet& sheet, uint8_t number, const FileSys::File& track,
                          uint32_t pregap, bool indexZero, uint32_t& position);

// The bytes a track of `pcmFrames` takes in a compilation: whole sectors, at least 300.
uint64_t AudioTrackBytes(uint64_t pcmFrames);
// The sectors of a track node.
uint32_t AudioTrackSectors(const FileSys::File& track);

// A track's decoded audio, its declared length exactly.
std::unique_ptr<IBurnItem> CreateAudioTrackItem(const FileSys::File& track, CallBacks& callbacks);
// The CD-Text of the disc: the texts of `disc`, then `leading` - 1 empty records, then those of
// each track, spread into the R-W sub-channel of the lead-in. Its reader repeats the packs
// through the lead-in from the address it is made for; a session that begins at -150 or later
// has no lead-in to fill, and gets none.
std::unique_ptr<IBurnItem> CreateCDTextItem(const FileSys::FSObject& disc,
                                            std::span<const FileSys::File* const> tracks,
                                            size_t leading, bool unicode);

// One entry of a disc-at-once cue sheet at `frames` from 00:00:00.
DAOCueSheetEntry AudioCueEntry(uint8_t controlAdr, uint8_t track, uint8_t index, uint8_t dataForm,
                               uint32_t frames);

// The options of the compilations of CD audio (audio, cue sheet): disc-at-once, finalize, OPC,
// underrun protection, eject, 8 MiB of cache, one copy; the data disc's options at their
// markers.
void ApplyAudioDefaults(PravikProjectOptions& options);

// The write parameters of an audio CD's tasks: the disc is always closed.
WriteTaskParams AudioWriteParams(const PravikProjectOptions& options, DrvLib::MMDevice& device);

class AudioProject final : public IProject, public ISupportAudioProperties {
 public:
  explicit AudioProject(CallBacks& callbacks);
  ~AudioProject() override;

  // ---- The tracks.
  int32_t ClearAll() override;
  // Appends the file as the last track (`folder` and `name` are not used): VX_TOO_MUCH_DATA
  // for a 100th track, VX_AUDIO_LIBRARY_MISSING, VX_INVALID_FORMAT when the file's length
  // cannot be read.
  int32_t AddFile(FileSys::Directory& folder, const KWideString& sourcePath,
                  const KWideString& name, int32_t savePath) override;
  // The later tracks move up a number, their settings with them.
  int32_t RemoveFile(FileSys::Directory& folder, Position position) override;

  int32_t SetAudioFileProperty(const TAudioFilePropertyData& data) override;
  void SetWriteCDTextInUnicode(bool unicode) override;
  bool GetWriteCDTextInUnicode() const override { return unicode_; }

  // ---- The project.
  // Once (VX_NOT_ALLOWED afterwards): disc-at-once, finalize, OPC, underrun protection,
  // eject, 8 MiB of cache.
  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool) override { return VX_NOT_FOR_PROJECT_TYPE; }
  int32_t GetProjectType() const override { return VX_PROJECT_AUDIO; }
  uint16_t GetOptionMask() const override;
  bool IsMediumSupported(uint8_t mediumCode) const override;
  // The sectors of the last layout, pregaps included in disc-at-once, x 2352.
  uint64_t GetImageSize() override { return uint64_t{totalSectors_} * kAudioSectorBytes; }
  // VX_NOT_ALLOWED without tracks, VX_WRONG_MEDIUM, VX_ERASE_BEFORE_WRITING for a used disc
  // that is not erased first, VX_TOO_MUCH_DATA.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  bool IsPreparedFor(DrvLib::MMDevice& device) const override;
  // VX_NOT_ALLOWED unless the last layout is of the current tracks and for this device.
  int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) override;

  const std::vector<FileSys::File*>& Tracks() const { return tracks_; }
  // The cue sheet that a disc-at-once burn sends.
  DAOCueSheet BuildCueSheet() const;

 protected:
  void OptionsChanged(const PravikProjectOptions& before) override;

 private:
  int32_t CreateTAOTasks(TaskList& tasks, const WriteTaskParams& params);
  int32_t CreateDAOTasks(TaskList& tasks, const WriteTaskParams& params);
  // The pregap of the track at `position` in frames.
  uint32_t PregapFrames(size_t position) const;
  // Names the tracks "01", "02", ... in the order of tracks_.
  void RenameTracks();

  bool defaultsApplied_ = false;
  std::optional<LayoutTarget> prepared_;
  FileSys::FileSysImage image_;
  std::vector<FileSys::File*> tracks_;
  bool unicode_ = false;
  uint32_t totalSectors_ = 0;
};

}  // namespace Projects
