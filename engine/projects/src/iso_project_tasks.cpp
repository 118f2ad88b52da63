// The data disc's write tasks: track-at-once on every medium, session-at-once on a CD, and the
// three tasks of a compressed disc.
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/disc_blocks.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "iso_options.h"
#include "jobs/cacher.h"
#include "jobs/post_burn_tasks.h"
#include "jobs/task_list.h"
#include "jobs/write_tasks.h"
#include "projects/iso_project.h"

namespace Projects {
namespace {

// MMC-6 6.33.3.16: a data track, Mode 1 data from the host; the drive makes the lead-in and
// the lead-out, whose data form is that of a data track too, as their control says (a CD-DA
// form there is refused).
constexpr uint8_t kDataTrackControl = 0x4;
constexpr uint8_t kMode1Form = 0x10;
constexpr uint8_t kGeneratedMode1Form = 0x14;
// Addresses of a cue sheet are absolute times, two seconds ahead of the logical sectors.
constexpr int32_t kAddressOffset = 150;
// What a compressed disc keeps free behind its files' session for the session of its
// structures: on a CD its lead-out, the next lead-in and pregap (03:02:02), on a DVD that is
// written session after session a little room for the session's borders.
constexpr uint64_t kCDSessionGap = 13652;
constexpr uint64_t kDVDSessionGap = 64;
// The readiness wait before the structures are laid out.
constexpr DrvLib::Milliseconds kReadyTotal{10000};
constexpr DrvLib::Milliseconds kReadyStep{5000};

// Lays out the session of a compressed disc's structures, at the next writable address unless
// it is given, once its files are on the disc.
class Prepare2ndSessionTask final : public ITask {
 public:
  Prepare2ndSessionTask(ISOProject& project, int32_t start, ILogger& logger)
      : project_(project), start_(start), logger_(logger) {}

  int32_t Run(DrvLib::MMDevice& device) override {
    device.WaitForReady(kReadyTotal, kReadyStep);
    uint32_t start = static_cast<uint32_t>(start_);
    if (start_ == WriteTaskParams::kNextWritableAddress) {
      if (const int32_t result = DrvLib::GetNextWritableAddress(device, start, logger_)) {
        return result;
      }
    }
    try {
      return project_.LayoutStructuresSession(device, start);
    } catch (const KException& e) {
      return e.Code();
    }
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override {}

 private:
  ISOProject& project_;
  int32_t start_;
  ILogger& logger_;
};

DAOCueSheetEntry PositionEntry(uint8_t track, uint8_t index, uint8_t form, MSFTime time) {
  DAOCueSheetEntry entry(kDataTrackControl, track, index, form, 0);
  entry.SetMSF(time);
  return entry;
}

// The number of the track that the session will be: 1 on a blank disc, else the open track of
// the disc's last session.
uint8_t NewTrackNumber(DrvLib::MMDevice& device, uint32_t start) {
  if (start == 0) return 1;
  DrvLib::DiscStatusBlock block{};
  if (!device.ReadDiscInformation(block)) return 1;
  const uint16_t track = block.LastTrackInLastSession();
  return track >= 1 && track <= 99 ? static_cast<uint8_t>(track) : 1;
}

}  // namespace

int32_t CreateDataTAOTasks(DataProject& project, const PravikProjectOptions& options,
                           DrvLib::MMDevice& device, TaskList& tasks, const WriteTaskParams& params,
                           PostBurnTaskList postBurn) {
  auto cacher =
      CreateDataProjectCacher(static_cast<uint64_t>(options.CacheSize), project.GetImageSize(),
                              project.Image().Items(), project.Callbacks());
  auto task = CreateTAOTask(device.GetMediumType(), std::move(cacher), params, project.Callbacks(),
                            std::move(postBurn));
  if (!task) return VX_MEDIUM_NOT_SUPPORTED;
  tasks.AddTask(std::move(task));
  return VX_OK;
}

int32_t CreateDataDAOTasks(DataProject& project, const PravikProjectOptions& options,
                           DrvLib::MMDevice& device, TaskList& tasks, const WriteTaskParams& params,
                           uint32_t sectors) {
  if (!DrvLib::IsCD(device.GetMediumType())) return VX_NOT_ALLOWED;
  const uint32_t start = project.Image().GetStart();
  const uint8_t track = NewTrackNumber(device, start);
  const auto at = [](int64_t sector) { return MSFTime(static_cast<int32_t>(sector), 0); };
  DAOCueSheet cueSheet;
  cueSheet.Add(PositionEntry(DAOCueSheetEntry::kLeadIn, 0, kGeneratedMode1Form, MSFTime()));
  cueSheet.Add(PositionEntry(track, 0, kMode1Form, at(start)));
  cueSheet.Add(PositionEntry(track, 1, kMode1Form, at(int64_t{start} + kAddressOffset)));
  cueSheet.Add(PositionEntry(DAOCueSheetEntry::kLeadOut, 1, kGeneratedMode1Form,
                             at(int64_t{start} + sectors + kAddressOffset)));
  // The stream begins with the pregap's zero sectors.
  const uint64_t bytes = (uint64_t{sectors} + kAddressOffset) * FileSys::kSectorSize;
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(options.CacheSize), bytes,
                                        project.Image().Items(), project.Callbacks());
  tasks.AddTask(
      CreateDAOJob(cueSheet, std::move(cacher), params, project.Callbacks(), options.WriteMethod));
  return VX_OK;
}

int32_t ISOProject::CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  if (compress_) return CreateCompressedTasks(device, tasks, params);
  PostBurnTaskList postBurn;
  if (auto rewrite = CreateRewrite32Task(Image())) postBurn.push_back(std::move(rewrite));
  return CreateDataTAOTasks(*this, Options(), device, tasks, params, std::move(postBurn));
}

