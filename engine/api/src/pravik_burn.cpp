// The engine object's writing operations: burning the current compilation or an image file,
// laying a compilation out for a device, erasing and closing sessions, and the image
// recorder's output file. Each runs under the engine lock; a job that one of them starts runs
// on after the call has returned.
#include <algorithm>
#include <chrono>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/cue_sheet.h"
#include "devices/disc_id.h"
#include "devices/image_raw_layout.h"
#include "devices/image_reader.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "devices/write_address.h"
#include "jobs/erase_task.h"
#include "jobs/image_create_task.h"
#include "jobs/task_list.h"
#include "jobs/write_tasks.h"
#include "platform/files.h"
#include "projects/disc_copy_project.h"
#include "projects/image_project.h"
#include "projects/project.h"
#include "projects/raw_project.h"

namespace NewSDK {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kReadyTimeout = 5000ms;
constexpr DrvLib::Milliseconds kSourceReadyWait = 10000ms, kSourceReadyStep = 5000ms;
// CLOSE TRACK/SESSION's close function for the session.
constexpr uint8_t kCloseSession = 1;

// Why a drive did not become ready: it answered BUSY, or it holds no medium.
int32_t NotReadyResult(const MMDevice& device) {
  return DrvLib::IsDeviceBusy(device) ? VX_DEVICE_BUSY : VX_NO_MEDIUM;
}

int32_t SenseResult(const MMDevice& device) {
  return DrvLib::SenseToResultCode(device.GetSenseCode());
}

// A continued session goes only onto the disc it was read from.
bool HoldsTheImportedDisc(const Projects::IProject& project, MMDevice& device) {
  const auto* multisession = dynamic_cast<const Projects::ISupportMultisession*>(&project);
  if (!multisession || !multisession->HasImportedDisc()) return true;
  const auto inserted = DrvLib::GetDiscID(device);
  return inserted && inserted->Equals(*multisession->GetImportedDiscID());
}

// Whether two host paths reach one existing file.
bool SameFile(const KWideString& a, const KWideString& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  const auto first = platform::files::GetStatus(a.GetHost());
  const auto second = platform::files::GetStatus(b.GetHost());
  return first && second && first->device == second->device && first->inode == second->inode;
}

}  // namespace

std::unique_ptr<MMDevice> Pravik::OpenJobDevice(const DeviceChoice& choice) {
  if (const int32_t* selector = choice.selector()) return devices_.GetBurnDevice(*selector);
  return devices_.OpenDevice(devices_.FindByName(*choice.name()));
}

int32_t Pravik::FailOn(const MMDevice& device, int32_t code) {
  SetErrorDeviceName(device.GetName());
  return code;
}

