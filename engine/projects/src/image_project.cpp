/*
 * Burns one host file, unchanged, as the whole content of a disc starting at sector 0. AddFile
 * puts the file in the project tree and keeps a pointer to its node; PrepareForDevice checks the
 * medium, queues the burn item and sets ready_; CreateWriteTasks then turns that item into a
 * track-at-once task. The calls must come in that order, since each of the last two returns an
 * error when the step before it has not succeeded.
 */
#include "projects/image_project.h"

#include <algorithm>

#include "core/callbacks.h"
#include "core/local_files.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/write_address.h"
#include "filesystems/burn_items.h"
#include "jobs/cacher.h"
#include "jobs/task_list.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace Projects {
namespace {

constexpr char16_t kImageName[] = u"Image";
constexpr int32_t kDefaultCacheSize = 0x800000;

// Rounds up, so a partly filled last sector counts as a whole one; 0 bytes give 0 sectors.
uint64_t Sectors(uint64_t bytes) {
  return (bytes + FileSys::kSectorSize - 1) / FileSys::kSectorSize;
}

}  // namespace

ImageProject::ImageProject(CallBacks& callbacks) : IProject(callbacks) {}

ImageProject::~ImageProject() = default;

int32_t ImageProject::ClearAll() {
  ready_ = false;
  imageFile_ = nullptr;  // the tree that held it goes now
  image_.Clear();
  return IProject::ClearAll();
}

int32_t ImageProject::AddFile(FileSys::Directory&, const KWideString& sourcePath,
                              const KWideString&, int32_t) {
  // Clearing comes before the path is checked: the project holds at most one image, and a rejected
  // path leaves it empty rather than with the previous file.
  ClearAll();
  const auto status = StatFile(sourcePath);
  if (!status || status->kind != platform::files::Kind::File) return VX_INVALID_SOURCE_PATH;
  const FileSys::FileTimes times(status->creationTime, status->modificationTime,
                                 status->accessTime);
  auto node = FileSys::NewFile(sourcePath, times, 0, static_cast<int64_t>(status->size));
  imageFile_ = GetRoot().AddChild(kImageName, std::move(node)).AsFile();
  return VX_OK;
}

// Only these fields are set; AutoErase, which PrepareForDevice reads, keeps its value.
int32_t ImageProject::SetDefaultOptions() {
  PravikProjectOptions& options = Options();
  options.WriteMethod = VX_WRITE_METHOD_TAO;
  options.Finalize = 1;
  options.TestBurn = 0;
  options.PerformOPC = 0;
  options.EjectAfterBurn = 1;
  options.CacheSize = kDefaultCacheSize;
  return VX_OK;
}

int32_t ImageProject::SetIgnoreFileExist(bool) { return VX_NOT_FOR_PROJECT_TYPE; }

uint16_t ImageProject::GetOptionMask() const {
  return OptionBit::kWriteMethod | OptionBit::kFinalize | OptionBit::kEject;
}

bool ImageProject::IsMediumSupported(uint8_t mediumCode) const {
  return (DrvLib::IsCD(mediumCode) || DrvLib::IsDVD(mediumCode) || DrvLib::IsBD(mediumCode)) &&
         mediumCode != DrvLib::MediumType::kBDRRRM;
}

// Zero means either no image or an empty file, so PrepareForDevice tests imageFile_ itself to tell
// them apart.
uint64_t ImageProject::GetImageSize() {
  return imageFile_ ? static_cast<uint64_t>(imageFile_->GetSize()) : 0;
}

// Write methods other than track-at-once are accepted on CDs only.
bool ImageProject::RefusedByWriteMethod(uint8_t mediumCode) const {
  return Options().WriteMethod != VX_WRITE_METHOD_TAO && !DrvLib::IsCD(mediumCode);
}

int32_t ImageProject::PrepareForDevice(DrvLib::MMDevice& device) {
  // Dropped first, so that any early return below leaves CreateWriteTasks blocked. The items are
  // emptied too, or preparing twice would queue the image twice.
  ready_ = false;
  image_.Items().Clear();
  if (!imageFile_) return VX_NOT_READY;
  const uint8_t medium = device.GetMediumType();
  if (RefusedByWriteMethod(medium)) return VX_NOT_WRITABLE_WITH_WRITE_METHOD;
  // A used medium is taken only when the burn erases it first: a disc that cannot be erased
  // would otherwise be written at sector 0 behind its own data.
  if (Options().AutoErase != 1 || !DrvLib::IsRewritable(medium)) {
    uint32_t address = 0;
    const int32_t result = DrvLib::GetNextWritableAddress(device, address, Callbacks().GetLogger());
    if (result != VX_OK) return result;
    if (address != 0) return VX_PROGRAM_AREA_NOT_EMPTY;
  }
  imageFile_->SetAddress(0);
  image_.Items().Add(CreateWholeFileItem(*imageFile_, Callbacks()));
  const uint64_t size = GetImageSize();
  // An empty image skips the capacity check.
  if (size != 0 && DrvLib::GetMediumSize(device) < Sectors(size)) return VX_TOO_MUCH_DATA;
  ready_ = true;
  return VX_OK;
}

int32_t ImageProject::CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) {
  if (!ready_) return VX_NOT_ALLOWED;
  const uint8_t medium = device.GetMediumType();
  if (RefusedByWriteMethod(medium)) return VX_NOT_WRITABLE_WITH_WRITE_METHOD;
  // With 2048-byte sectors, a 5000-byte image takes 3 sectors, a stream of 6144 bytes.
  const PravikProjectOptions& options = Options();
  // The stream is the image in whole sectors; an empty image is one sector of zeros.
  const uint64_t streamBytes =
      std::max<uint64_t>(Sectors(GetImageSize()), 1) * FileSys::kSectorSize;
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(options.CacheSize), streamBytes,
                                        image_.Items(), Callbacks());
  tasks = std::make_unique<TaskList>(options, Callbacks());
  const WriteTaskParams params = WriteParamsFromOptions(options, device);
  auto task = CreateTAOTask(medium, std::move(cacher), params, Callbacks());
  // The caller's list has already been replaced by now, so on this error it holds a new list
  // without a write task.
  if (!task) return VX_MEDIUM_NOT_SUPPORTED;
  tasks->AddTask(std::move(task));
  return VX_OK;
}

std::unique_ptr<ImageProject> CreateImageProject(CallBacks& callbacks) {
  return std::make_unique<ImageProject>(callbacks);
}

}  // namespace Projects
