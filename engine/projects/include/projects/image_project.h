#pragma once
// Projects::ImageProject: one existing image file (an ISO image, or any file of whole 2048-byte
// sectors) burned unchanged from sector 0 as a single track-at-once track. It is no kind of
// compilation that callers create: BurnISO makes one beside the current compilation, adds the
// file, copies the caller's options in, prepares and burns it.
#include <cstdint>
#include <memory>

#include "filesystems/sector_map.h"
#include "projects/project.h"

namespace Projects {

class ImageProject final : public IProject {
 public:
  explicit ImageProject(CallBacks& callbacks);
  ~ImageProject() override;

  // Empties the tree; the project holds no image afterwards.
  int32_t ClearAll() override;
  // The file becomes the project's image, the root's only child "Image" (whatever `folder`,
  // `name` and `savePath` say): VX_OK, or VX_INVALID_SOURCE_PATH when its size cannot be read.
  int32_t AddFile(FileSys::Directory& folder, const KWideString& sourcePath,
                  const KWideString& name, int32_t savePath) override;

  // Track-at-once, finalize, no test write, no OPC, eject, 8 MiB of cache.
  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool ignore) override;
  int32_t GetProjectType() const override { return -1; }
  // WriteMethod, Finalize and EjectAfterBurn.
  uint16_t GetOptionMask() const override;
  // Every CD, DVD and BD medium but a BD-R in random recording mode.
  bool IsMediumSupported(uint8_t mediumCode) const override;
  // The image file's size in bytes; 0 without one.
  uint64_t GetImageSize() override;
  // VX_NOT_READY without an image; VX_NOT_WRITABLE_WITH_WRITE_METHOD for a write method other
  // than track-at-once on anything but a CD; VX_PROGRAM_AREA_NOT_EMPTY for a used medium that
  // is not erased first; VX_TOO_MUCH_DATA for an image larger than the medium; else 0.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // VX_NOT_ALLOWED before a successful PrepareForDevice; VX_NOT_WRITABLE_WITH_WRITE_METHOD as
  // above; VX_MEDIUM_NOT_SUPPORTED when no track-at-once task writes the medium.
  int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) override;

 private:
  // Whatever the options say, the image is written track-at-once; another method only
  // restricts the medium to CDs.
  bool RefusedByWriteMethod(uint8_t mediumCode) const;

  bool ready_ = false;
  FileSys::FileSysImage image_;
  FileSys::File* imageFile_ = nullptr;  // the root's only child, or null
};

std::unique_ptr<ImageProject> CreateImageProject(CallBacks& callbacks);

}  // namespace Projects
