// Reading discs: sessions, folders, files, sectors, import and verification.
#include <algorithm>
#include <cstring>

#include "api/frame.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/udf/udf_session_reader.h"
#include "jobs/file_runs.h"

namespace {

using NewSDK::Pravik;

// The device of a reading export: the read device, or the named one.
NewSDK::DeviceChoice ReadDevice() { return NewSDK::DeviceChoice::Index(-2); }

KWideString OptionalText(const vx_char* text) { return text ? KWideString(text) : KWideString(); }

int32_t OpenSession(const NewSDK::DeviceChoice& choice, int32_t session, uint64_t* handle,
                    int32_t fileSystem) {
  return api::Locked([&](Pravik& e) {
    return e.OpenDiskSession(choice, session, api::Required(handle), fileSystem);
  });
}

// A contiguous file is described in runs of at most this many bytes: 524287 whole sectors.
constexpr uint64_t kMaxExtentBytes = 0x3FFFF800;

}  // namespace

VX_API VxResult OpenDiskSession(int32_t index, int32_t session, uint64_t* handle,
                                int32_t fileSystem) {
  return OpenSession(api::ByIndex(index), session, handle, fileSystem);
}

VX_API VxResult DAOpenDiskSession(const vx_char* name, int32_t session, uint64_t* handle,
                                  int32_t fileSystem) {
  return api::Unlocked(
      [&](Pravik&) { return OpenSession(api::ByName(name), session, handle, fileSystem); });
}

VX_API VxResult CloseDiskSession(uint64_t session) {
  return api::Locked([&](Pravik& e) {
    if (session == 0) return VxResult{VX_BAD_PARAMETER};
    e.Sessions().CloseSession(session);
    return VxResult{VX_OK};
  });
}

VX_API VxResult OpenDirectory(uint64_t session, const vx_char* path, uint64_t* directory) {
  return api::Locked([&](Pravik& e) {
    auto& out = api::Required(directory);
    e.RefuseWhileBusy();
    out = 0;
    return e.Sessions().OpenDirectory(session, OptionalText(path), out);
  });
}

VX_API VxResult CloseDirectory(uint64_t directory) {
  return api::Locked([&](Pravik& e) {
    if (directory == 0) return VxResult{VX_BAD_PARAMETER};
    e.Sessions().CloseDirectory(directory);
    return VxResult{VX_OK};
  });
}

