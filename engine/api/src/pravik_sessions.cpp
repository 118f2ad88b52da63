// The engine object's disc-reading operations: sessions of a disc and of the compilation,
// files read and imported from them, their verification, and raw sector reads.
#include <chrono>
#include <cstring>

#include "api/pravik.h"
#include "core/exception.h"
#include "core/path.h"
#include "devices/disc_id.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "devices/tracks.h"
#include "filesystems/session_content_probe.h"
#include "jobs/file_runs.h"
#include "jobs/file_tasks.h"
#include "jobs/task_list.h"
#include "session_trees.h"

namespace NewSDK {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kReadyTimeout = 5000ms;

// How ReadSectors reads: whole CD sectors, or the user data.
struct SectorMode {
  uint32_t bytes;
  uint16_t perRead;
};
constexpr SectorMode kRawCD{2352, 27};
constexpr SectorMode kUserData{2048, 31};
constexpr uint8_t kReadCDAllMainData = 0xF8;  // sync, headers, user data, EDC/ECC
constexpr uint8_t kSubChannelNone = 0;
constexpr int32_t kRawReadMode = 2;

// Whether the content probe finds the first track written.
bool HoldsFileSystem(MMDevice& device) {
  DrvLib::TrackFileSystems found;
  try {
    if (FileSys::DetectTrackFileSystem(device, 1, found) != VX_OK) return false;
  } catch (const KException&) {
    return false;
  }
  return found.kind != DrvLib::TrackFileSystems::kBlank;
}

int32_t SenseResult(const MMDevice& device) {
  return DrvLib::SenseToResultCode(device.GetSenseCode());
}

}  // namespace

int32_t Pravik::OpenDiskSession(const DeviceChoice& choice, int32_t session, uint64_t& handle,
                                int32_t fileSystem) {
  handle = 0;
  RefuseWhileBusy();
  if (session == 0) {
    handle = sessions_.OpenProjectSession(CurrentProject());
    return VX_OK;
  }
  const auto device = OpenDevice(choice);
  return OpenDiscSession(*device, session, KindOfSelector(fileSystem), handle);
}

int32_t Pravik::OpenDiscSession(MMDevice& device, int32_t session, SessionTreeKind kind,
                                uint64_t& handle) {
  handle = 0;
  if (session == -1) {
    session = DrvLib::GetSessionCount(device);
    if (session == 0) return VX_OK;
  }
  // The session belongs to this drive and this disc: another disc, even in the same drive,
  // is read anew.
  DiscOrigin origin{device.GetName(),
                    std::shared_ptr<const DrvLib::IDiscID>(DrvLib::GetDiscID(device))};
  return sessions_.OpenDiscSession(
      origin, session, kind,
      [&](SessionTreeKind& found, std::unique_ptr<FileSys::Directory>& tree) -> int32_t {
        // An overwritable disc has its one track whether or not anything was written on it:
        // what its start holds tells.
        if (DrvLib::IsOverwritable(device.GetMediumType()) && !HoldsFileSystem(device)) {
          return VX_OK;
        }
        return ReadSessionTree(device, session, found, tree);
      },
      handle);
}

int32_t Pravik::ReadFileContents(const DeviceChoice& choice, uint64_t handle,
                                 const KWideString& name, int64_t offset, void* buffer,
                                 int32_t size, int32_t* read) {
  RefuseWhileBusy();
  if (offset < 0 || size <= 0 || !buffer) return VX_BAD_PARAMETER;
  const auto device = OpenDevice(choice);
  const FileSys::FSObject* node = nullptr;
  if (const int32_t result = sessions_.Resolve(handle, name, true, node)) return result;
  const int64_t got =
      Projects::ReadFileBytes(*device, *node->AsFile(), static_cast<uint64_t>(offset),
                              std::span(static_cast<uint8_t*>(buffer), static_cast<size_t>(size)));
  if (read) *read = static_cast<int32_t>(got);
  return VX_OK;
}

