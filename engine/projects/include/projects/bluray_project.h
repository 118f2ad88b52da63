#pragma once
// Projects::BlurayProject (VX_PROJECT_BLURAY) burns a UDF file system for Blu-ray media with the
// BDMV or BDAV folder first and the BDMV files in the order players read them: the files of
// \BDMV, then the clip information and stream files interleaved by name, then everything else,
// then the backup copies below \BDMV\BACKUP.
//
// UDF 2.50 (a BD-RE, a BD-R written without pseudo-overwrite, an AVCHD disc on a DVD) is laid
// out by the UDF builder over a copy of the tree and written track-at-once, as the UDF project
// writes its session. UDF 2.60 is the revision of a BD-R in pseudo-overwrite mode: the
// pseudo-overwrite builder lays the tree out over the whole disc into a sparse sector map,
// placing new data in the disc's open tracks (BDRPOWImageAllocator), and the pseudo-overwrite
// job appends the new parts and rewrites the changed structures in place.
//
// The project keeps the UDF session information of the tree it builds (unique ids, file and
// folder counts, the metadata blocks its removals freed), so that a session imported from the
// disc can be continued; each node's AllocAttributes say whether the next session writes its
// entry and its folder's identifiers again (a folder is marked when a child comes, goes or
// moves).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "filesystems/burn_item.h"
#include "filesystems/sector_map.h"
#include "filesystems/udf/udf_session_reader.h"
#include "jobs/pow_job.h"
#include "projects/players_order.h"
#include "projects/udf_project.h"

namespace Projects {

class BlurayProject final : public UDFProject {
 public:
  explicit BlurayProject(CallBacks& callbacks);
  ~BlurayProject() override;

  // Empties the tree and starts the session information anew: revision 2.60, a physical
  // partition, no files, one folder, the root's unique id 16 and the next one 16.
  int32_t ClearAll() override;
  // An existing folder of the name is kept (VX_OK, no event); an existing file of the name is
  // removed first.
  int32_t CreateDir(Directory& folder, const KWideString& name) override;
  // Removes the folder's children, last first, then the folder.
  int32_t RemoveDir(Directory& folder, Position position) override;
  // A file added under the name of a file already in the folder replaces it; one added under a
  // folder's name removes the folder first.
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;
  // A part of a file, added as AddHostFile adds a whole one.
  int32_t AddFileEx(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                    int32_t savePath, int64_t offset, int64_t length) override;
  int32_t RemoveFile(Directory& folder, Position position) override;
  // Attributes and times are kept in the node's entry: it is written again.
  int32_t SetFileAttr(FileSys::FSObject& node, int32_t attributes) override;
  int32_t SetFileTimes(FileSys::FSObject& node, const FileSys::FileTimes& times) override;
  // Both folders and the moved node's entry are written again.
  int32_t MoveNode(Directory& folder, Position position, Directory& target,
                   const KWideString& name) override;

  // Every call: the data project's defaults, an empty tree, revision 2.50 with a physical
  // partition, no streams, no Joliet, finalizing.
  int32_t SetDefaultOptions() override;
  // Files are always inserted under the folder's name rule: VX_NOT_FOR_PROJECT_TYPE.
  int32_t SetIgnoreFileExist(bool ignore) override;
  int32_t GetProjectType() const override { return VX_PROJECT_BLURAY; }
  uint16_t GetOptionMask() const override;
  // Every BD medium; a DVD only for an AVCHD disc.
  bool IsMediumSupported(uint8_t mediumCode) const override;
  // VX_NOT_ALLOWED for an empty compilation; VX_INVALID_UDF_VERSION for a revision the medium
  // and the recorder cannot take (the log says which one they need); VX_TOO_MUCH_DATA when the
  // session does not fit. Revision 2.60 is laid out for pseudo-overwrite (PrepareBDRLayout).
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // A BD-R for revision 2.60, else a BD-RE.
  uint8_t GetImageMediumType() const override;
  // Only revisions 2.50 and 2.60, never a sparable partition (else VX_NOT_ALLOWED, nothing
  // changes). A continued session keeps its revision; 2.60 forces a physical partition, an
  // AVCHD disc revision 2.50.
  int32_t SetUDFOptions(const TUDFOptionsExData& options) override;
  // A session of UDF 2.50 or 2.60 only: else VX_INCOMPATIBLE_SESSION with a log line.
  int32_t ImportSession(const Directory& root) override;

  const FileSys::UDFLib::UDFSessionInfo& SessionInfo() const { return session_; }
  // The pseudo-overwrite layout: the disc's tracks as planned, and the sector map.
  const BDRTrackSpaces& PlannedTracks() const { return tracks_; }
  const FileSys::FileSysImage2* PseudoOverwriteMap() const { return powMap_.get(); }

 protected:
  // Disc-at-once: VX_NOT_IMPLEMENTED.
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  // UDF 2.50: the UDF project's track-at-once task; UDF 2.60: the pseudo-overwrite job.
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  // No verification after the burn.
  std::unique_ptr<IVerifier> CreateVerifier() override { return nullptr; }
  // Every layout of UDF 2.50.
  bool InPlayersOrder() const override { return true; }

 private:
  // Adds a file with `add` into the folder a save-path mode makes, in place of a node of that
  // name there; the new file is numbered and counted and its folder written again.
  int32_t AddOver(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                  int32_t savePath,
                  const std::function<int32_t(Directory&, const KWideString&)>& add);
  // A new node's unique id, from the session's counter.
  void NumberNode(FileSys::FSObject& node);
  // Leaves a log line and answers VX_INVALID_UDF_VERSION.
  int32_t WrongRevision(const char16_t* text);
  // The UDF 2.60 layout over the disc's tracks, into the pseudo-overwrite map.
  int32_t PrepareBDRLayout(DrvLib::MMDevice& device);
  // The folder's entry and identifiers are written again.
  static void MarkChanged(FileSys::FSObject& folder);
  // Sets the bit of the metadata block the removed node's entry held, in the session's record
  // of freed blocks; only for a node of the imported session.
  void MarkFreed(const FileSys::FSObject& node);

  FileSys::UDFLib::UDFSessionInfo session_;
  bool imported_ = false;
  // The imported session's record as the disc holds it.
  std::optional<FileSys::UDFLib::UDFSessionInfo> earlier_;
  BDRTrackSpaces tracks_;
  std::unique_ptr<FileSys::FileSysImage2> powMap_;
  // The file data the map refers to.
  BurnItemList powItems_;
};

}  // namespace Projects
