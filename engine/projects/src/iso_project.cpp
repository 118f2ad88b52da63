// The data disc: its options and the layout of its session.
#include "projects/iso_project.h"

#include <algorithm>
#include <cstring>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/local_files.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "filesystems/burn_items.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/iso_builder.h"
#include "jobs/verifiers.h"

namespace Projects {
namespace {

using FileSys::ISOLib::ISOBuilder;
using FileSys::ISOLib::ISOBuildOptions;

// Above this a file needs ISO level 3, whose records may describe it in several extents.
constexpr uint64_t kLargestSingleExtentFile = 0x80000000;
// The data block type of Mode 1 data (MMC-6 7.5.4.12), which the recorder is set to before
// anything is asked of the medium.
constexpr uint8_t kMode1DataBlock = 8;
// A session-at-once track begins with two seconds of pregap.
constexpr uint32_t kPregapSectors = 150;
// With PadDataTracks a track has at least this many sectors.
constexpr uint32_t kShortestPaddedTrack = 300;

template <size_t N>
void SetField(vx_char (&field)[N], std::u16string_view text) {
  std::fill_n(field, N, u'\0');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

FileSys::ISOLib::FixedDates ToFixedDates(const TFileTimeExData& times) {
  FileSys::ISOLib::FixedDates dates;
  dates.creation = {times.UseCreation != 0, times.Creation};
  dates.modification = {times.UseModification != 0, times.Modification};
  dates.access = {times.UseAccess != 0, times.Access};
  dates.enabled = times.Enabled != 0;
  return dates;
}

}  // namespace

ISOProject::ISOProject(CallBacks& callbacks) : DataProject(callbacks) {
  // Until the defaults are given: leave the developer id and the indicator as they are.
  SetUnchangedText(bootInfo_.DeveloperID);
  bootInfo_.BootIndicator = kUnchangedByte;
  bootInfo_.LoadSegment = 0x7C0;
  bootInfo_.PlatformID = VX_BOOT_PLATFORM_X86;
  bootInfo_.Emulation = VX_BOOT_EMULATION_FLOPPY_144;
  bootInfo_.SectorCount = 1;
}

ISOProject::~ISOProject() = default;

int32_t ISOProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                const KWideString& name, int32_t savePath,
                                const platform::files::Status& status) {
  if (info_.isoLevel != VX_ISO_LEVEL_3 && status.size > kLargestSingleExtentFile) {
    return VX_FILE_TOO_BIG;
  }
  return DataProject::AddHostFile(folder, sourcePath, name, savePath, status);
}

int32_t ISOProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  defaultsApplied_ = true;
  SetField(bootInfo_.DeveloperID, u"Harbelund Dev");
  bootInfo_.BootIndicator = 1;
  bootInfo_.LoadSegment = 0x7C0;
  bootInfo_.PlatformID = VX_BOOT_PLATFORM_X86;
  bootInfo_.Emulation = VX_BOOT_EMULATION_NONE;
  bootInfo_.SectorCount = 1;
  info_.dataPreparerIdentifier = u"Pravik     ";
  info_.publisherIdentifier = u"Pravik      ";
  return VX_OK;
}

uint16_t ISOProject::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kWriteMethod | OptionBit::kJoliet | OptionBit::kBoot |
         OptionBit::kFinalize | OptionBit::kVerify | OptionBit::kEject | OptionBit::kRockRidge |
         OptionBit::kPadDataTracks;
}

uint64_t ISOProject::GetImageSize() {
  return IsPrepared() ? uint64_t{imageSectors_} * FileSys::kSectorSize : 0;
}

int32_t ISOProject::SetISOInfoEx(const TISOInfoExData& record) {
  ClearPrepared();
  info_.ImportFrom(record);
  return VX_OK;
}

int32_t ISOProject::GetISOInfoEx(TISOInfoExData& record) const {
  info_.ExportTo(record);
  return VX_OK;
}

// The boot catalog is written from the entry when the session is laid out: another entry
// takes that layout away, so that no burn writes the one before; the same entry keeps it.
int32_t ISOProject::SetBootInfoEx(const TBootInfoExData& info) {
  if (std::memcmp(&bootInfo_, &info, sizeof info) != 0) ClearPrepared();
  bootInfo_ = info;
  return VX_OK;
}

int32_t ISOProject::GetBootInfoEx(TBootInfoExData& info) const {
  info = bootInfo_;
  return VX_OK;
}

