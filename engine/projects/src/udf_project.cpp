// The UDF and ISO/UDF projects: their options and the layout of their session.
#include "projects/udf_project.h"

#include <algorithm>
#include <cstring>

#include "core/callbacks.h"
#include "core/exception.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "filesystems/burn_items.h"
#include "filesystems/iso/iso_builder.h"
#include "filesystems/udf/udf_session_reader.h"
#include "iso_options.h"
#include "jobs/post_burn_tasks.h"
#include "jobs/verifiers.h"
#include "projects/players_order.h"

namespace Projects {
namespace {

using FileSys::UDFLib::UDFBuilder;
using FileSys::UDFLib::UDFBuilderParams;

// MMC-6 7.5.4.12: Mode 1 data, set before anything is asked of the medium.
constexpr uint8_t kMode1DataBlock = 8;
// A track written other than track-at-once begins with two seconds of pregap, and the tail
// gets two sectors more.
constexpr uint32_t kPregapSectors = 150;
constexpr uint32_t kDAOTailSectors = 2;
// A CD track has at least this many sectors.
constexpr uint32_t kShortestCDTrack = 300;
constexpr uint32_t kVolumeDescriptorStart = 16;
// The bridge disc's ISO path tables follow the UDF anchor at 256.
constexpr uint32_t kISOAreaStart = 257;
// The recognition sequence and the volume structures of the first session's places (through
// the integrity sequence at 64): whole ECC blocks and BD clusters.
constexpr uint16_t kFixedPlaceSectors = 96;

// A DVD or BD recorded in sequence gets its track's end padded to a whole ECC block (16
// sectors) or cluster (32 sectors).
uint32_t RecordingUnit(uint8_t medium) {
  if (!DrvLib::IsWritable(medium) || DrvLib::IsWrittenInPlace(medium)) return 1;
  if (DrvLib::IsDVD(medium)) return 16;
  return DrvLib::IsBD(medium) ? 32 : 1;
}

}  // namespace

// ---- UDFProject

UDFProject::UDFProject(CallBacks& callbacks) : DataProject(callbacks), udf_(DefaultUDFOptions()) {}

UDFProject::~UDFProject() = default;

int32_t UDFProject::ClearAll() {
  importedKind_ = -1;
  return DataProject::ClearAll();
}

int32_t UDFProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  defaultsApplied_ = true;
  return VX_OK;
}

uint16_t UDFProject::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kWriteMethod | OptionBit::kFinalize |
         OptionBit::kVerify | OptionBit::kEject;
}

uint64_t UDFProject::GetImageSize() {
  return IsPrepared() ? uint64_t{imageSectors_} * FileSys::kSectorSize : 0;
}

int32_t UDFProject::ImportSession(const Directory& root) {
  if (const int32_t result = DataProject::ImportSession(root)) return result;
  // The session reader records the partition kind on the root; a tree of another file system
  // has none.
  const auto* info = dynamic_cast<const FileSys::UDFLib::UDFSessionInfo*>(
      root.GetAttribute(FileSys::UDFLib::UDFSessionInfo::kKey));
  importedKind_ = info ? info->partitionKind : -1;
  return VX_OK;
}

int32_t UDFProject::SetUDFOptions(const TUDFOptionsExData& requested) {
  TUDFOptionsExData options = requested;
  if (options.IsAvchdDisc != 0 && TakesAvchdDiscs()) options.Version = VX_UDF_250;
  switch (importedKind_) {
    case FileSys::UDFLib::kPartitionPhysical:
    case FileSys::UDFLib::kPartitionVirtual:
      // The session goes on in the partition the disc has.
      if (options.PartitionType == VX_UDF_SPARABLE || options.Version >= VX_UDF_250) {
        return VX_NOT_ALLOWED;
      }
      break;
    case -1:
    case FileSys::UDFLib::kPartitionSparable:
    case FileSys::UDFLib::kPartitionMetadata:
      break;
    default:
      return VX_GENERAL_ERROR;
  }
  // The revision and the partition kind shape the whole layout: one made before stands for
  // other options.
  if (std::memcmp(&udf_, &options, sizeof udf_) != 0) ClearPrepared();
  udf_ = options;
  return VX_OK;
}

int32_t UDFProject::GetUDFOptions(TUDFOptionsExData& options) const {
  options = udf_;
  return VX_OK;
}

std::unique_ptr<UDFBuilder> UDFProject::CreateUDFLayout(uint32_t reserved) {
  const PravikProjectOptions& options = Options();
  const TFileTimeExData& times = GetFileTimeEx();
  UDFBuilderParams params;
  params.creation = {times.UseCreation != 0, times.Creation};
  params.datesOn = times.Enabled != 0;
  params.options = udf_;
  params.volumeLabel = FieldText(options.VolumeLabel);
  params.sixteenBitNames = true;
  params.reservedBlocks = reserved;
  params.fixedPlaces = inPlace_;
  params.recordingUnit = recordingUnit_;
  auto builder = FileSys::UDFLib::CreateUDFBuilder(LayoutRoot(), Image(), params);
  fixedPlaces_ = builder->UsesFixedPlaces();
  return builder;
}

