#pragma once
// Projects::CUEProject: the disc a cue sheet describes (VX_PROJECT_CUE), burned disc-at-once
// onto a CD. AddFile takes the sheet and checks it; a layout (PrepareForDevice) turns it into
// the recorder's cue sheet and into burn items that deliver the sectors in disc order: the
// BINARY files' data at each track's own sector size, the WAVE and MP3 files decoded, and the
// pauses the sheet asks for as silence. Every track lasts at least four seconds on the disc.
#include <cstdint>
#include <memory>
#include <optional>

#include "devices/cue_sheet.h"
#include "devices/dao_cue_sheet.h"
#include "filesystems/sector_map.h"
#include "projects/data_project.h"
#include "projects/project.h"

namespace Projects {

// The cue sheet compilation's checks of a parsed sheet: every FILE has a track, every track an
// index and not INDEX 00 alone, no four-channel or pre-emphasis track, copy permission only on
// audio, at most 99 tracks, and positions that never go back in their file.
bool IsBurnableCueSheet(const CueSheet& sheet);

class CUEProject final : public IProject {
 public:
  explicit CUEProject(CallBacks& callbacks);
  ~CUEProject() override;

  // The empty tree; the sheet stays.
  int32_t ClearAll() override;
  // Takes the cue sheet at `sourcePath` in place of any before (the tree is not changed):
  // the parser's result, or VX_CUE_CORRUPT for a sheet that cannot be burned; a refused sheet
  // leaves none.
  int32_t AddFile(FileSys::Directory& folder, const KWideString& sourcePath,
                  const KWideString& name, int32_t savePath) override;

  // Once (VX_NOT_ALLOWED afterwards): disc-at-once, finalize, OPC, underrun protection,
  // eject, 8 MiB of cache.
  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool) override { return VX_NOT_FOR_PROJECT_TYPE; }
  int32_t GetProjectType() const override { return VX_PROJECT_CUE; }
  uint16_t GetOptionMask() const override;
  bool IsMediumSupported(uint8_t mediumCode) const override;
  uint64_t GetImageSize() override { return prepared_ ? imageBytes_ : 0; }
  // VX_NOT_ALLOWED without a sheet, VX_WRONG_MEDIUM, VX_ERASE_BEFORE_WRITING, VX_TOO_MUCH_DATA;
  // VX_BIN_NOT_FOUND, VX_AUDIO_LIBRARY_MISSING, VX_INVALID_FORMAT (a WAVE or MP3 file whose
  // length cannot be read), VX_CUE_CORRUPT (a file that ends before its last index),
  // VX_GENERAL_ERROR (a catalogue number or ISRC the recorder's sheet cannot take).
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  bool IsPreparedFor(DrvLib::MMDevice& device) const override;
  // VX_NOT_ALLOWED unless laid out for this device, and for track-at-once.
  int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) override;

  const CueSheet* GetSheet() const { return sheet_ ? &*sheet_ : nullptr; }
  const DAOCueSheet& GetCueSheet() const { return cueSheet_; }
  const BurnItemList& Items() const { return image_.Items(); }

 protected:
  void OptionsChanged(const PravikProjectOptions& before) override;

 private:
  bool defaultsApplied_ = false;
  std::optional<LayoutTarget> prepared_;
  uint64_t imageBytes_ = 0;
  FileSys::FileSysImage image_;
  DAOCueSheet cueSheet_;
  std::optional<CueSheet> sheet_;
};

}  // namespace Projects