int32_t Pravik::PrepareOn(Projects::IProject& project, MMDevice& device) {
  if (!device.TestUnitReady(kReadyTimeout)) return FailOn(device, NotReadyResult(device));
  const uint8_t medium = device.GetMediumType();
  if (medium == DrvLib::MediumType::kUnknown) return SenseResult(device);
  const bool writable = device.IsMediumWritable();
  if (!writable && !(DrvLib::IsRewritable(medium) && project.GetOptions().AutoErase == 1)) {
    return FailOn(device, VX_DISC_NOT_WRITABLE);
  }
  if (project.HasImportedDisc()) {
    if (!HoldsTheImportedDisc(project, device)) return VX_NOT_ALLOWED;
    if (!writable) return VX_DISC_NOT_WRITABLE;
  }
  if (!project.IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  return project.PrepareForDevice(device);
}

int32_t Pravik::PrepareProject(Projects::IProject& project, const DeviceChoice& choice) {
  auto device = OpenJobDevice(choice);
  if (!device) return VX_OK;  // nothing to lay the project out for
  return PrepareOn(project, *device);
}

int32_t Pravik::StartBurn(Projects::IProject& project, const DeviceChoice& choice,
                          const DeviceChoice* source) {
  RefuseWhileBusy();
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (!device->TestUnitReady(kReadyTimeout)) return FailOn(*device, NotReadyResult(*device));
  const uint8_t medium = device->GetMediumType();
  const bool eraseFirst = DrvLib::IsRewritable(medium) && project.GetOptions().AutoErase == 1 &&
                          !project.HasImportedDisc() && !DrvLib::IsMediumEmpty(*device);
  const bool writable = device->IsMediumWritable();
  if (!writable && !eraseFirst) return FailOn(*device, VX_DISC_NOT_WRITABLE);
  if (eraseFirst && !device->IsMediumErasable()) return VX_DISC_NOT_ERASABLE;
  if (!project.IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  // Asked here as well: a layout made earlier for this drive may have been made for the disc
  // that was in it then.
  if (!HoldsTheImportedDisc(project, *device)) return VX_NOT_ALLOWED;
  // Of the session check only the partition test applies to a new session: a virtual
  // partition, which only a disc written once can hold, is refused on a rewritable DVD or BD
  // whether the disc is erased first or written where its data ends.
  if (const int32_t result = CheckSession(device.get(), project, -1, true)) return result;
  if (maxWriteSpeed_) {
    uint32_t maximum = 0;
    if (device->GetMaxWriteSpeed(maximum)) device->SetWriteSpeed(maximum);
  }
  uint32_t speed = 0;
  if (!device->GetWriteSpeed(speed)) return SenseResult(*device);
  // A compilation is burned only from a layout of its current tree made for this device and
  // write method: one made for another device (the image recorder's, to tell the size) or
  // before a change is made again here.
  if (!project.IsPreparedFor(*device)) {
    if (const int32_t result = PrepareOn(project, *device)) return result;
  }
  std::unique_ptr<Projects::TaskList> tasks;
  if (const int32_t result = project.CreateWriteTasks(*device, tasks)) {
    return FailOn(*device, result);
  }
  // Raw writing is refused here, not by the job, where the recorder cannot take it (an image
  // recorder never can).
  const auto& list = tasks->Tasks();
  if (std::any_of(list.begin(), list.end(),
                  [](const auto& t) { return Projects::WritesRaw(*t); }) &&
      !Projects::TakesRawWriting(*device)) {
    return FailOn(*device, VX_NOT_WRITABLE_WITH_WRITE_METHOD);
  }
  if (eraseFirst) {
    Projects::EraseTaskParams erase;
    erase.quick = true;
    erase.speedKBs = speed;
    erase.reportProgress = true;
    tasks->AddTaskFront(Projects::CreateEraseTask(erase, callbacks_));
  }
  return StartJob(std::move(device), std::move(tasks), choice, source);
}

int32_t Pravik::Burn(const DeviceChoice& choice) {
  Projects::IProject* project = GetProject();
  if (!project) return VX_NOT_ALLOWED;
  return StartBurn(*project, choice);
}

int32_t Pravik::Prepare(const DeviceChoice& choice) {
  Projects::IProject* project = GetProject();
  if (!project) return VX_NOT_ALLOWED;
  RefuseWhileBusy();
  return PrepareProject(*project, choice);
}

int32_t Pravik::BurnISO(const DeviceChoice& choice, const KWideString& imagePath,
                        const PravikProjectOptions& options) {
  RefuseWhileBusy();
  imageProject_ = Projects::CreateImageProject(callbacks_);
  if (const int32_t result = imageProject_->SetDefaultOptions()) return result;
  if (const int32_t result = imageProject_->AddFileByPath(imagePath, {}, {}, 0)) {
    return result;
  }
  imageProject_->SetOptions(options);
  if (const int32_t result = PrepareProject(*imageProject_, choice)) return result;
  return StartBurn(*imageProject_, choice);
}

bool Pravik::IsBurnDevice(const DeviceChoice& source) const {
  const auto medium = [](DeviceNumber number) {
    return number == kImageReader ? kImageRecorder : number;
  };
  const std::vector<DeviceNumber> targets = DriveNumbers(DeviceChoice::Index(kBurnDevicesSelector));
  for (const DeviceNumber read : DriveNumbers(source)) {
    if (read == kNoDevice) continue;
    for (const DeviceNumber written : targets) {
      if (medium(read) == medium(written)) return true;
    }
  }
  return false;
}

int32_t Pravik::CopyDisk(const DeviceChoice& source, const TDiscCopyData& record) {
  RefuseWhileBusy();
  // A disc is never copied onto itself: erasing or writing the target would destroy the data
  // that the copy is still to read.
  if (IsBurnDevice(source)) {
    Logger().Line(u"Source device is also a target device");
    return VX_NOT_ALLOWED;
  }
  auto device = OpenJobDevice(source);
  if (!device) {
    Logger().Line(u"Could not open source device");
    return VX_NOT_ALLOWED;
  }
  if (!device->WaitForReady(kSourceReadyWait, kSourceReadyStep)) {
    Logger().Line(u"Source device is not ready");
    return VX_NOT_ALLOWED;
  }
  imageProject_ =
      std::make_unique<Projects::DiscCopyProject>(std::move(device), record, callbacks_);
  if (const int32_t result = imageProject_->SetDefaultOptions()) return result;
  if (Projects::IProject* current = GetProject()) imageProject_->SetOptions(current->GetOptions());
  const DeviceChoice target = DeviceChoice::Index(kBurnDevicesSelector);
  if (const int32_t result = PrepareProject(*imageProject_, target)) return result;
  return StartBurn(*imageProject_, target, &source);
}

int32_t Pravik::SetRAWStructure(const TRawTrackToAdd* records, int32_t count) {
  Projects::IProject* project = GetProject();
  if (!project) return VX_NOT_ALLOWED;
  RefuseWhileBusy();
  auto* raw = dynamic_cast<Projects::RAWProject*>(project);
  if (!raw) return VX_NOT_FOR_BURNER;
  if (!records || count <= 0) return VX_BAD_PARAMETER;
  return raw->SetRAWStructure({records, static_cast<size_t>(count)});
}

int32_t Pravik::GetImageRawLayout(const KWideString& imagePath, TRawTrackToAdd* records,
                                  int32_t& count, std::u16string& reason) {
  if (count < 0) return VX_BAD_PARAMETER;
  std::unique_ptr<DrvLib::VDImageDevice> image;
  try {
    image = std::make_unique<DrvLib::VDImageDevice>(imagePath, false);
  } catch (const KException& e) {
    Logger().NameValue(u"Image not readable", imagePath.str());
    return e.Code();
  }
  // The records name places in the file they were read from: an image whose sectors lie in
  // another file would be burned from the wrong bytes.
  std::vector<TRawTrackToAdd> layout;
  int32_t result = VX_OK;
  if (image->GetImagePath() != imagePath) {
    reason = u"The image's sectors lie in another file: " + image->GetImagePath().str();
    result = VX_NOT_SUPPORTED;
  } else {
    result = DrvLib::DescribeRawImage(*image, layout, reason);
  }
  if (result != VX_OK) {
    if (!reason.empty()) Logger().NameValue(u"Raw layout refused", reason);
    return result;
  }
  const auto needed = static_cast<int32_t>(layout.size());
  if (!records || count < needed) {
    count = needed;
    return VX_BUFFER_TOO_SMALL;
  }
  std::copy(layout.begin(), layout.end(), records);
  count = needed;
  return VX_OK;
}

int32_t Pravik::GetImageSize(double& size) {
  Projects::IProject* project = GetProject();
  if (!project) return VX_NOT_ALLOWED;
  RefuseWhileBusy();
  // The size is that of a new image: the layout is made for a blank image recorder of the
  // project's medium, whether or not a file stands at the output path already.
  auto recorder = CreateImageDevice(KWideString());
  if (!recorder) return VX_NOT_ALLOWED;
  if (const int32_t result = project->PrepareForDevice(*recorder)) return result;
  size = static_cast<double>(project->GetImageSize());
  return VX_OK;
}

int32_t Pravik::Erase(const DeviceChoice& choice, bool quick, bool eject) {
  RefuseWhileBusy();
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (!device->TestUnitReady(kReadyTimeout)) return FailOn(*device, NotReadyResult(*device));
  if (!device->IsMediumErasable()) return VX_DISC_NOT_ERASABLE;
  if (maxWriteSpeed_) {
    uint32_t maximum = 0;
    if (device->GetMaxWriteSpeed(maximum)) device->SetWriteSpeed(maximum);
  }
  uint32_t speed = 0;
  if (!device->GetWriteSpeed(speed)) return SenseResult(*device);
  Projects::EraseTaskParams params;
  params.quick = quick;
  params.speedKBs = speed;
  params.reportProgress = true;
  auto task = Projects::CreateEraseTask(params, callbacks_);
  if (!task) return VX_GENERAL_ERROR;
  auto tasks = std::make_unique<Projects::TaskList>(eject, true, callbacks_);
  tasks->AddTask(std::move(task));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::CloseSession(const DeviceChoice& choice) {
  RefuseWhileBusy();
  CheckIndex(choice);
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (device->CloseTrackSession(kCloseSession)) return VX_OK;
  return FailOn(*device, VX_GENERAL_ERROR);
}

int32_t Pravik::RefuseWritingSource(const MMDevice& device,
                                    const std::vector<KWideString>& written) {
  const auto* image = dynamic_cast<const DrvLib::ImageDeviceBase*>(&device);
  if (!image) return VX_OK;
  for (const KWideString& read : {image->GetImagePath(), devices_.GetImageFilePath()}) {
    for (const KWideString& file : written) {
      if (!SameFile(read, file)) continue;
      Logger().Line(u"The image would be written over its source");
      return VX_NOT_ALLOWED;
    }
  }
  return VX_OK;
}

int32_t Pravik::CreateImage(const DeviceChoice& choice, const TImageCreateData& record,
                            uint8_t mode) {
  RefuseWhileBusy();
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (!device->TestUnitReady(kReadyTimeout)) return VX_NO_MEDIUM;
  // An image file read as the disc is never written by its own copy: opening the copy would
  // empty it, and a failed copy is deleted.
  if (mode & VX_IMAGE_CREATE_COPY) {
    const KWideString image = FieldText(record.ImageFile);
    std::vector<KWideString> written{image, FieldText(record.SecondPath)};
    if (record.ImageFormat == VX_IMAGE_FORMAT_CUE_BIN) written.push_back(CueSheetPathFor(image));
    if (const int32_t result = RefuseWritingSource(*device, written)) return result;
  }
  auto task = Projects::CreateImageCreateTask(record, callbacks_, mode);
  if (!task) return VX_GENERAL_ERROR;
  // Reading changes nothing: the job neither verifies a write nor ejects.
  auto tasks = std::make_unique<Projects::TaskList>(true, true, callbacks_);
  tasks->AddTask(std::move(task));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::SetImageFilePath(const KWideString& path) {
  return devices_.SetImageFilePath(path) ? VX_OK : VX_NOT_ALLOWED;
}

int32_t Pravik::GetImageFilePath(vx_char* buffer, int32_t& length) const {
  const KWideString& path = devices_.GetImageFilePath();
  const int32_t units = path.GetLength();
  if (units >= length) {
    length = units + 1;
    return VX_BUFFER_TOO_SMALL;
  }
  *std::copy(path.str().begin(), path.str().end(), buffer) = u'\0';
  length = units;
  return VX_OK;
}

}  // namespace NewSDK
