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
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/compress_encrypt_item.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"
#include "iso_options.h"
#include "jobs/verifiers.h"

namespace Projects {
namespace {

using FileSys::ISOLib::ISOBuilder;
using FileSys::ISOLib::ISOBuildOptions;

// The data block type of Mode 1 data (MMC-6 7.5.4.12), which the recorder is set to before
// anything is asked of the medium.
constexpr uint8_t kMode1DataBlock = 8;
// A session-at-once track begins with two seconds of pregap.
constexpr uint32_t kPregapSectors = 150;
// With PadDataTracks a track has at least this many sectors.
constexpr uint32_t kShortestPaddedTrack = 300;
// The files' session of a compressed disc begins with the marker and 31 zero sectors; on a
// disc written in place the room for the structures is rounded up to whole blocks of this
// many.
constexpr uint32_t kMarkerArea = 32;
constexpr std::string_view kMarker = "PRAVIK";
constexpr uint8_t kEncryptedFlag = 'e';
constexpr uint8_t kCompressedFlag = 'c';

uint64_t SectorsOf(uint64_t bytes) {
  return (bytes + FileSys::kSectorSize - 1) / FileSys::kSectorSize;
}

}  // namespace

FileSys::ISOLib::FixedDates ToFixedDates(const TFileTimeExData& times) {
  FileSys::ISOLib::FixedDates dates;
  dates.creation = {times.UseCreation != 0, times.Creation};
  dates.modification = {times.UseModification != 0, times.Modification};
  dates.access = {times.UseAccess != 0, times.Access};
  dates.enabled = times.Enabled != 0;
  return dates;
}

void InitialBootEntry(TBootInfoExData& boot) {
  // Until the defaults are given: leave the developer id and the indicator as they are.
  SetUnchangedText(boot.DeveloperID);
  boot.BootIndicator = kUnchangedByte;
  boot.LoadSegment = 0x7C0;
  boot.PlatformID = VX_BOOT_PLATFORM_X86;
  boot.Emulation = VX_BOOT_EMULATION_FLOPPY_144;
  boot.SectorCount = 1;
}

void DefaultISOVolume(TBootInfoExData& boot, FileSys::ISOLib::ISOInfoEx& info) {
  SetField(boot.DeveloperID, u"Harbelund Dev");
  boot.BootIndicator = 1;
  boot.LoadSegment = 0x7C0;
  boot.PlatformID = VX_BOOT_PLATFORM_X86;
  boot.Emulation = VX_BOOT_EMULATION_NONE;
  boot.SectorCount = 1;
  info.dataPreparerIdentifier = u"Pravik     ";
  info.publisherIdentifier = u"Pravik      ";
}

ISOProject::ISOProject(CallBacks& callbacks) : DataProject(callbacks) {
  InitialBootEntry(bootInfo_);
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
  DefaultISOVolume(bootInfo_, info_);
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

ISOBuildOptions DataTrackOptions(const PravikProjectOptions& options,
                                 const FileSys::ISOLib::ISOInfoEx& info,
                                 const TFileTimeExData& times) {
  ISOBuildOptions build;
  build.volumeLabel = FieldText(options.VolumeLabel);
  build.joliet = options.JolietFileSystem != 0;
  build.rockRidge = options.RockRidgeFileSystem != 0;
  build.info = info;
  build.bootable = false;
  build.fixedDates = ToFixedDates(times);
  return build;
}

ISOBuildOptions ISOProject::BuildOptions() const {
  const PravikProjectOptions& options = Options();
  ISOBuildOptions build = DataTrackOptions(options, info_, GetFileTimeEx());
  build.bootable = options.Bootable != 0;
  build.bootImagePath = FieldText(options.BootImage);
  build.bootEntry = bootInfo_;
  return build;
}

uint32_t ISOProject::MeasureHead() const {
  const ISOBuilder builder(const_cast<Directory&>(GetRoot()), BuildOptions());
  return FileSys::ISOLib::kSystemAreaSectors + builder.GetVolumeDescriptorCount() +
         builder.GetPathTableSectors() + builder.GetDirectorySectors();
}

uint32_t ISOProject::Layout(FileSys::FileSysImage& image, uint32_t start, bool withFiles,
                            uint32_t minimumHead) {
  image.SetStart(start);
  ISOBuilder builder(GetRoot(), BuildOptions());
  const uint32_t descriptors = builder.GetVolumeDescriptorCount();
  const uint32_t pathTables = builder.GetPathTableSectors();
  const uint32_t head = std::max(minimumHead, FileSys::ISOLib::kSystemAreaSectors + descriptors +
                                                  pathTables + builder.GetDirectorySectors());
  const uint64_t sectors = uint64_t{head} + GetRoot().GetFileSectorCount();
  // Sector numbers are 32 bits on every medium; a tree that large fits none.
  if (uint64_t{start} + sectors > 0xFFFFFFFFu) throw KException(VX_TOO_MUCH_DATA);
  imageSectors_ = static_cast<uint32_t>(sectors);
  const uint32_t pathTableStart = start + FileSys::ISOLib::kSystemAreaSectors + descriptors;
  builder.SetPathTableStart(pathTableStart);
  builder.SetDirectoryStart(pathTableStart + pathTables);
  builder.SetVolumeSpace(0, start + imageSectors_);
  image.SetTailStart(int64_t{start} + imageSectors_);
  image.ExtendImage(head);
  if (withFiles) {
    FileList files;
    CollectFiles(files, GetRoot());
    AssignAddresses(files, start + head);
    BuildBurnItems(image, files);
  }
  builder.WriteToImage(image);
  return head;
}

void ISOProject::WriteMarker(FileSys::FileSysImage& image) const {
  FileSys::SectorPtr sector = FileSys::NewSector();
  std::copy(kMarker.begin(), kMarker.end(), sector->begin());
  (*sector)[6] = encrypt_ ? kEncryptedFlag : 0;
  (*sector)[7] = compress_ ? kCompressedFlag : 0;
  image.Write(image.GetStart(), std::move(sector), true);
}

int32_t ISOProject::PrepareForDevice(DrvLib::MMDevice& device) {
  if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
  Image().Clear();
  filesImage_.Clear();
  storedSizes_.clear();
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
  if (compress_) {
    if (const int32_t result = PrepareCompressed(device, medium, start)) return result;
    SetPrepared(device, medium);
    return VX_OK;
  }
  // A later session of a disc written in place is made visible by copying its first 32
  // sectors over the disc's first 32 (the post-burn rewrite): no session keeps files there, or
  // that copy would destroy them. A DVD-RW burned open is formatted for restricted overwrite
  // before it is written, so its first session is one of these too.
  const bool inPlace = DrvLib::IsWrittenInPlace(medium) ||
                       (medium == DrvLib::MediumType::kDVDRWSequential && options.Finalize != 1);
  Layout(Image(), start, true, inPlace ? kMarkerArea : 0);
  if (encrypt_) WriteMarker(Image());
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

bool ISOProject::StructuresOverRoom(uint8_t medium) {
  // A disc written in place has no session to add: its structures go over room at the start
  // of the files, which a rewritable DVD makes of its first session too.
  return (DrvLib::IsDVD(medium) && DrvLib::IsRewritable(medium)) || DrvLib::IsOverwritable(medium);
}

int32_t ISOProject::PrepareCompressed(DrvLib::MMDevice& device, uint8_t medium, uint32_t start) {
  FileList files;
  CollectFiles(files, GetRoot());
  // What a burn that ended early recorded is no longer true.
  for (File* file : files) file->RemoveAttribute(SizeOnDiscAttr::kKey);
  uint32_t room = kMarkerArea;
  if (StructuresOverRoom(medium)) {
    // The structures go over room that the files' session leaves for them.
    const uint32_t head = Layout(filesImage_, start, false);
    room = (head + kMarkerArea - 1) / kMarkerArea * kMarkerArea;
  } else {
    filesImage_.SetStart(start);
  }
  filesImage_.ExtendImage(room);
  const uint64_t fileSectors = AssignAddresses(files, start + room);
  imageSectors_ = static_cast<uint32_t>(std::min<uint64_t>(room + fileSectors, 0xFFFFFFFFu));
  filesImage_.SetTailStart(FileSys::FileSysImage::kNoTail);
  WriteMarker(filesImage_);
  BuildBurnItems(filesImage_, files);
  // How much the files take is known only once they are compressed; what cannot fit even if
  // each took one sector is refused now, the rest when the burn reaches the disc's end.
  const uint64_t least = uint64_t{room} + files.size() + MeasureHead();
  const uint32_t capacity =
      start != 0 ? DrvLib::GetMediumFreeSize(device) : DrvLib::GetMediumSize(device);
  if (capacity != FileSys::IImage::kUnknownSize && capacity < least) return VX_TOO_MUCH_DATA;
  return VX_OK;
}

int32_t ISOProject::LayoutStructuresSession(DrvLib::MMDevice& device, uint32_t start) {
  // The directories are built with the sizes the files have on the disc.
  FileList files;
  CollectFiles(files, GetRoot());
  std::vector<int64_t> sizes;
  sizes.reserve(files.size());
  uint64_t filesEnd = 0;
  for (File* file : files) {
    sizes.push_back(file->GetSize());
    auto* stored = dynamic_cast<SizeOnDiscAttr*>(file->GetAttribute(SizeOnDiscAttr::kKey));
    if (!stored) {
      // Never written: the file has no data on the disc.
      stored = &GetSizeOnDiscAttr(*file);
      file->SetAddress(0);
    }
    file->SetSize(static_cast<int64_t>(stored->size));
    if (stored->size != 0) {
      filesEnd =
          std::max(filesEnd, uint64_t(uint32_t(file->GetAddress())) + SectorsOf(stored->size));
    }
  }
  const auto restore = [&] {
    for (size_t i = 0; i < files.size(); ++i) {
      storedSizes_[files[i]] = static_cast<uint64_t>(std::max<int64_t>(files[i]->GetSize(), 0));
      files[i]->SetSize(sizes[i]);
      files[i]->RemoveAttribute(SizeOnDiscAttr::kKey);
    }
  };
  int32_t result = VX_OK;
  try {
    const uint32_t room = filesImage_.GetHeadSize();
    const bool overRoom = start == filesImage_.GetStart() && filesEnd > start;
    FileSys::FileSysImage& image = Image();
    image.Clear();
    image.SetStart(start);
    ISOBuilder builder(GetRoot(), BuildOptions());
    const uint32_t descriptors = builder.GetVolumeDescriptorCount();
    const uint32_t pathTables = builder.GetPathTableSectors();
    const uint32_t head = FileSys::ISOLib::kSystemAreaSectors + descriptors + pathTables +
                          builder.GetDirectorySectors();
    const uint32_t sectors = std::max(head, room);
    // The volume reaches to its last sector, be that a file's or the structures' own.
    const uint64_t volumeEnd = std::max<uint64_t>(uint64_t{start} + sectors, filesEnd);
    const uint32_t capacity = DrvLib::GetMediumSize(device);
    if ((overRoom && head > room) || volumeEnd > 0xFFFFFFFFu ||
        (capacity != FileSys::IImage::kUnknownSize && capacity != 0 &&
         uint64_t{start} + sectors > capacity)) {
      result = VX_TOO_MUCH_DATA;
    } else {
      const uint32_t pathTableStart = start + FileSys::ISOLib::kSystemAreaSectors + descriptors;
      builder.SetPathTableStart(pathTableStart);
      builder.SetDirectoryStart(pathTableStart + pathTables);
      builder.SetVolumeSpace(0, static_cast<uint32_t>(volumeEnd));
      image.ExtendImage(sectors);
      image.SetTailStart(int64_t{start} + sectors);
      WriteMarker(image);
      BuildBurnItems(image, {});
      builder.WriteToImage(image);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

std::unique_ptr<IBurnItem> ISOProject::CreateFileItem(const File& file) {
  const auto* part = dynamic_cast<const PartialFileAttr*>(file.GetAttribute(PartialFileAttr::kKey));
  if (IsStored()) {
    // The project owns its tree's nodes; the item records where the file went and its size.
    return std::make_unique<CompressEncryptItem>(const_cast<File&>(file), Callbacks(),
                                                 part ? part->offset : 0, compress_, level_,
                                                 encrypt_, PasswordKey(password_));
  }
  if (part) {
    return CreateFilePartItem(file, Callbacks(), part->offset,
                              static_cast<uint64_t>(file.GetSize()));
  }
  return CreateWholeFileItem(file, Callbacks());
}

void ISOProject::BuildBurnItems(FileSys::FileSysImage& image, const FileList& files) {
  DataProject::BuildBurnItems(image, files, 0);
}

int32_t ISOProject::SetCompressEncrypt(const TCompressEncryptData& data) {
  ClearPrepared();
  if (data.Compression != kUnchangedByte) {
    compress_ = data.Compression != 0;
    const int32_t level = data.CompressionLevel;  // a packed field: no reference to it
    level_ = std::clamp(level, 0, 9);
  }
  if (data.Encryption != kUnchangedByte) {
    encrypt_ = data.Encryption != 0;
    password_ = KWideString::FromAnsi(data.Password ? std::string_view(data.Password) : "");
  }
  return VX_OK;
}

int32_t ISOProject::GetCompressEncrypt(TCompressEncryptData& data) const {
  data.Compression = compress_ ? 1 : 0;
  data.CompressionLevel = level_;
  data.Encryption = encrypt_ ? 1 : 0;
  data.Password = nullptr;
  return VX_OK;
}

uint8_t ISOProject::GetImageMediumType() const {
  return compress_ ? DrvLib::MediumType::kDVDPlusRW : DrvLib::MediumType::kCDRW;
}

std::unique_ptr<IVerifier> ISOProject::CreateVerifier() {
  // The files are reported under the names of the tree that a reader of the disc sees first.
  const auto names =
      Options().JolietFileSystem != 0 ? VerifiedNames::Joliet : VerifiedNames::ISO9660;
  if (!IsStored()) return CreateDataVerifier(GetRoot(), names, Callbacks());
  // The files are read back through the decoder: what is compared is what they were.
  const StoredLayout layout = compress_ && encrypt_ ? StoredLayout::CompressedEncrypted
                              : compress_           ? StoredLayout::Compressed
                                                    : StoredLayout::Encrypted;
  WrittenFileOpener opener = [this, layout, key = PasswordKey(password_)](
                                 DrvLib::MMDevice& device,
                                 const File& file) -> std::unique_ptr<IReader> {
    uint64_t stored = static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
    if (compress_) {
      const auto found = storedSizes_.find(&file);
      stored = found != storedSizes_.end() ? found->second : 0;
    }
    const auto first = static_cast<uint32_t>(std::max(file.GetAddress(), 0));
    return CreateStoredFileReader(std::make_unique<DiscStoredSource>(device, first, stored), layout,
                                  key);
  };
  return CreateDataVerifier(GetRoot(), names, Callbacks(), std::move(opener));
}

}  // namespace Projects