VX_API VxResult ReadDirectory(uint64_t directory, int32_t index, TFileEntryData* entry) {
  return api::Idle([&](Pravik& e) {
    auto& record = api::Required(entry);
    const FileSys::Directory* folder = e.Sessions().FindDirectory(directory);
    if (!folder) return VxResult{VX_BAD_PARAMETER};
    if (index < 0 || index >= folder->GetSize()) return VxResult{VX_INVALID_DIRECTORY_INDEX};
    const FileSys::FSObject* child = folder->ChildAt(static_cast<size_t>(index));
    if (!child->FillEntry(record)) return VxResult{VX_BUFFER_TOO_SMALL};
    record.Unreadable = FileSys::HasUnreadableEntry(*child) ? 1 : 0;
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetFileEntry(const vx_char* path, TFileEntryData* entry) {
  return api::Idle([&](Pravik& e) {
    const KWideString text = api::Text(path);
    auto& record = api::Required(entry);
    return e.CurrentProject().GetFileEntryByPath(text, record);
  });
}

VX_API VxResult GetNumberOfFiles(uint64_t directory, int32_t* count) {
  return api::Locked([&](Pravik& e) {
    if (directory == 0) throw KException(VX_BAD_PARAMETER);
    auto& out = api::Required(count);
    const FileSys::Directory* folder = e.Sessions().FindDirectory(directory);
    if (!folder) return VxResult{VX_BAD_REQUEST};
    out = static_cast<int32_t>(folder->GetSize());
    return VxResult{VX_OK};
  });
}

// The volume information that the reader of a session's tree hung on its root; null without.
template <typename Attribute>
const Attribute* VolumeAttribute(Pravik& e, uint64_t session) {
  const FileSys::Directory* root = e.Sessions().FindSessionRoot(session);
  if (!root) throw KException(VX_BAD_PARAMETER);
  return dynamic_cast<const Attribute*>(root->GetAttribute(Attribute::kKey));
}

// At most the field's units, zero-padded.
template <size_t N>
void CopyText(vx_char (&field)[N], const KWideString& text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.GetWide(), std::min<size_t>(N, text.size()) * sizeof(vx_char));
}

VX_API VxResult GetISOVolumeInformation(uint64_t session, TISOVolumeInfoData* info) {
  return api::Idle([&](Pravik& e) {
    auto& record = api::Required(info);
    const auto* volume = VolumeAttribute<FileSys::ISOLib::ISOSessionInfoAttr>(e, session);
    if (!volume) return VxResult{VX_NOT_ALLOWED};
    std::memset(&record, 0, sizeof record);
    CopyText(record.VolumeLabel, volume->volumeIdentifier);
    record.VolumeDescriptorAddress = static_cast<int32_t>(volume->descriptorSector);
    record.VolumeSize = static_cast<int32_t>(volume->volumeSpaceSize);
    record.RootAddress = static_cast<int32_t>(volume->rootExtent);
    record.PathTableAddress = static_cast<int32_t>(volume->typeLPathTable);
    record.PathTableSize = static_cast<int32_t>(volume->pathTableSize);
    record.RecordingDate = FileSys::MakePackedDate(volume->rootDate);
    volume->info.ExportTo(record.ISOInfo);
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetBootVolumeInformation(uint64_t session, TBootVolumeInfoData* info) {
  return api::Idle([&](Pravik& e) {
    auto& record = api::Required(info);
    const auto* boot = VolumeAttribute<FileSys::ISOLib::BootSessionInfoAttr>(e, session);
    if (!boot) return VxResult{VX_NOT_ALLOWED};
    record.VolumeDescriptorAddress = static_cast<int32_t>(boot->descriptorSector);
    std::memcpy(record.DeveloperID, boot->entry.DeveloperID, sizeof record.DeveloperID);
    record.BootIndicator = boot->entry.BootIndicator;
    record.LoadSegment = boot->entry.LoadSegment;
    record.PlatformID = boot->entry.PlatformID;
    record.Emulation = boot->entry.Emulation;
    record.SectorCount = boot->entry.SectorCount;
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetUDFVolumeInformation(uint64_t session, TUDFVolumeInfoData* info) {
  return api::Idle([&](Pravik& e) {
    auto& record = api::Required(info);
    using FileSys::UDFLib::UDFSessionInfo;
    const auto* volume = VolumeAttribute<UDFSessionInfo>(e, session);
    if (!volume) return VxResult{VX_NOT_ALLOWED};
    std::memset(&record, 0, sizeof record);
    CopyText(record.VolumeLabel, volume->volumeLabel);
    CopyText(record.Preparer, volume->preparer);
    record.Version = volume->revision;
    // A metadata partition lies over a partition of one of the three kinds: that one counts.
    record.PartitionType = volume->partitionKind == FileSys::UDFLib::kPartitionMetadata
                               ? volume->basePartitionKind
                               : volume->partitionKind;
    const auto address = [](uint32_t sector) { return static_cast<int32_t>(sector); };
    record.MVDSAddress = address(volume->mainSequence.location);
    record.RVDSAddress = address(volume->reserveSequence.location);
    record.RootAddress = address(volume->rootDirectorySector);
    record.RootFEAddress = address(volume->rootEntrySector);
    record.PartitionAddress = address(volume->partitionStart);
    record.PartitionLength = address(volume->partitionLength);
    record.LVDAddress = address(volume->logicalVolumeDescriptorLocation);
    record.PVDAddress = address(volume->primaryVolumeDescriptorLocation);
    record.FSDAddress = address(volume->fileSetDescriptorSector);
    record.VATAddress = address(volume->vatSector);
    record.MetadataAddress = address(volume->metadataFileSector);
    record.SparingAddress = address(volume->sparingTableLocation);
    record.FileCount = address(volume->fileCount);
    record.DirCount = address(volume->directoryCount);
    record.RecordingDate = volume->recordingTime;
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetFileAllocationTable(uint64_t handle, const vx_char* name,
                                       TFileAllocationTableData* table, int32_t* size) {
  return api::Idle([&](Pravik& e) {
    const KWideString text = api::Text(name);
    auto& bytes = api::Required(size);
    const FileSys::FSObject* node = nullptr;
    if (const int32_t result = e.Sessions().Resolve(handle, text, true, node)) return result;
    const Projects::FileRuns runs = Projects::GetFileRuns(*node->AsFile());
    std::vector<TFileExtentData> extents;
    for (const Projects::FileRun& run : runs.runs) {
      for (uint64_t done = 0; done < run.bytes; done += kMaxExtentBytes) {
        const uint64_t length = std::min(kMaxExtentBytes, run.bytes - done);
        extents.push_back({static_cast<int32_t>(run.start + done / Projects::kUserDataBytes),
                           static_cast<int32_t>(length)});
      }
    }
    const size_t needed = 3 + sizeof(TFileExtentData) * extents.size();
    if (!table || bytes < 0 || static_cast<size_t>(bytes) < needed) {
      bytes = static_cast<int32_t>(needed);
      return VxResult{VX_BUFFER_TOO_SMALL};
    }
    table->EmbeddedFileOffset = static_cast<int16_t>(runs.embeddedOffset);
    table->ExtentCount = static_cast<uint8_t>(extents.size());
    // An empty file has no extents, and an empty vector may hold no array to copy from.
    if (!extents.empty()) {
      std::memcpy(reinterpret_cast<uint8_t*>(table) + 3, extents.data(),
                  sizeof(TFileExtentData) * extents.size());
    }
    return VxResult{VX_OK};
  });
}

VX_API VxResult ReadFileContents(uint64_t handle, const vx_char* name, int64_t offset, void* buffer,
                                 int32_t size, int32_t* read) {
  return api::Locked([&](Pravik& e) {
    if (handle == 0 || !buffer || size == 0) return VxResult{VX_BAD_PARAMETER};
    return e.ReadFileContents(ReadDevice(), handle, api::Text(name), offset, buffer, size, read);
  });
}

VX_API VxResult DAReadFileContents(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                                   int64_t offset, void* buffer, int32_t size, int32_t* read) {
  return api::Locked([&](Pravik& e) {
    if (handle == 0 || !buffer || size == 0) return VxResult{VX_BAD_PARAMETER};
    const auto device = api::ByName(deviceName);
    return e.ReadFileContents(device, handle, api::Text(name), offset, buffer, size, read);
  });
}

VX_API VxResult ReadSectors(int32_t index, int32_t startSector, int32_t count, int32_t readMode,
                            void* buffer, int32_t bufferSize) {
  return api::Locked([&](Pravik& e) {
    return e.ReadSectors(api::ByIndex(index), startSector, count, readMode, buffer, bufferSize);
  });
}

VX_API VxResult DAReadSectors(const vx_char* name, int32_t startSector, int32_t count,
                              int32_t readMode, void* buffer, int32_t bufferSize) {
  return api::Locked([&](Pravik& e) {
    return e.ReadSectors(api::ByName(name), startSector, count, readMode, buffer, bufferSize);
  });
}

VX_API VxResult ImportFile(uint64_t handle, const vx_char* name, const vx_char* targetPath) {
  return ImportFileEx(handle, name, targetPath, nullptr);
}

VX_API VxResult ImportFileEx(uint64_t handle, const vx_char* name, const vx_char* targetPath,
                             const vx_char* password) {
  return api::Locked([&](Pravik& e) {
    const KWideString source = api::Text(name);
    const KWideString target = KWideString(api::Text(targetPath));
    return e.ImportFile(ReadDevice(), true, handle, source, target, OptionalText(password));
  });
}

VX_API VxResult DAImportFile(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                             const vx_char* targetPath) {
  return DAImportFileEx(deviceName, handle, name, targetPath, nullptr);
}

VX_API VxResult DAImportFileEx(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                               const vx_char* targetPath, const vx_char* password) {
  return api::Locked([&](Pravik& e) {
    const auto device = api::ByName(deviceName);
    const KWideString source = api::Text(name);
    const KWideString target = api::Text(targetPath);
    return e.ImportFile(device, false, handle, source, target, OptionalText(password));
  });
}

VX_API VxResult VerifyFile(uint64_t handle, const vx_char* path) {
  return api::Locked(
      [&](Pravik& e) { return e.VerifyFile(ReadDevice(), handle, api::Text(path)); });
}

VX_API VxResult DAVerifyFile(const vx_char* deviceName, uint64_t handle, const vx_char* path) {
  return api::Locked([&](Pravik& e) {
    const auto device = api::ByName(deviceName);
    return e.VerifyFile(device, handle, api::Text(path));
  });
}

VX_API VxResult CheckSignature(void) {
  return api::Locked([&](Pravik& e) { return e.CheckSignature(ReadDevice()); });
}

VX_API VxResult DACheckSignature(const vx_char* deviceName) {
  return api::Locked([&](Pravik& e) { return e.CheckSignature(api::ByName(deviceName)); });
}
