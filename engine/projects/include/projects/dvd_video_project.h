#pragma once
// Projects::DVDVideoProject (VX_PROJECT_VIDEO_DVD) burns a finished DVD-Video folder structure
// as an ISO 9660/UDF bridge disc. The caller makes the IFO, VOB and BUP files; the project keeps
// the two standard folders VIDEO_TS and AUDIO_TS in the root, lets only DVD-Video files into
// VIDEO_TS and lays them out first, contiguous in the order a player expects, so that the
// sector offsets inside the IFO files hold on the disc:
//
//   VIDEO_TS.IFO, VIDEO_TS.VOB, VIDEO_TS.BUP,
//   then for each title set 01..99 with an IFO: VTS_nn_0.IFO, VTS_nn_0..9.VOB, VTS_nn_0.BUP
//
// A player seeks to the sectors that the IFO files give, counted from each IFO's first sector:
// where a title set begins, its menu and its titles, the backup IFO at the set's end. Padding
// puts every part there. Where no IFO says (a file that is no IFO), the parts follow each other
// and, with the Padding switch, a menu's or a title set's VOB parts are padded to 16 sectors.
// Everything else of the compilation follows in the data disc's order. A file of VIDEO_TS that has
// no place in that order (a title set without its IFO, VTS_nn_1.IFO) is neither burned nor listed:
// the layout writes a copy of the tree without it, so no directory names a file whose data is not
// on the disc.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "projects/dvd_ifo.h"
#include "projects/support.h"
#include "projects/udf_project.h"

namespace Projects {

// "VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP" or "VTS_nn_d.IFO/.VOB/.BUP", ignoring case.
bool IsDVDVideoFileName(std::u16string_view name);

class DVDVideoProject final : public ISOUDFProject, public ISupportDVDVideoOptions {
 public:
  explicit DVDVideoProject(CallBacks& callbacks);
  ~DVDVideoProject() override;

  // Empties the tree and makes VIDEO_TS and AUDIO_TS again.
  int32_t ClearAll() override;
  // No folder inside VIDEO_TS or AUDIO_TS: VX_NOT_ALLOWED.
  int32_t CreateDir(Directory& folder, const KWideString& name) override;
  // VIDEO_TS and AUDIO_TS stay: VX_NOT_ALLOWED.
  int32_t RemoveDir(Directory& folder, Position position) override;
  // Into VIDEO_TS (without a save-path mode) only a DVD-Video file name: else VX_NOT_ALLOWED.
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;
  // The standard folders neither move nor change their names; a node moves into VIDEO_TS only
  // under a DVD-Video file name. VX_NOT_ALLOWED otherwise.
  int32_t MoveNode(Directory& folder, Position position, Directory& target,
                   const KWideString& name) override;

  // Once: the bridge disc's defaults without Joliet and boot entry, finalizing, and the
  // standard folders.
  int32_t SetDefaultOptions() override;
  int32_t GetProjectType() const override { return VX_PROJECT_VIDEO_DVD; }
  uint16_t GetOptionMask() const override;
  // Upper-cases the names in VIDEO_TS when asked, then lays out as the bridge disc does.
  // VX_ERASE_BEFORE_WRITING on a disc that holds a session already, with no layout standing.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // The DVD-Video files of VIDEO_TS first, in the player's order, then the rest of the tree in
  // the data disc's order (the caller's arrangement applies to the rest alone: it must not
  // move a VOB away from where its IFO says it is).
  void CollectFiles(FileList& files, Directory& folder) override;

  int32_t SetDVDVideoOptions(const TDVDVideoOptionsData& options) override;
  int32_t GetDVDVideoOptions(TDVDVideoOptionsData& options) const override;

  Directory* VideoTS() const { return videoTS_; }
  Directory* AudioTS() const { return audioTS_; }

 protected:
  // 8-bit names, fixed ICB flags and partition contents flags, no override dates.
  std::unique_ptr<FileSys::UDFLib::UDFBuilder> CreateUDFLayout(uint32_t reserved) override;
  // ";1" suffixes, neither Joliet nor Rock Ridge, a 6-byte System Use block, no boot entry.
  FileSys::ISOLib::ISOBuildOptions ISOLayoutOptions() const override;
  Directory& LayoutRoot() override;

 private:
  int32_t MakeStandardFolders();
  bool IsStandardFolder(const FileSys::FSObject& node) const;
  // A zero-filled file of `sectors` sectors, held in the spare directory.
  File* PaddingFile(uint32_t sectors);
  // Appends `name` of VIDEO_TS when it exists; answers its size in sectors (0 without it).
  uint32_t AppendVideoFile(FileList& files, Directory& videoTS, std::u16string_view name);
  // The switch's padding after VOB parts of `sectors`: the sectors added.
  uint32_t AppendPadding(FileList& files, uint32_t sectors);
  // Padding from `at` to the IFO's `target`, which `at` then is.
  void PadTo(FileList& files, uint32_t& at, uint32_t target);
  const IFOPlacement* PlacementOf(Directory& videoTS, std::u16string_view name);
  // The DVD-Video files of `videoTS` in the player's order, with the padding asked for.
  void CollectVideoFiles(FileList& files, Directory& videoTS);
  // The tree to lay out: a copy of the root whose VIDEO_TS holds only the files burned.
  void MakeLayoutTree();

  Directory* videoTS_ = nullptr;
  Directory* audioTS_ = nullptr;
  // Holds the padding files of the last layout; not part of the tree.
  std::unique_ptr<Directory> spare_;
  std::unique_ptr<Directory> layoutRoot_;
  // What the IFO files of the layout tree say, read before each layout.
  std::map<const File*, IFOPlacement> placements_;
  uint8_t padding_ = 0;
  uint8_t forceUppercase_ = 1;
  bool defaultsApplied_ = false;
};

}  // namespace Projects
