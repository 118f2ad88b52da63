#pragma once
// Projects::ISOProject: the data disc (VX_PROJECT_DATA). Its file system is ISO 9660 with
// Joliet and Rock Ridge where the options ask for them, and an El Torito boot entry; a disc
// that holds a session already is continued at its next writable address. It is burned
// track-at-once on every writable medium, or session-at-once from a cue sheet on a CD.
//
// A layout (PrepareForDevice) puts the file system's structures into the project's sector
// map and gives every file its sectors right after them, in the order of CollectFiles; the
// burn items are the structures, then one item per file in that order, then the tail.
//
// Files may be stored compressed, encrypted or both (filesystems/stored). Such a disc begins
// with the marker sector ("PRAVIK", 'e' when encrypted, 'c' when compressed). Encrypted alone,
// a file keeps its length and the session is laid out as any other. Compressed, a file's size
// is known only once it is written, so the burn has three tasks: the files' session (the
// marker and the files, behind room for the structures on a disc written in place), then the
// structures laid out with the stored sizes, then their session: on a disc written in place
// over the room left for them, elsewhere as a session of their own at the next writable
// address.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "filesystems/iso/iso_info.h"
#include "projects/data_project.h"
#include "projects/support.h"

namespace Projects {

class ISOProject final : public DataProject,
                         public ISupportISOInfoEx,
                         public ISupportBootInfoEx,
                         public ISupportCompressEncrypt {
 public:
  explicit ISOProject(CallBacks& callbacks);
  ~ISOProject() override;

  // A source above 2 GiB is VX_FILE_TOO_BIG unless the ISO level is 3.
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;

  // Once: the data project's defaults, a boot entry that boots without emulation, and the
  // volume's preparer and publisher texts. A second call answers VX_NOT_ALLOWED.
  int32_t SetDefaultOptions() override;
  int32_t GetProjectType() const override { return VX_PROJECT_DATA; }
  uint16_t GetOptionMask() const override;
  // Bytes of the session laid out last; 0 while no layout stands.
  uint64_t GetImageSize() override;
  // Lays the session out at the device's next writable address (at 0 when a rewritable disc
  // is erased first): VX_TOO_MUCH_DATA when it does not fit, the builder's refusals
  // (VX_NESTING_TOO_DEEP, VX_FILE_TOO_BIG, ...) and the device's failures.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;

  int32_t SetISOInfoEx(const TISOInfoExData& record) override;
  int32_t GetISOInfoEx(TISOInfoExData& record) const override;
  int32_t SetBootInfoEx(const TBootInfoExData& info) override;
  int32_t GetBootInfoEx(TBootInfoExData& info) const override;
  int32_t SetCompressEncrypt(const TCompressEncryptData& data) override;
  int32_t GetCompressEncrypt(TCompressEncryptData& data) const override;
  // The image recorder writes a compressed disc as a DVD+RW, whose structures go over the room
  // the files' session left for them.
  uint8_t GetImageMediumType() const override;

  // The session of the structures, at `start`, once the compressed files were written: the
  // directories give every file its stored size. VX_TOO_MUCH_DATA when the session does not
  // fit the disc (or, on a disc written in place, the room left for it).
  int32_t LayoutStructuresSession(DrvLib::MMDevice& device, uint32_t start);

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  // A CD only: VX_NOT_ALLOWED on any other medium.
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  std::unique_ptr<IVerifier> CreateVerifier() override;

 private:
  // The session at `start` in `image`: the structures into its head; with `withFiles` the
  // files' sectors after them and the burn items. Answers the head's sectors.
  // `minimumHead`: the files begin no earlier than this many sectors after the start.
  uint32_t Layout(FileSys::FileSysImage& image, uint32_t start, bool withFiles,
                  uint32_t minimumHead = 0);
  // The sectors of the structures of the tree as it stands, laid out nowhere.
  uint32_t MeasureHead() const;
  FileSys::ISOLib::ISOBuildOptions BuildOptions() const;
  // The head item, one item per file in `files`' order, the tail item.
  void BuildBurnItems(FileSys::FileSysImage& image, const FileList& files);
  std::unique_ptr<IBurnItem> CreateFileItem(const File& file) override;
  // The marker sector at the start of the image's session.
  void WriteMarker(FileSys::FileSysImage& image) const;
  bool IsStored() const { return compress_ || encrypt_; }
  // The structures of a compressed disc go over room that its files' session leaves (a disc
  // written in place: a rewritable DVD, a BD-RE), else into a session of their own.
  static bool StructuresOverRoom(uint8_t medium);
  // The compressed layout of PrepareForDevice: the files' session in filesImage_.
  int32_t PrepareCompressed(DrvLib::MMDevice& device, uint8_t medium, uint32_t start);
  int32_t CreateCompressedTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                const WriteTaskParams& params);

  FileSys::ISOLib::ISOInfoEx info_;
  TBootInfoExData bootInfo_{};
  uint32_t imageSectors_ = 0;  // of the last layout, the pad included
  bool defaultsApplied_ = false;

  bool compress_ = false;
  int32_t level_ = 5;
  bool encrypt_ = false;
  KWideString password_;
  // With compression: the files' session, written first, and the sizes the files took on the
  // disc, for the verification after the burn.
  FileSys::FileSysImage filesImage_;
  std::unordered_map<const File*, uint64_t> storedSizes_;
};

}  // namespace Projects