ISOBuildOptions ISOProject::BuildOptions() const {
  const PravikProjectOptions& options = Options();
  ISOBuildOptions build;
  build.volumeLabel = FieldText(options.VolumeLabel);
  build.joliet = options.JolietFileSystem != 0;
  build.rockRidge = options.RockRidgeFileSystem != 0;
  build.info = info_;
  build.bootable = options.Bootable != 0;
  build.bootImagePath = FieldText(options.BootImage);
  build.bootEntry = bootInfo_;
  build.fixedDates = ToFixedDates(GetFileTimeEx());
  return build;
}

void ISOProject::Layout(uint32_t start) {
  FileSys::FileSysImage& image = Image();
  image.SetStart(start);
  ISOBuilder builder(GetRoot(), BuildOptions());
  const uint32_t descriptors = builder.GetVolumeDescriptorCount();
  const uint32_t pathTables = builder.GetPathTableSectors();
  const uint32_t head = FileSys::ISOLib::kSystemAreaSectors + descriptors + pathTables +
                        builder.GetDirectorySectors();
  const uint64_t sectors = uint64_t{head} + GetRoot().GetFileSectorCount();
  // Sector numbers are 32 bits on every medium; a tree that large fits none.
  if (uint64_t{start} + sectors > 0xFFFFFFFFu) throw KException(VX_TOO_MUCH_DATA);
  imageSectors_ = static_cast<uint32_t>(sectors);
  const uint32_t pathTableStart = start + FileSys::ISOLib::kSystemAreaSectors + descriptors;
  builder.SetPathTableStart(pathTableStart);
  builder.SetDirectoryStart(pathTableStart + pathTables);
  builder.SetVolumeSpace(0, start + imageSectors_);
  image.SetTailStart(int64_t{start} + imageSectors_);
  FileList files;
  CollectFiles(files, GetRoot());
  AssignAddresses(files, start + head);
  image.ExtendImage(head);
  BuildBurnItems(files);
  builder.WriteToImage(image);
}

int32_t ISOProject::PrepareForDevice(DrvLib::MMDevice& device) {
  if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
  Image().Clear();
  imageSectors_ = 0;
  const PravikProjectOptions& options = Options();
  const uint8_t medium = device.GetMediumType();
  DrvLib::ConfigureWriteParams(device, false, false, false, medium, kMode1DataBlock, {}, {});
  // A rewritable disc that the burn erases first is written from its start; any other is
  // continued where it can be written.
  uint32_t start = 0;
  if (options.AutoErase != 1 || !DrvLib::IsRewritable(medium)) {
    if (const int32_t result =
            DrvLib::GetNextWritableAddress(device, start, Callbacks().GetLogger())) {
      return result;
    }
  }
  Layout(start);
  if (options.WriteMethod != VX_WRITE_METHOD_TAO) {
    Image().Items().AddFront(CreatePregapItem(kPregapSectors, FileSys::kSectorSize));
  }
  if (imageSectors_ < kShortestPaddedTrack && options.PadDataTracks == 1) {
    imageSectors_ += Image().ExtendImage2(kShortestPaddedTrack - imageSectors_);
  }
  const uint32_t capacity =
      start != 0 ? DrvLib::GetMediumFreeSize(device) : DrvLib::GetMediumSize(device);
  if (capacity < imageSectors_) return VX_TOO_MUCH_DATA;
  SetPrepared(device, medium);
  return VX_OK;
}

std::unique_ptr<IBurnItem> ISOProject::CreateFileItem(const File& file) {
  const auto* part = dynamic_cast<const PartialFileAttr*>(file.GetAttribute(PartialFileAttr::kKey));
  if (part) {
    return CreateFilePartItem(file, Callbacks(), part->offset,
                              static_cast<uint64_t>(file.GetSize()));
  }
  return CreateWholeFileItem(file, Callbacks());
}

void ISOProject::BuildBurnItems(const FileList& files) {
  BurnItemList& items = Image().Items();
  items.Add(CreateFileSysItem(Image(), FileSysItem::Area::Head));
  for (const File* file : files) items.Add(CreateFileItem(*file));
  items.Add(CreateFileSysItem(Image(), FileSysItem::Area::Tail));
}

std::unique_ptr<IVerifier> ISOProject::CreateVerifier() {
  // The files are reported under the names of the tree that a reader of the disc sees first.
  const auto names =
      Options().JolietFileSystem != 0 ? VerifiedNames::Joliet : VerifiedNames::ISO9660;
  return CreateDataVerifier(GetRoot(), names, Callbacks());
}

}  // namespace Projects