int32_t ISOProject::CreateCompressedTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                          const WriteTaskParams& params) {
  const uint8_t medium = device.GetMediumType();
  const bool overRoom = StructuresOverRoom(medium);
  // The files' session ends where the structures' session still fits behind it. Computed
  // wide: a disc whose size is not known (an image file) sets no limit, one too small for the
  // structures fails now.
  const uint64_t head = MeasureHead();
  const uint64_t capacity = DrvLib::GetMediumSize(device);
  WriteTaskParams files = params;
  files.startAddress = static_cast<int32_t>(filesImage_.GetStart());
  files.finalize = false;
  files.close = false;
  if (capacity != 0 && capacity != FileSys::IImage::kUnknownSize) {
    const uint64_t reserved = overRoom               ? 0
                              : DrvLib::IsCD(medium) ? head + kCDSessionGap
                                                     : head + kDVDSessionGap;
    if (capacity <= reserved) return VX_TOO_MUCH_DATA;
    files.endAddressLimit = static_cast<uint32_t>(
        std::min<uint64_t>(capacity - reserved, WriteTaskParams::kNoLimit - 1));
  }
  auto filesCacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize),
                                             GetImageSize(), filesImage_.Items(), Callbacks());
  auto filesTask = CreateTAOTask(medium, std::move(filesCacher), files, Callbacks());
  if (!filesTask) return VX_MEDIUM_NOT_SUPPORTED;

  // On a disc written in place the structures go over the room at the start of the files'
  // session (where the disc is written from when the burn erases it first); elsewhere they
  // follow as a session of their own.
  const int32_t second = overRoom ? static_cast<int32_t>(filesImage_.GetStart())
                                  : WriteTaskParams::kNextWritableAddress;
  WriteTaskParams structures = params;
  structures.startAddress = second;
  PostBurnTaskList postBurn;
  if (auto rewrite = CreateRewrite32Task(filesImage_)) postBurn.push_back(std::move(rewrite));
  const uint64_t structureBytes =
      std::max<uint64_t>(head, filesImage_.GetHeadSize()) * FileSys::kSectorSize;
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), structureBytes,
                                        Image().Items(), Callbacks());
  auto structuresTask =
      CreateTAOTask(medium, std::move(cacher), structures, Callbacks(), std::move(postBurn));
  if (!structuresTask) return VX_MEDIUM_NOT_SUPPORTED;
  tasks.AddTask(std::move(filesTask));
  tasks.AddTask(std::make_unique<Prepare2ndSessionTask>(*this, second, Callbacks().GetLogger()));
  tasks.AddTask(std::move(structuresTask));
  return VX_OK;
}

int32_t ISOProject::CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  if (compress_) return VX_NOT_ALLOWED;
  return CreateDataDAOTasks(*this, Options(), device, tasks, params, imageSectors_);
}

}  // namespace Projects
