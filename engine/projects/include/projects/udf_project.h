#pragma once
// Projects::UDFProject (VX_PROJECT_UDF_DVD) burns a UDF file system of the revision and
// partition kind its options choose. Projects::ISOUDFProject (VX_PROJECT_ISO_UDF) burns one
// file system readable both as UDF and as ISO 9660/Joliet: the two share the files' extents,
// the ISO volume descriptors stand before the UDF recognition sequence, and the ISO path tables
// and directories fill blocks the UDF layout keeps free after its first anchor.
//
// A layout (PrepareForDevice) is the UDF builder's: structures, then the files in the order of
// CollectFiles, then the partition's own files (tables, mirror) and the last anchor; the burn
// items are the head, one item per file, the pad of a short CD track, the tail.
//
// An AVCHD disc (IsAvchdDisc) of the UDF project is UDF 2.50 in the players' order
// (players_order.h), as the Blu-ray project lays out its discs; the bridge disc and the discs
// that derive from it keep the flag and their own layout.
#include <cstdint>
#include <memory>

#include "filesystems/iso/iso_info.h"
#include "filesystems/udf/udf_builder.h"
#include "projects/data_project.h"
#include "projects/support.h"

namespace Projects {

class UDFProject : public DataProject, public ISupportUDFOptions {
 public:
  explicit UDFProject(CallBacks& callbacks);
  ~UDFProject() override;

  // Forgets the partition kind of an imported session too.
  int32_t ClearAll() override;
  // Once: the data project's defaults; VX_NOT_ALLOWED on later calls.
  int32_t SetDefaultOptions() override;
  int32_t GetProjectType() const override { return VX_PROJECT_UDF_DVD; }
  uint16_t GetOptionMask() const override;
  uint64_t GetImageSize() override;
  // VX_NOT_ALLOWED for an empty compilation, VX_TOO_MUCH_DATA when the session does not fit,
  // the builder's and the device's failures.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // Also keeps the partition kind of the session, which limits the options a continuation
  // may choose.
  int32_t ImportSession(const Directory& root) override;

  // The record was merged and checked by the caller. An AVCHD disc is UDF 2.50, whatever
  // revision the record names (where the kind lays AVCHD discs out). After a session with a
  // physical or virtual partition, neither a sparable partition nor a metadata partition (2.50
  // and later) can follow: VX_NOT_ALLOWED, nothing changes.
  int32_t SetUDFOptions(const TUDFOptionsExData& options) override;
  int32_t GetUDFOptions(TUDFOptionsExData& options) const override;

  // The players' order (when InPlayersOrder), then the caller's arrangement (stable) over it.
  void SortFiles(FileList& files) override;

  // The builder of one layout pass, over the layout's root and the project's sector map;
  // `reserved` blocks after the first anchor stay free for another file system.
  virtual std::unique_ptr<FileSys::UDFLib::UDFBuilder> CreateUDFLayout(uint32_t reserved);

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  std::unique_ptr<IVerifier> CreateVerifier() override;

  // One layout pass of the session at `start` with `pad` zero sectors after the files.
  virtual void LayoutPass(uint32_t start, uint32_t pad);
  // The files' part of a pass: collects and places them, keeps the pad after them, sets the
  // tail and the head. Answers the files.
  FileList PlaceFiles(FileSys::UDFLib::UDFBuilder& builder, uint32_t start, uint32_t pad);
  // The whole preparation; `emptyAllowed` for a bridge disc, which may be empty.
  int32_t Prepare(DrvLib::MMDevice& device, bool emptyAllowed);
  // The image does not fit: the answer, with whatever the kind logs.
  virtual int32_t TooMuchData(uint32_t start, uint32_t free, uint32_t total);

  const TUDFOptionsExData& UDFOptions() const { return udf_; }
  // The tree a layout pass writes and a verification reads back: the project's own, or its
  // copy in the players' order, unless a kind lays out a tree of its own making.
  virtual Directory& LayoutRoot() { return playersTree_ ? *playersTree_ : GetRoot(); }

  // Whether the kind lays an AVCHD disc out as one; the UDF project does.
  virtual bool TakesAvchdDiscs() const { return true; }
  // Whether the next layout is in the players' order: over a copy of the tree with the BDMV or
  // BDAV folder first, the files sorted in that order before the caller's arrangement.
  virtual bool InPlayersOrder() const { return TakesAvchdDiscs() && udf_.IsAvchdDisc != 0; }
  // A layout not made by Prepare lets go of the copy of the last one.
  void DropPlayersTree() { playersTree_.reset(); }

 private:
  TUDFOptionsExData udf_;
  std::unique_ptr<Directory> playersTree_;
  int32_t importedKind_ = -1;  // the partition kind of an imported session, -1 for none
  uint32_t imageSectors_ = 0;
  bool inPlace_ = false;        // the layout is for a medium written in place
  uint32_t recordingUnit_ = 1;  // sectors the drive pads a sequential track's end to
  bool fixedPlaces_ = false;    // the last layout names its volume structures at fixed places
  bool defaultsApplied_ = false;
};

class ISOUDFProject : public UDFProject, public ISupportISOInfoEx, public ISupportBootInfoEx {
 public:
  explicit ISOUDFProject(CallBacks& callbacks);
  ~ISOUDFProject() override;

  // A source above 2 GiB is VX_FILE_TOO_BIG unless the ISO level is 3.
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;
  // Once: as the data disc's (boot entry and volume texts); VX_NOT_ALLOWED later.
  int32_t SetDefaultOptions() override;
  int32_t GetProjectType() const override { return VX_PROJECT_ISO_UDF; }
  uint16_t GetOptionMask() const override;
  // An empty bridge disc may be burned.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;

  // The ISO volume information; setting it takes the layout away, as on the data disc.
  int32_t SetISOInfoEx(const TISOInfoExData& record) override;
  int32_t GetISOInfoEx(TISOInfoExData& record) const override;
  int32_t SetBootInfoEx(const TBootInfoExData& info) override;
  int32_t GetBootInfoEx(TBootInfoExData& info) const override;

 protected:
  std::unique_ptr<IVerifier> CreateVerifier() override;
  void LayoutPass(uint32_t start, uint32_t pad) override;
  bool TakesAvchdDiscs() const override { return false; }
  int32_t TooMuchData(uint32_t start, uint32_t free, uint32_t total) override;
  // The ISO side of a layout pass: the volume label, Joliet and Rock Ridge as the options say,
  // the volume information and the fixed dates; never bootable.
  virtual FileSys::ISOLib::ISOBuildOptions ISOLayoutOptions() const;

 private:
  FileSys::ISOLib::ISOInfoEx info_;
  TBootInfoExData bootInfo_{};
  bool defaultsApplied_ = false;
};

}  // namespace Projects
