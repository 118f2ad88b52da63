// The Blu-ray project: the players' file order, the UDF revision each medium takes, and the
// session information of the tree.
#include "projects/bluray_project.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/local_files.h"
#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_builder2.h"
#include "iso_options.h"
#include "jobs/task_list.h"
#include "projects/bdr_pow_allocator.h"

namespace Projects {
namespace {

using FileSys::UDFLib::UDFSessionInfo;

constexpr uint16_t kRevision250 = 0x0250;
constexpr uint16_t kRevision260 = 0x0260;
// The session information of an empty tree: the root takes the first unique id, and UDF 2.3.6
// keeps ids 1-15 for the root and the system streams.
constexpr uint64_t kFirstUniqueId = 16;
// The pseudo-overwrite map keeps composed sectors in BD clusters.
constexpr uint32_t kClusterSectors = 32;
// MMC-6 7.5.4.11: the data block type of 2048-byte user data.
constexpr uint8_t kMode1DataBlock = 8;

FileSys::UDFLib::AllocAttributes& AllocOf(FileSys::FSObject& node) {
  using FileSys::UDFLib::AllocAttributes;
  if (auto* alloc = dynamic_cast<AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey))) {
    return *alloc;
  }
  node.AddAttribute(AllocAttributes::kKey, std::make_unique<AllocAttributes>());
  return *dynamic_cast<AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey));
}

}  // namespace

BlurayProject::BlurayProject(CallBacks& callbacks) : UDFProject(callbacks) {}

BlurayProject::~BlurayProject() = default;

// ---- The tree and its session information

void BlurayProject::NumberNode(FileSys::FSObject& node) {
  AllocOf(node).SetUniqueID(session_.nextUniqueId++);
}

int32_t BlurayProject::ClearAll() {
  if (const int32_t result = UDFProject::ClearAll()) return result;
  imported_ = false;
  earlier_.reset();
  session_ = UDFSessionInfo();
  session_.revision = kRevision260;
  session_.partitionKind = FileSys::UDFLib::kPartitionPhysical;
  session_.fileCount = 0;
  session_.directoryCount = 1;
  session_.nextUniqueId = kFirstUniqueId;
  AllocOf(GetRoot()).SetUniqueID(kFirstUniqueId);
  return VX_OK;
}

int32_t BlurayProject::CreateDir(Directory& folder, const KWideString& name) {
  if (const FileSys::FSObject* existing = folder.FindChild(name)) {
    if (!existing->IsFile()) return VX_OK;
    if (const int32_t result = RemoveFile(folder, folder.Find(name))) return result;
  }
  if (const int32_t result = UDFProject::CreateDir(folder, name)) return result;
  if (FileSys::Directory* made = folder.FindDirectory(name)) NumberNode(*made);
  ++session_.directoryCount;
  MarkChanged(folder);
  return VX_OK;
}

int32_t BlurayProject::RemoveDir(Directory& folder, Position position) {
  FileSys::FSObject* child = folder.ChildAt(position);
  Directory* removed = child ? child->AsDirectory() : nullptr;
  if (!removed) return VX_INVALID_SOURCE_PATH;
  for (Position inner = removed->End(); inner-- > removed->Begin();) {
    const bool isFile = removed->ChildAt(inner)->IsFile();
    if (const int32_t result = isFile ? RemoveFile(*removed, inner) : RemoveDir(*removed, inner)) {
      return result;
    }
  }
  if (session_.directoryCount > 0) --session_.directoryCount;
  MarkChanged(folder);
  MarkFreed(*removed);
  return DeleteNode(folder, position);
}

int32_t BlurayProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                   const KWideString& name, int32_t savePath,
                                   const platform::files::Status& status) {
  return AddOver(
      folder, sourcePath, name, savePath, [&](Directory& target, const KWideString& entryName) {
        return UDFProject::AddHostFile(target, sourcePath, entryName, VX_SAVE_PATH_NONE, status);
      });
}