int32_t Pravik::ReadSectors(const DeviceChoice& choice, int32_t start, int32_t count, int32_t mode,
                            void* buffer, int32_t bufferSize) {
  RefuseWhileBusy();
  const auto device = OpenDevice(choice);
  if (!device->TestUnitReady(kReadyTimeout)) return VX_NO_MEDIUM;
  device->LoadMedium(false);
  const uint8_t medium = device->GetMediumType();
  if (medium == DrvLib::MediumType::kUnknown) return SenseResult(*device);
  if (!buffer || bufferSize == 0) return VX_NOT_ALLOWED;
  if (start < 0 || count < 0 || bufferSize < 0) return VX_BAD_PARAMETER;
  const SectorMode sector =
      (mode & 0xFF) == kRawReadMode && DrvLib::IsCD(medium) ? kRawCD : kUserData;
  // Never written past the caller's buffer.
  if (uint64_t{static_cast<uint32_t>(count)} * sector.bytes > static_cast<uint32_t>(bufferSize)) {
    return VX_BUFFER_TOO_SMALL;
  }
  DrvLib::Capacity capacity{};
  if (!device->ReadCapacity(capacity)) return VX_GENERAL_ERROR;
  const uint64_t sectors = uint64_t{capacity.lastBlock} + 1;
  if (static_cast<uint32_t>(start) >= sectors ||
      uint64_t{static_cast<uint32_t>(start)} + static_cast<uint32_t>(count) > sectors) {
    return VX_NOT_ALLOWED;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  for (int32_t done = 0; done < count;) {
    const auto n = static_cast<uint16_t>(std::min<int32_t>(sector.perRead, count - done));
    const auto into = std::span(out + size_t(done) * sector.bytes, size_t{n} * sector.bytes);
    const bool good =
        sector.bytes == kRawCD.bytes
            ? device->ReadCD(start + done, n, kReadCDAllMainData, kSubChannelNone, into)
            : device->Read10(start + done, n, into);
    if (!good) {
      std::memset(buffer, 0, static_cast<size_t>(bufferSize));
      return SenseResult(*device);
    }
    done += n;
  }
  return VX_OK;
}

int32_t Pravik::ImportFile(const DeviceChoice& choice, bool oneBurnDevice, uint64_t handle,
                           const KWideString& name, const KWideString& target,
                           const KWideString& password) {
  RefuseWhileBusy();
  if (oneBurnDevice && devices_.BurnDeviceCount() != 1) return VX_NOT_ALLOWED;
  auto device = OpenDevice(choice);
  const FileSys::Directory* folder = sessions_.FolderOf(handle);
  if (!folder) return VX_BAD_PARAMETER;
  if (!KPath::IsValidSourcePath(target, false)) return VX_INVALID_PATH;
  Projects::ImportFileRequest request;
  const FileSys::FSObject* node = nullptr;
  // A name that names nothing is the job's to report.
  if (sessions_.Resolve(handle, name, false, node) == VX_OK)
    request.source = Projects::NodeCopy(*node);
  request.destination = target;
  request.password = password;
  auto tasks = std::make_unique<Projects::TaskList>(false, false, callbacks_);
  tasks->AddTask(Projects::CreateImportFileTask(std::move(request), callbacks_));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::VerifyFile(const DeviceChoice& choice, uint64_t handle, const KWideString& path) {
  RefuseWhileBusy();
  if (devices_.BurnDeviceCount() != 1) return VX_NOT_ALLOWED;
  auto device = OpenDevice(choice);
  if (!sessions_.FolderOf(handle)) return VX_BAD_PARAMETER;
  Projects::VerifyFileRequest request;
  const FileSys::FSObject* node = nullptr;
  if (sessions_.Resolve(handle, path, false, node) == VX_OK)
    request.source = Projects::NodeCopy(*node);
  auto tasks = std::make_unique<Projects::TaskList>(false, false, callbacks_);
  tasks->AddTask(Projects::CreateVerifyFileTask(std::move(request), callbacks_));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::CheckSignature(const DeviceChoice& choice) {
  RefuseWhileBusy();
  const auto device = OpenDevice(choice);
  return device->CheckSignature();
}

}  // namespace NewSDK
