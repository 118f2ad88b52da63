#pragma once
// Projects::ISOProject: the data disc (VX_PROJECT_DATA). Its file system is ISO 9660 with
// Joliet and Rock Ridge where the options ask for them, and an El Torito boot entry; a disc
// that holds a session already is continued at its next writable address. It is burned
// track-at-once on every writable medium, or session-at-once from a cue sheet on a CD.
//
// A layout (PrepareForDevice) puts the file system's structures into the project's sector
// map and gives every file its sectors right after them, in the order of CollectFiles; the
// burn items are the structures, then one item per file in that order, then the tail.
#include <cstdint>
#include <memory>

#include "filesystems/iso/iso_info.h"
#include "projects/data_project.h"
#include "projects/support.h"

namespace Projects {

class ISOProject final : public DataProject, public ISupportISOInfoEx, public ISupportBootInfoEx {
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

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  // A CD only: VX_NOT_ALLOWED on any other medium.
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  std::unique_ptr<IVerifier> CreateVerifier() override;

 private:
  // The session at `start`: the structures into the sector map, the files' sectors after
  // them, the burn items.
  void Layout(uint32_t start);
  FileSys::ISOLib::ISOBuildOptions BuildOptions() const;
  // The head item, one item per file in `files`' order, the tail item.
  void BuildBurnItems(const FileList& files);
  std::unique_ptr<IBurnItem> CreateFileItem(const File& file);

  FileSys::ISOLib::ISOInfoEx info_;
  TBootInfoExData bootInfo_{};
  uint32_t imageSectors_ = 0;  // of the last layout, the pad included
  bool defaultsApplied_ = false;
};

}  // namespace Projects