void UDFProject::SortFiles(FileList& files) {
  if (InPlayersOrder()) {
    std::stable_sort(files.begin(), files.end(),
                     [](const File* a, const File* b) { return BlurayFileBefore(*a, *b); });
  }
  DataProject::SortFiles(files);
}

DataProject::FileList UDFProject::PlaceFiles(UDFBuilder& builder, uint32_t start, uint32_t pad) {
  FileList files;
  CollectFiles(files, LayoutRoot());
  builder.AddStreamDirectories(files);
  const uint32_t head = builder.GetNextSector() - start;
  const uint32_t end = builder.AssignFiles(files);
  // The partition's own files and the last anchor follow the pad.
  builder.Pad(pad);
  Image().SetTailStart(int64_t{end} + pad);
  Image().ExtendImage(head);
  return files;
}

void UDFProject::LayoutPass(uint32_t start, uint32_t pad) {
  FileSys::FileSysImage& image = Image();
  image.Clear();
  image.SetStart(start);
  auto builder = CreateUDFLayout(0);
  builder->SetVRSLocation(start + kVolumeDescriptorStart);
  const FileList files = PlaceFiles(*builder, start, pad);
  builder->Build();
  BuildBurnItems(image, files, pad);
}

int32_t UDFProject::TooMuchData(uint32_t, uint32_t, uint32_t) { return VX_TOO_MUCH_DATA; }

int32_t UDFProject::Prepare(DrvLib::MMDevice& device, bool emptyAllowed) {
  // The layout is made anew from here on: a pass that fails, or a session that does not fit,
  // leaves none standing.
  ClearPrepared();
  playersTree_ = InPlayersOrder() ? PlayersTree(GetRoot()) : nullptr;
  if (!emptyAllowed) {
    if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
  } else if (const int32_t result = RefuseUnreadableEntries()) {
    return result;
  }
  imageSectors_ = 0;
  const PravikProjectOptions& options = Options();
  const uint8_t medium = device.GetMediumType();
  inPlace_ = DrvLib::IsWrittenInPlace(medium);
  recordingUnit_ = RecordingUnit(medium);
  DrvLib::ConfigureWriteParams(device, false, false, false, medium, kMode1DataBlock, {}, {});
  uint32_t start = 0;
  if (options.AutoErase != 1) {
    if (const int32_t result =
            DrvLib::GetNextWritableAddress(device, start, Callbacks().GetLogger())) {
      return result;
    }
  }
  const bool dao = options.WriteMethod != VX_WRITE_METHOD_TAO;
  uint32_t pad = 0;
  while (true) {
    LayoutPass(start, pad);
    if (dao) {
      Image().Items().AddFront(CreatePregapItem(kPregapSectors, FileSys::kSectorSize));
      Image().ExtendImage2(Image().GetTailSize() + kDAOTailSectors);
    }
    imageSectors_ = Image().GetSize();
    // A CD track is laid out again with the missing sectors after the files.
    if (!DrvLib::IsCD(medium) || imageSectors_ >= kShortestCDTrack || pad != 0) break;
    pad = kShortestCDTrack - imageSectors_;
  }
  const uint32_t free = DrvLib::GetMediumFreeSize(device);
  const uint32_t total = DrvLib::GetMediumSize(device);
  if ((start != 0 ? free : total) < imageSectors_) return TooMuchData(start, free, total);
  SetPrepared(device, medium);
  return VX_OK;
}

int32_t UDFProject::PrepareForDevice(DrvLib::MMDevice& device) { return Prepare(device, false); }

int32_t UDFProject::CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  PostBurnTaskList postBurn;
  // Volume structures named at fixed places are copied there with the recognition sequence.
  const uint16_t head = fixedPlaces_ ? kFixedPlaceSectors : Rewrite32Task::kSectors;
  if (auto rewrite = CreateRewrite32Task(Image(), head)) postBurn.push_back(std::move(rewrite));
  postBurn.push_back(CreateWriteAVDPs(Image()));
  return CreateDataTAOTasks(*this, Options(), device, tasks, params, std::move(postBurn));
}

int32_t UDFProject::CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                   const WriteTaskParams& params) {
  return CreateDataDAOTasks(*this, Options(), device, tasks, params, imageSectors_);
}

std::unique_ptr<IVerifier> UDFProject::CreateVerifier() {
  return CreateDataVerifier(LayoutRoot(), VerifiedNames::UDF, Callbacks());
}

// ---- ISOUDFProject