int32_t BlurayProject::AddFileEx(Directory& folder, const KWideString& sourcePath,
                                 const KWideString& name, int32_t savePath, int64_t offset,
                                 int64_t length) {
  return AddOver(folder, sourcePath, name, savePath,
                 [&](Directory& target, const KWideString& entryName) {
                   return UDFProject::AddFileEx(target, sourcePath, entryName, VX_SAVE_PATH_NONE,
                                                offset, length);
                 });
}

int32_t BlurayProject::AddOver(Directory& folder, const KWideString& sourcePath,
                               const KWideString& name, int32_t savePath,
                               const std::function<int32_t(Directory&, const KWideString&)>& add) {
  // The folder the file goes into is the one a save-path mode makes: a name taken there is
  // looked for there.
  Directory* target = &folder;
  if (savePath != VX_SAVE_PATH_NONE) {
    target = MakeDestinationDirs(folder, ExtractFilePath(sourcePath), savePath);
    if (!target) return VX_INVALID_DESTINATION_PATH;
  }
  const KWideString entryName = DiscNameOf(name);
  if (const FileSys::FSObject* existing = target->FindChild(entryName)) {
    // The new file takes the name: the old one, or a folder of that name, goes.
    const Position at = target->Find(entryName);
    const int32_t removed = existing->IsFile() ? RemoveFile(*target, at) : RemoveDir(*target, at);
    if (removed != VX_OK) return removed;
  }
  if (const int32_t result = add(*target, entryName)) return result;
  if (FileSys::File* added = target->FindFile(entryName)) NumberNode(*added);
  ++session_.fileCount;
  MarkChanged(*target);
  return VX_OK;
}

int32_t BlurayProject::RemoveFile(Directory& folder, Position position) {
  const FileSys::FSObject* removed = folder.ChildAt(position);
  if (!removed) return VX_INVALID_SOURCE_PATH;
  if (session_.fileCount > 0) --session_.fileCount;
  MarkChanged(folder);
  MarkFreed(*removed);
  return DeleteNode(folder, position);
}

int32_t BlurayProject::MoveNode(Directory& folder, Position position, Directory& target,
                                const KWideString& name) {
  FileSys::FSObject* moved = folder.ChildAt(position);
  if (!moved) return VX_INVALID_SOURCE_PATH;
  // Its entry names its new parent, and a folder's parent entry is among its identifiers.
  AllocOf(*moved).writeEntry = true;
  if (!moved->IsFile()) AllocOf(*moved).writeData = true;
  if (const int32_t result = UDFProject::MoveNode(folder, position, target, name)) return result;
  MarkChanged(folder);
  MarkChanged(target);
  return VX_OK;
}

int32_t BlurayProject::SetFileAttr(FileSys::FSObject& node, int32_t attributes) {
  if (const int32_t result = UDFProject::SetFileAttr(node, attributes)) return result;
  AllocOf(node).writeEntry = true;
  return VX_OK;
}

int32_t BlurayProject::SetFileTimes(FileSys::FSObject& node, const FileSys::FileTimes& times) {
  if (const int32_t result = UDFProject::SetFileTimes(node, times)) return result;
  AllocOf(node).writeEntry = true;
  return VX_OK;
}

void BlurayProject::MarkChanged(FileSys::FSObject& folder) {
  FileSys::UDFLib::AllocAttributes& alloc = AllocOf(folder);
  alloc.writeEntry = true;
  alloc.writeData = true;
}

void BlurayProject::MarkFreed(const FileSys::FSObject& node) {
  using FileSys::UDFLib::AllocAttributes;
  if (!earlier_ || !earlier_->metadataFile) return;
  const auto* alloc =
      dynamic_cast<const AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey));
  if (!alloc || !alloc->entryRecorded) return;
  // The entry's block of the metadata partition: its place in the metadata file's extents.
  uint64_t before = 0;
  for (const FileSys::Extent& extent : earlier_->metadataFile->extents.Extents()) {
    const uint64_t sectors =
        (uint64_t{extent.Bytes()} + FileSys::kSectorSize - 1) / FileSys::kSectorSize;
    if (alloc->entrySector >= extent.start && alloc->entrySector - extent.start < sectors) {
      const uint64_t block = before + alloc->entrySector - extent.start;
      std::vector<uint32_t>& bitmap = session_.metadataBitmap;
      if (bitmap.size() <= block / 32) bitmap.resize(block / 32 + 1, 0xFFFFFFFF);
      bitmap[block / 32] |= 1u << (block % 32);
      return;
    }
    before += sectors;
  }
}

