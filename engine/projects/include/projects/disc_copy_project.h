#pragma once
// Projects::DiscCopyProject: a disc copied from a source drive onto the recorder session by
// session, without an image between them: the source's tracks are read while the target is
// written. A CD is copied disc-at-once, one session-at-once job per session or one raw task
// with 96 bytes of sub-channel for the whole disc; DVD and BD discs (and a CD of one Mode 1
// track copied to one of them) track-at-once, one task per session. CopyDisk makes one beside
// the current compilation.
#include <cstdint>
#include <memory>
#include <vector>

#include "filesystems/burn_item.h"
#include "filesystems/readers.h"
#include "projects/project.h"

namespace Projects {

class DiscCopyProject final : public IProject {
 public:
  // Takes the source device over.
  DiscCopyProject(std::unique_ptr<DrvLib::MMDevice> source, const TDiscCopyData& record,
                  CallBacks& callbacks);
  ~DiscCopyProject() override;

  // VX_GENERAL_ERROR without a source device.
  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool ignore) override;
  int32_t GetProjectType() const override { return -1; }
  // WriteMethod, VerifyAfterBurn and EjectAfterBurn.
  uint16_t GetOptionMask() const override;
  bool IsMediumSupported(uint8_t mediumCode) const override;
  uint64_t GetImageSize() override { return 0; }
  // VX_GENERAL_ERROR for a VerifySectorBuffer outside 1 to 27; a target that holds data must
  // be rewritable (477) and erased first (AutoErase, else 456); VX_TOO_MUCH_DATA when the
  // source does not fit, counted before anything is erased.
  int32_t PrepareForDevice(DrvLib::MMDevice& target) override;
  int32_t CreateWriteTasks(DrvLib::MMDevice& target, std::unique_ptr<TaskList>& tasks) override;

  // The data of the written sessions, which the tasks read.
  std::vector<std::unique_ptr<BurnItemList>>& Sessions() { return sessions_; }
  DrvLib::MMDevice& Source() { return *source_; }
  const TDiscCopyData& Record() const { return record_; }
  // The sectors of the source that did not read and were written as zeros (BlankBadSectors)
  // by the tasks of the last CreateWriteTasks. A sector that does not read without that leave
  // fails the copy (VX_UNRECOVERED_READ_ERROR once the disc is closed); with it, a copy with
  // blanked sectors is whole but not the source's: it ends with VX_UNRECOVERED_READ_ERROR
  // too, and its text and the log tell how many sectors were blanked.
  BlankedSectors& Blanked() { return blanked_; }

 private:
  std::unique_ptr<DrvLib::MMDevice> source_;
  TDiscCopyData record_;
  std::vector<std::unique_ptr<BurnItemList>> sessions_;
  BlankedSectors blanked_{0};
};

// Whether a DVD or BD source (or a CD of one data track) of `sourceCode` can be copied onto a
// target of `targetCode`; `single`: the source holds fewer than two sessions.
bool CanCopyDVDBDMedium(uint8_t sourceCode, uint8_t targetCode, bool single);

// Whether the target can hold `sectors`, counted before it is erased: a rewritable target that
// holds data and is erased first counts whole (AutoErase 1), any other what is free on it.
bool TargetHolds(DrvLib::MMDevice& target, uint64_t sectors, bool autoErase);

}  // namespace Projects