ISOUDFProject::ISOUDFProject(CallBacks& callbacks) : UDFProject(callbacks) {
  InitialBootEntry(bootInfo_);
}

ISOUDFProject::~ISOUDFProject() = default;

int32_t ISOUDFProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                   const KWideString& name, int32_t savePath,
                                   const platform::files::Status& status) {
  if (info_.isoLevel != VX_ISO_LEVEL_3 && status.size > kLargestSingleExtentFile) {
    return VX_FILE_TOO_BIG;
  }
  return UDFProject::AddHostFile(folder, sourcePath, name, savePath, status);
}

int32_t ISOUDFProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  defaultsApplied_ = true;
  DefaultISOVolume(bootInfo_, info_);
  return VX_OK;
}

uint16_t ISOUDFProject::GetOptionMask() const {
  return UDFProject::GetOptionMask() | OptionBit::kJoliet | OptionBit::kBoot |
         OptionBit::kRockRidge;
}

int32_t ISOUDFProject::PrepareForDevice(DrvLib::MMDevice& device) { return Prepare(device, true); }

// The ISO side's names, level and texts are part of the layout: a layout made before does not
// stand for the new volume information.
int32_t ISOUDFProject::SetISOInfoEx(const TISOInfoExData& record) {
  ClearPrepared();
  info_.ImportFrom(record);
  return VX_OK;
}

int32_t ISOUDFProject::GetISOInfoEx(TISOInfoExData& record) const {
  info_.ExportTo(record);
  return VX_OK;
}

int32_t ISOUDFProject::SetBootInfoEx(const TBootInfoExData& info) {
  bootInfo_ = info;
  return VX_OK;
}

int32_t ISOUDFProject::GetBootInfoEx(TBootInfoExData& info) const {
  info = bootInfo_;
  return VX_OK;
}

void ISOUDFProject::LayoutPass(uint32_t start, uint32_t pad) {
  FileSys::FileSysImage& image = Image();
  image.Clear();
  image.SetStart(start);
  FileSys::ISOLib::ISOBuilder isoBuilder(LayoutRoot(), ISOLayoutOptions());
  const uint32_t descriptors = isoBuilder.GetVolumeDescriptorCount();
  const uint32_t pathTables = isoBuilder.GetPathTableSectors();
  const uint32_t directories = isoBuilder.GetDirectorySectors();
  // The UDF recognition sequence follows the ISO volume descriptors; the ISO tables and
  // directories lie in the blocks the UDF layout keeps after its first anchor.
  auto builder = CreateUDFLayout(pathTables + directories);
  builder->SetVRSLocation(start + kVolumeDescriptorStart + descriptors);
  const FileList files = PlaceFiles(*builder, start, pad);
  builder->Build();
  isoBuilder.SetPathTableStart(start + kISOAreaStart);
  isoBuilder.SetDirectoryStart(start + kISOAreaStart + pathTables);
  // The last anchor, the session's last sector, lies outside the ISO volume.
  isoBuilder.SetVolumeSpace(0, start + image.GetSize() - 1);
  isoBuilder.WriteToImage(image);
  BuildBurnItems(image, files, pad);
}

FileSys::ISOLib::ISOBuildOptions ISOUDFProject::ISOLayoutOptions() const {
  const PravikProjectOptions& options = Options();
  FileSys::ISOLib::ISOBuildOptions iso;
  iso.volumeLabel = FieldText(options.VolumeLabel);
  iso.joliet = options.JolietFileSystem != 0;
  iso.rockRidge = options.RockRidgeFileSystem != 0;
  iso.info = info_;
  iso.bootable = false;
  iso.fixedDates = ToFixedDates(GetFileTimeEx());
  return iso;
}

int32_t ISOUDFProject::TooMuchData(uint32_t start, uint32_t free, uint32_t total) {
  Callbacks().GetLogger().Printf(
      u"Error. Too much data for ISO_UDF project.\n\t\t\t\t\t\t\t\t   Session offset == %d\n"
      u"\t\t\t\t\t\t\t\t   Image size == %d\n\t\t\t\t\t\t\t\t   Free blocks == %d\n"
      u"\t\t\t\t\t\t\t\t   Total blocks == %d\n",
      static_cast<int32_t>(start), static_cast<int32_t>(Image().GetSize()),
      static_cast<int32_t>(free), static_cast<int32_t>(total));
  return VX_TOO_MUCH_DATA;
}

std::unique_ptr<IVerifier> ISOUDFProject::CreateVerifier() {
  // Below 2.50 a reader of the disc sees the UDF tree first; from it, the ISO side's names.
  if (UDFOptions().Version < VX_UDF_250) return UDFProject::CreateVerifier();
  const auto names =
      Options().JolietFileSystem != 0 ? VerifiedNames::Joliet : VerifiedNames::ISO9660;
  return CreateDataVerifier(LayoutRoot(), names, Callbacks());
}

}  // namespace Projects