// ---- Options

int32_t BlurayProject::SetDefaultOptions() {
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  if (const int32_t result = ClearAll()) return result;
  TUDFOptionsExData udf = UDFOptions();
  udf.Version = kRevision250;
  udf.PartitionType = VX_UDF_PHYSICAL;
  udf.WriteFileStreams = 0;
  UDFProject::SetUDFOptions(udf);
  Options().JolietFileSystem = 0;
  Options().Finalize = 1;
  return VX_OK;
}

int32_t BlurayProject::SetIgnoreFileExist(bool) { return VX_NOT_FOR_PROJECT_TYPE; }

uint16_t BlurayProject::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kVerify | OptionBit::kEject;
}

bool BlurayProject::IsMediumSupported(uint8_t mediumCode) const {
  if (DrvLib::IsBD(mediumCode)) return true;
  return DrvLib::IsDVD(mediumCode) && UDFOptions().IsAvchdDisc != 0;
}

uint8_t BlurayProject::GetImageMediumType() const {
  return UDFOptions().Version == kRevision260 ? DrvLib::MediumType::kBDR
                                              : DrvLib::MediumType::kBDRE;
}

int32_t BlurayProject::SetUDFOptions(const TUDFOptionsExData& options) {
  if ((options.Version != kRevision250 && options.Version != kRevision260) ||
      options.PartitionType == VX_UDF_SPARABLE) {
    return VX_NOT_ALLOWED;
  }
  TUDFOptionsExData stored = options;
  if (imported_) stored.Version = session_.revision;
  if (stored.Version == kRevision260) stored.PartitionType = VX_UDF_PHYSICAL;
  if (stored.IsAvchdDisc != 0) stored.Version = kRevision250;
  return UDFProject::SetUDFOptions(stored);
}

int32_t BlurayProject::ImportSession(const Directory& root) {
  UDFSessionInfo info;
  if (const auto* found =
          dynamic_cast<const UDFSessionInfo*>(root.GetAttribute(UDFSessionInfo::kKey))) {
    info = *found;
  }
  if (info.revision != kRevision250 && info.revision != kRevision260) {
    Callbacks().GetLogger().Printf(u"UDF 2.50 or UDF 2.60 required, but UDF %ls found.\n",
                                   FileSys::UDFLib::FormatUDFRevision(info.revision));
    return VX_INCOMPATIBLE_SESSION;
  }
  if (const int32_t result = UDFProject::ImportSession(root)) return result;
  SetField(Options().VolumeLabel, info.volumeLabel.str());
  session_ = info;
  earlier_ = info;
  imported_ = true;
  TUDFOptionsExData udf = UDFOptions();
  udf.Version = info.revision;
  udf.PartitionType = info.partitionKind == FileSys::UDFLib::kPartitionMetadata
                          ? VX_UDF_PHYSICAL
                          : static_cast<int32_t>(info.partitionKind);
  UDFProject::SetUDFOptions(udf);
  return VX_OK;
}

// ---- The layout

int32_t BlurayProject::WrongRevision(const char16_t* text) {
  Callbacks().GetLogger().Printf(u"%ls\n", KWideString(text));
  return VX_INVALID_UDF_VERSION;
}

int32_t BlurayProject::PrepareForDevice(DrvLib::MMDevice& device) {
  ClearPrepared();
  if (GetRoot().GetSize() == 0) return VX_NOT_ALLOWED;
  const TUDFOptionsExData& udf = UDFOptions();
  const uint8_t medium = device.GetMediumType();
  if (DrvLib::IsRewritable(medium)) {
    if (udf.Version != kRevision250 || udf.PartitionType != VX_UDF_PHYSICAL) {
      return WrongRevision(u"Only UDF 2.50 physical partition should be recorded on BD-RE");
    }
  } else {
    bool notEmpty = false;
    if (const int32_t result = DrvLib::IsDiscNotEmpty(device, &notEmpty)) return result;
    if (notEmpty) {
      if (device.IsPOWSupported()) {
        if (udf.Version != kRevision260 || udf.PartitionType != VX_UDF_PHYSICAL) {
          return WrongRevision(
              u"Only UDF 2.60 physical partition should be recorded in SRM+POW mode.");
        }
      } else if (udf.Version != kRevision250) {
        return WrongRevision(u"UDF 2.50 should be recorded in SRM-POW mode");
      }
    }
  }
  if (udf.Version == kRevision260) return PrepareBDRLayout(device);
  // UDF 2.50: the UDF project's layout, in the players' order.
  return Prepare(device, false);
}

