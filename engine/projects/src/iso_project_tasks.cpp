// The data disc's write tasks: track-at-once on every medium, session-at-once on a CD.
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/disc_blocks.h"
#include "devices/medium_type.h"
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

int32_t ISOProject::CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  PostBurnTaskList postBurn;
  if (auto rewrite = CreateRewrite32Task(Image())) postBurn.push_back(std::move(rewrite));
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), GetImageSize(),
                                        Image().Items(), Callbacks());
  auto task = CreateTAOTask(device.GetMediumType(), std::move(cacher), params, Callbacks(),
                            std::move(postBurn));
  if (!task) return VX_MEDIUM_NOT_SUPPORTED;
  tasks.AddTask(std::move(task));
  return VX_OK;
}

int32_t ISOProject::CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  if (!DrvLib::IsCD(device.GetMediumType())) return VX_NOT_ALLOWED;
  const uint32_t start = Image().GetStart();
  const uint8_t track = NewTrackNumber(device, start);
  const auto at = [](int64_t sector) { return MSFTime(static_cast<int32_t>(sector), 0); };
  DAOCueSheet cueSheet;
  cueSheet.Add(PositionEntry(DAOCueSheetEntry::kLeadIn, 0, kGeneratedMode1Form, MSFTime()));
  cueSheet.Add(PositionEntry(track, 0, kMode1Form, at(start)));
  cueSheet.Add(PositionEntry(track, 1, kMode1Form, at(int64_t{start} + kAddressOffset)));
  cueSheet.Add(PositionEntry(DAOCueSheetEntry::kLeadOut, 1, kGeneratedMode1Form,
                             at(int64_t{start} + imageSectors_ + kAddressOffset)));
  // The stream begins with the pregap's zero sectors.
  const uint64_t bytes = GetImageSize() + uint64_t{kAddressOffset} * FileSys::kSectorSize;
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), bytes,
                                        Image().Items(), Callbacks());
  tasks.AddTask(
      CreateDAOJob(cueSheet, std::move(cacher), params, Callbacks(), Options().WriteMethod));
  return VX_OK;
}

}  // namespace Projects
