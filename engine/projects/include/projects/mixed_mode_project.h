#pragma once
// Projects::MixedModeProject: the mixed-mode CD (VX_PROJECT_MIXED_MODE). Track 1 is a Mode 1
// data track with an ISO 9660 volume (Joliet and Rock Ridge as the options say) of the files
// under the root's folder "data"; tracks 2 and up are the audio tracks of the folder "audio",
// named "01", "02", ... in track order, with the settings, items and readers of the audio CD.
// The root holds exactly these two folders.
#include <cstdint>
#include <memory>

#include "filesystems/iso/iso_info.h"
#include "projects/audio_project.h"
#include "projects/data_project.h"
#include "projects/support.h"

namespace Projects {

class MixedModeProject final : public DataProject,
                               public ISupportISOInfoEx,
                               public ISupportAudioProperties {
 public:
  static constexpr char16_t kAudioFolder[] = u"audio";
  static constexpr char16_t kDataFolder[] = u"data";

  explicit MixedModeProject(CallBacks& callbacks);
  ~MixedModeProject() override;

  // The data project's, then the two empty folders again: the disc's texts and catalogue
  // number go with the old audio folder.
  int32_t ClearAll() override;
  // VX_NOT_ALLOWED in the root and in the audio folder.
  int32_t CreateDir(Directory& folder, const KWideString& name) override;
  // In the audio folder a new last track (VX_TOO_MUCH_DATA for a 99th,
  // VX_AUDIO_LIBRARY_MISSING, VX_INVALID_FORMAT); in the root VX_NOT_ALLOWED; below "data" a
  // data file.
  int32_t AddFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                  int32_t savePath) override;
  // A data file above 2 GiB is VX_FILE_TOO_BIG unless the ISO level is 3.
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;
  // The root's folders stay; a track removed from "audio" moves the later ones up.
  int32_t DeleteNode(Directory& folder, Position position) override;
  // Nothing moves into or out of the root or "audio"; a track renamed to another track's name
  // takes that place, the tracks between moving by one.
  int32_t MoveNode(Directory& folder, Position position, Directory& target,
                   const KWideString& name) override;

  // The data project's defaults, disc-at-once and finalize, and the two empty folders.
  int32_t SetDefaultOptions() override;
  int32_t GetProjectType() const override { return VX_PROJECT_MIXED_MODE; }
  // Everything but the boot entry.
  uint16_t GetOptionMask() const override;
  // CD media only.
  bool IsMediumSupported(uint8_t mediumCode) const override;
  uint64_t GetImageSize() override;
  // VX_NOT_ALLOWED without an audio track, VX_ERASE_BEFORE_WRITING for a used disc that is not
  // erased first, VX_TOO_MUCH_DATA, and the ISO builder's refusals.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;

  int32_t SetISOInfoEx(const TISOInfoExData& record) override;
  int32_t GetISOInfoEx(TISOInfoExData& record) const override;

  // A pause of 0 is refused (KException VX_GENERAL_ERROR); the disc is "\audio".
  int32_t SetAudioFileProperty(const TAudioFilePropertyData& data) override;
  void SetWriteCDTextInUnicode(bool unicode) override;
  bool GetWriteCDTextInUnicode() const override { return unicode_; }

  Directory& AudioFolder() const;
  Directory& DataFolder() const;
  // The audio tracks in track order.
  std::vector<const FileSys::File*> Tracks() const;
  uint32_t GetDataSectors() const { return dataSectors_; }
  // The cue sheet of a disc-at-once burn.
  DAOCueSheet BuildCueSheet() const;

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  std::unique_ptr<IVerifier> CreateVerifier() override;

 private:
  int32_t AddTrack(const KWideString& sourcePath);
  // The data track's layout into the image and its burn items; its sectors, padding included.
  void BuildDataTrack(bool discAtOnce);
  // Names the audio folder's tracks "01", "02", ... in the order given.
  void RenameTracks(const std::vector<FileSys::File*>& order);

  FileSys::ISOLib::ISOInfoEx info_;
  uint32_t dataSectors_ = 0;
  uint32_t audioSectors_ = 0;
  bool unicode_ = false;
};

}  // namespace Projects