int32_t BlurayProject::PrepareBDRLayout(DrvLib::MMDevice& device) {
  if (const int32_t result = RefuseUnreadableEntries()) return result;
  const TUDFOptionsExData& udf = UDFOptions();
  if (udf.Version != kRevision260 || udf.PartitionType != VX_UDF_PHYSICAL) {
    return VX_GENERAL_ERROR;
  }
  const uint8_t medium = device.GetMediumType();
  DrvLib::ConfigureWriteParams(device, false, false, false, medium, kMode1DataBlock, {}, {});
  DropPlayersTree();
  powItems_.Clear();
  powMap_.reset();
  if (const int32_t result = ReadBDRTrackSpaces(device, tracks_)) return result;
  if (tracks_.empty()) return VX_GENERAL_ERROR;
  // A blank disc is formatted by the job before it is written, which gives its spare areas
  // their room: the layout ends where the formatted disc will, its last sector holding the
  // closing anchor.
  if (BDRTrackSpace& blank = tracks_.front();
      tracks_.size() == 1 && blank.nextWritable == 0 && blank.lastRecorded < 0) {
    DrvLib::FormatCapacity capacity;
    if (device.GetFormatCapacity(capacity) && capacity.fullFormatBlocks != 0 &&
        capacity.fullFormatBlocks < static_cast<uint32_t>(blank.size)) {
      blank.size = static_cast<int32_t>(capacity.fullFormatBlocks);
    }
  }
  // The whole disc is one logical space: the map covers it, from sector 0 to the last track's
  // end.
  powMap_ = std::make_unique<FileSys::FileSysImage2>(static_cast<uint32_t>(tracks_.back().End()),
                                                     kClusterSectors);
  FileSys::UDFLib::UDFBuilder2Params params;
  const TFileTimeExData& times = GetFileTimeEx();
  params.creation = {times.UseCreation != 0, times.Creation};
  params.datesOn = times.Enabled != 0;
  params.revision = kRevision260;
  params.volumeLabel = FieldText(Options().VolumeLabel);
  params.writeFileStreams = udf.WriteFileStreams != 0;
  const char* implementation = reinterpret_cast<const char*>(udf.ImplementationID);
  params.implementation.assign(implementation,
                               ::strnlen(implementation, sizeof udf.ImplementationID));
  params.earlier = earlier_ ? &*earlier_ : nullptr;
  params.session = &session_;
  params.items = &powItems_;
  params.callbacks = &Callbacks();
  try {
    auto builder = FileSys::UDFLib::CreateUDFBuilder2(
        GetRoot(), *powMap_, std::make_unique<BDRPOWImageAllocator>(tracks_), params);
    builder->Build();
  } catch (const KException& error) {
    powMap_.reset();
    powItems_.Clear();
    if (!error.Message().str().empty()) Callbacks().GetLogger().Printf(u"%ls\n", error.Message());
    return error.Code();
  }
  SetPrepared(device, medium);
  return VX_OK;
}

int32_t BlurayProject::CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                      const WriteTaskParams& params) {
  if (UDFOptions().Version == kRevision250)
    return UDFProject::CreateTAOTasks(device, tasks, params);
  if (!powMap_) return VX_NOT_ALLOWED;
  tasks.AddTask(CreatePOWJob(params, tracks_, powMap_.get(),
                             static_cast<uint32_t>(Options().CacheSize), Callbacks()));
  return VX_OK;
}

int32_t BlurayProject::CreateDAOTasks(DrvLib::MMDevice&, TaskList&, const WriteTaskParams&) {
  return VX_NOT_IMPLEMENTED;
}

}  // namespace Projects
