#pragma once
// Post-burn steps for overwritable media (DVD-RAM, DVD-RW in restricted overwrite, DVD+RW,
// BD-RE). Readers look for file systems at fixed places near the start and the end of such a
// disc, so a session written behind an earlier one stays invisible until those places point at
// it: Rewrite32Task copies the new session's first 32 sectors (the ISO 9660 volume descriptors)
// to the start of the disc, and WriteAVDPs writes the new UDF anchor at sector 256 and at the
// end of the disc.
//
// A write task runs them once, after its data was written in full and before it closes the
// medium, and only then: pointing the disc at a session that is incomplete (an abort, a write
// error) would spoil the session before it. Each step answers VX_OK, or the result code of the
// drive's failure, which fails the write task: a disc whose start or anchors were not rewritten
// does not show what was burned.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_order.h"
#include "jobs/task.h"

namespace FileSys {
class FileSysImage;
}

namespace Projects {

// ECMA-167 3/7.2: the tag that starts every UDF descriptor.
struct DescriptorTag {
  Le16 identifier;
  Le16 version;
  uint8_t checksum;  // of bytes 0-3 and 5-15
  uint8_t reserved;
  Le16 serialNumber;
  Le16 crc;        // of the crcLength bytes after the tag
  Le16 crcLength;  //
  Le32 location;   // the sector that holds the descriptor
};
static_assert(sizeof(DescriptorTag) == 16);

// ECMA-167 3/7.1.
struct ExtentDescriptor {
  Le32 length;
  Le32 location;
};
static_assert(sizeof(ExtentDescriptor) == 8);

// ECMA-167 3/10.2.
struct AnchorVolumeDescriptorPointer {
  static constexpr uint16_t kTagIdentifier = 2;

  DescriptorTag tag;
  ExtentDescriptor mainSequence;
  ExtentDescriptor reserveSequence;
  std::array<uint8_t, 480> reserved;
};
static_assert(sizeof(AnchorVolumeDescriptorPointer) == 512);

// The steps of one write task, run in the order they were added; the first failure ends them.
class PostBurnTasks final : public IPostBurnTask {
 public:
  // A null task is ignored.
  void Add(std::unique_ptr<IPostBurnTask> task);
  bool IsEmpty() const { return tasks_.empty(); }
  int32_t Run(DrvLib::MMDevice& device) override;

 private:
  std::vector<std::unique_ptr<IPostBurnTask>> tasks_;
};

// Copies the 32 sectors at the session start to sector 0, or `sectors` of them.
class Rewrite32Task final : public IPostBurnTask {
 public:
  explicit Rewrite32Task(uint32_t sessionStart, uint16_t sectors = kSectors)
      : sessionStart_(sessionStart), sectors_(sectors) {}
  int32_t Run(DrvLib::MMDevice& device) override;

  static constexpr uint16_t kSectors = 32;

 private:
  uint32_t sessionStart_;
  uint16_t sectors_;
};

// Writes `anchor` at sector 256 (for a later session), at the last sector of the disc and at
// 256 sectors before it; the last one only on a disc whose own anchor is there (DVD) and where
// it lies beyond the image's last sector.
class WriteAVDPs final : public IPostBurnTask {
 public:
  WriteAVDPs(bool laterSession, uint32_t lastImageSector,
             const AnchorVolumeDescriptorPointer& anchor)
      : laterSession_(laterSession), lastImageSector_(lastImageSector), anchor_(anchor) {}
  int32_t Run(DrvLib::MMDevice& device) override;

 private:
  // Rewrites the block of `blockSectors` that holds `address` with the anchor in that sector.
  int32_t WriteAnchor(DrvLib::MMDevice& device, uint32_t address, uint32_t blockSectors);

  bool laterSession_;
  uint32_t lastImageSector_;
  AnchorVolumeDescriptorPointer anchor_;
};

// None when the image's session starts at sector 0: the burn wrote the start itself.
std::unique_ptr<IPostBurnTask> CreateRewrite32Task(const FileSys::FileSysImage& image,
                                                   uint16_t sectors = Rewrite32Task::kSectors);
// The anchor that the UDF builder put at the session's sector 256 and the image's last sector;
// without such a sector (fewer than 256 in the head), a bare anchor tag and last sector 0.
std::unique_ptr<IPostBurnTask> CreateWriteAVDPs(const FileSys::FileSysImage& image);

}  // namespace Projects
