#pragma once
// The video CD compilations: Projects::VCDProject (Video CD 2.0, VX_PROJECT_VCD) and
// Projects::SVCDProject (Super Video CD, VX_PROJECT_SVCD). A caller adds MPEG files one at a
// time; each is analysed on a thread of its own, tested against the disc kind, and on success
// placed in the fixed folders: a motion sequence (one track each, "MPEGAV" or "MPEG2") or a
// still item of the segment area ("SEGMENT"). Every entry may get play-list keys and a
// time-out. Preparing lays the whole disc out (VCDBuilderBase); it is written track at once,
// one track after another, or disc at once from a cue sheet.
//
// The analysis thread reads only its job and the file. It changes the tree only under the
// tree lock, which the engine makes its own lock (the one every export holds), and never
// while a job runs: an accepted file that finds a job running is reported with
// VX_BUSY_BURNING and not added. The project owns the thread and joins it; it never deletes
// itself.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/callbacks.h"
#include "core/threads.h"
#include "jobs/write_tasks.h"
#include "projects/data_project.h"

namespace Projects {

class AnalyserThread;

class VCDProjectBase : public DataProject {
 public:
  explicit VCDProjectBase(CallBacks& callbacks);
  ~VCDProjectBase() override;

  // The lock under which the analysis adds its node, and whether a job runs (asked under
  // that lock). The default is a lock of the project's own and no job.
  void SetTreeLock(KCriticalSection& lock, std::function<bool()> jobRunning);

  // ---- The tree.
  // The data project's, then the fixed folders and system files again.
  int32_t ClearAll() override;
  // Starts the analysis of one MPEG file in the root (a sequence) or "SEGMENT" (a still
  // item): 0, and the outcome comes through VideoScanDone; VX_NOT_ALLOWED in any other folder
  // or while an analysis runs; VX_CANNOT_OPEN_FILE.
  int32_t AddFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                  int32_t savePath) override;
  int32_t AddHostFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                      int32_t savePath, const platform::files::Status& status) override;

  // ---- The project.
  // The data project's; Joliet, boot and verification not applicable; the folders again.
  int32_t SetDefaultOptions() override;
  uint16_t GetOptionMask() const override;
  // CD media only.
  bool IsMediumSupported(uint8_t mediumCode) const override;
  // The sectors of the last layout x 2352.
  uint64_t GetImageSize() override;
  uint8_t GetImageMediumType() const override;
  // VX_NOT_ALLOWED while an analysis runs; VX_TOO_MUCH_DATA when the disc is too small; the
  // builder's refusals.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;

  // ---- The entries (under the engine lock).
  // 0 removed; 1 no such entry. The later entries of its folder move up one number.
  int32_t EraseMpegByIndex(int32_t index);
  // The sequences; still items are not counted.
  int32_t GetMpegCount() const;
  // 0, or 2 for an unknown entry, target or key.
  int32_t SetVCDKeyHandler(int32_t index, int32_t key, int32_t target);
  int32_t SetVCDTimeOutHandler(int32_t index, int32_t seconds, int32_t target);
  // 1 when no analysis runs; else asks it to stop and waits for its end (it reports 138).
  int32_t StopMpegAction();
  bool IsAnalysing() const;

  virtual const char16_t* GetMpegExtension() const = 0;
  virtual bool IsVideoCD() const = 0;

  Directory& MpegFolder() const;
  Directory* SegmentFolder() const;
  const std::vector<MultiTAOTrack>& TrackList() const { return tracks_; }
  // The MMC cue sheet of a disc-at-once burn of the last layout.
  DAOCueSheet BuildCueSheet() const;

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                         const WriteTaskParams& params) override;
  std::unique_ptr<IVerifier> CreateVerifier() override { return nullptr; }

 private:
  friend class AnalyserThread;

  int32_t BuildVCDDirectory();
  int32_t CheckDevice(DrvLib::MMDevice& device);
  int32_t StartAnalysis(Directory& folder, const KWideString& sourcePath);
  // Ends an analysis that has finished or is asked to stop, and joins its thread.
  void EndAnalysis(bool stop);
  // On the analysis thread: adds the accepted node under the tree lock; the result code.
  int32_t AddAnalysed(std::unique_ptr<FileSys::FileImpl> node, bool still, AnalyserThread& thread);
  // The file of an entry index, or null.
  FileSys::File* EntryFile(int32_t index) const;

  KCriticalSection ownLock_;
  KCriticalSection* treeLock_ = &ownLock_;
  std::function<bool()> jobRunning_ = [] { return false; };
  std::unique_ptr<AnalyserThread> analysis_;
  std::vector<MultiTAOTrack> tracks_;
  uint32_t totalSectors_ = 0;
  uint32_t discEnd_ = 0;
};

class VCDProject final : public VCDProjectBase {
 public:
  using VCDProjectBase::VCDProjectBase;
  int32_t GetProjectType() const override { return VX_PROJECT_VCD; }
  const char16_t* GetMpegExtension() const override { return u"DAT"; }
  bool IsVideoCD() const override { return true; }
};

class SVCDProject final : public VCDProjectBase {
 public:
  using VCDProjectBase::VCDProjectBase;
  int32_t GetProjectType() const override { return VX_PROJECT_SVCD; }
  const char16_t* GetMpegExtension() const override { return u"MPG"; }
  bool IsVideoCD() const override { return false; }
};

std::unique_ptr<VCDProjectBase> CreateVCDProject(bool superVideoCD, CallBacks& callbacks);

// The stream checks of a disc kind: 0 accepted, VX_INVALID_FORMAT rejected.
struct MPEGAnalysisResult;
int32_t CheckVideoCDStream(const MPEGAnalysisResult& stream, bool superVideoCD);

}  // namespace Projects
