/*
 * Holds the options common to projects and the rules for reading and changing them. Each project
 * type tells through GetOptionMask which options it uses; GetOptions hides the others behind
 * unchanged values, and SetOptions ignores them on the way in. An unchanged value means "leave as
 * it is" throughout, so a record can carry just a few changes. A real change reaches the derived
 * project through OptionsChanged, and loading from a file takes the same path. Two free functions
 * at the end derive file systems and write parameters from a project and its options.
 */
#include "projects/project.h"

#include <algorithm>
#include <cstring>

#include "core/callbacks.h"
#include "devices/disc_id.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "projects/options_file.h"
#include "projects/support.h"

namespace Projects {
namespace {

constexpr int32_t kSectorBytes = 2048;

// Both arrays share N, so copying between fields of different sizes does not compile.
template <size_t N>
void CopyText(vx_char (&to)[N], const vx_char (&from)[N]) {
  // Up to the terminator; a text without one inside its field keeps its last unit for it.
  size_t n = 0;
  while (n + 1 < N && from[n] != u'\0') ++n;
  // Units after the new terminator keep their old content, so a reader must stop at the
  // terminator.
  std::copy_n(from, n, to);
  to[n] = u'\0';
}

bool Taken(uint8_t value) { return value != kUnchangedByte; }
uint8_t AsSwitch(uint8_t value) { return value != 0 ? 1 : 0; }

}  // namespace

PravikProjectOptions UnchangedOptions() {
  PravikProjectOptions o;
  // Also sets any padding bytes, which matter because SetOptions compares whole records with
  // memcmp.
  std::memset(&o, 0, sizeof o);
  SetUnchangedText(o.VolumeLabel);
  SetUnchangedText(o.BootImage);
  o.WriteMethod = o.CacheSize = o.NCopies = kUnchangedInt;
  o.JolietFileSystem = o.Bootable = o.Finalize = o.TestBurn = o.PerformOPC = o.VerifyAfterBurn =
      o.UnderrunProtection = o.EjectAfterBurn = o.AutoErase = o.RockRidgeFileSystem =
          o.PadDataTracks = kUnchangedByte;
  return o;
}

IProject::IProject(CallBacks& callbacks)
    : FileSys::FileTree(&callbacks), callbacks_(callbacks), options_(UnchangedOptions()) {}

IProject::~IProject() = default;

// The base has nothing to prepare and accepts any device. A project that builds items for a medium
// overrides this, as RAWProject does.
bool IProject::IsPreparedFor(DrvLib::MMDevice&) const { return true; }

uint8_t IProject::GetImageMediumType() const { return DrvLib::MediumType::kCDRW; }

bool IProject::HasImportedDisc() const {
  // Multisession support is a separate interface beside this class, so a project without it simply
  // reports no imported disc.
  const auto* multisession = dynamic_cast<const ISupportMultisession*>(this);
  return multisession && multisession->HasImportedDisc();
}

PravikProjectOptions IProject::GetOptions() const {
  PravikProjectOptions o = options_;
  const uint16_t mask = GetOptionMask();
  // PerformOPC, TestBurn, UnderrunProtection, CacheSize and NCopies have no bit tested here or in
  // SetOptions, and so pass for each project type.
  const auto unused = [mask](uint16_t bit) { return (mask & bit) == 0; };
  if (unused(OptionBit::kBoot)) {
    o.Bootable = kUnchangedByte;
    SetUnchangedText(o.BootImage);
  }
  if (unused(OptionBit::kEject)) o.EjectAfterBurn = kUnchangedByte;
  if (unused(OptionBit::kFinalize)) o.Finalize = kUnchangedByte;
  if (unused(OptionBit::kJoliet)) o.JolietFileSystem = kUnchangedByte;
  if (unused(OptionBit::kVerify)) o.VerifyAfterBurn = kUnchangedByte;
  if (unused(OptionBit::kVolumeLabel)) SetUnchangedText(o.VolumeLabel);
  if (unused(OptionBit::kWriteMethod)) o.WriteMethod = kUnchangedInt;
  if (unused(OptionBit::kRockRidge)) o.RockRidgeFileSystem = kUnchangedByte;
  if (unused(OptionBit::kPadDataTracks)) o.PadDataTracks = kUnchangedByte;
  // This one depends on the project's state and not on the mask: with an imported disc, erasing is
  // not on offer.
  if (HasImportedDisc()) o.AutoErase = kUnchangedByte;
  return o;
}

int32_t IProject::SetOptions(const PravikProjectOptions& in) {
  // Kept to find out whether anything really changed, and to hand the old values to
  // OptionsChanged.
  const PravikProjectOptions before = options_;
  PravikProjectOptions& o = options_;
  const uint16_t mask = GetOptionMask();
  const auto used = [mask](uint16_t bit) { return (mask & bit) != 0; };

  // A method outside the range is skipped without an error, and the old one stays.
  if (used(OptionBit::kWriteMethod) && in.WriteMethod >= VX_WRITE_METHOD_TAO &&
      in.WriteMethod <= VX_WRITE_METHOD_DAO96) {
    o.WriteMethod = in.WriteMethod;
  }
  if (used(OptionBit::kBoot) && Taken(in.Bootable)) o.Bootable = AsSwitch(in.Bootable);
  if (used(OptionBit::kEject) && Taken(in.EjectAfterBurn)) {
    o.EjectAfterBurn = AsSwitch(in.EjectAfterBurn);
  }
  if (used(OptionBit::kFinalize) && Taken(in.Finalize)) o.Finalize = AsSwitch(in.Finalize);
  if (used(OptionBit::kJoliet) && Taken(in.JolietFileSystem)) {
    o.JolietFileSystem = AsSwitch(in.JolietFileSystem);
  }
  if (Taken(in.PerformOPC)) o.PerformOPC = AsSwitch(in.PerformOPC);
  if (Taken(in.TestBurn)) o.TestBurn = AsSwitch(in.TestBurn);
  if (Taken(in.UnderrunProtection)) o.UnderrunProtection = AsSwitch(in.UnderrunProtection);
  if (used(OptionBit::kVerify) && Taken(in.VerifyAfterBurn)) {
    o.VerifyAfterBurn = AsSwitch(in.VerifyAfterBurn);
  }
  if (used(OptionBit::kBoot) && !IsUnchangedText(in.BootImage)) CopyText(o.BootImage, in.BootImage);
  if (used(OptionBit::kVolumeLabel) && !IsUnchangedText(in.VolumeLabel)) {
    CopyText(o.VolumeLabel, in.VolumeLabel);
  }
  if (in.CacheSize != kUnchangedInt) {
    // Rounded down to whole sectors. With a minimum below it, 10,000,000 gives 4882 sectors, or
    // 9,998,336 bytes.
    o.CacheSize = in.CacheSize <= kMinimumCacheSize ? kMinimumCacheSize
                                                    : in.CacheSize / kSectorBytes * kSectorBytes;
  }
  if (in.NCopies != kUnchangedInt) o.NCopies = in.NCopies;
  // The erase switch is cleared whatever the caller passed, the unchanged value included.
  if (HasImportedDisc()) {
    // A disc whose session the project continues is never erased.
    o.AutoErase = 0;
  } else if (Taken(in.AutoErase)) {
    o.AutoErase = AsSwitch(in.AutoErase);
  }
  if (used(OptionBit::kRockRidge) && Taken(in.RockRidgeFileSystem)) {
    o.RockRidgeFileSystem = AsSwitch(in.RockRidgeFileSystem);
  }
  if (used(OptionBit::kPadDataTracks) && Taken(in.PadDataTracks)) {
    o.PadDataTracks = AsSwitch(in.PadDataTracks);
  }
  // Setting the same values again does not call the hook, so a project that drops its prepared
  // state there keeps it.
  if (std::memcmp(&before, &o, sizeof o) != 0) OptionsChanged(before);
  return VX_OK;
}

void IProject::OptionsChanged(const PravikProjectOptions&) {}

int32_t IProject::SaveOptionsToFile(const KWideString& path) {
  // Saves the masked view, so switches the project does not use are written as 255 and leave the
  // target alone when loaded.
  return SaveProjectOptions(GetOptions(), path);
}

int32_t IProject::LoadOptionsFromFile(const KWideString& path) {
  PravikProjectOptions loaded;
  if (const int32_t result = LoadProjectOptions(loaded, path)) return result;
  // Values from a file pass the same mask and range checks as those from a caller.
  return SetOptions(loaded);
}

void IProject::SetFileTimeEx(const TFileTimeExData& times) {
  // Equal times return early, so the tree is not reported as changed for nothing.
  if (std::memcmp(&times, &fileTimes_, sizeof times) == 0) return;
  fileTimes_ = times;
  TreeChanged();
}

int32_t IProject::SetFileUserParam(const KWideString& path, int64_t value) {
  const int32_t result = SetFileUserParamByPath(path, value);
  // Only a parameter that was really set counts as a change of the tree.
  if (result == VX_OK) TreeChanged();
  return result;
}

ISupportMultisession::~ISupportMultisession() = default;

void ISupportMultisession::SetImportedDiscID(std::unique_ptr<DrvLib::IDiscID> id) {
  // Takes ownership; an identifier held before is destroyed.
  importedDisc_ = std::move(id);
}

DrvLib::TrackFileSystems GetProjectFileSystem(const IProject& project) {
  DrvLib::TrackFileSystems found;
  switch (project.GetProjectType()) {
    case VX_PROJECT_DATA:
      found.kind = DrvLib::TrackFileSystems::kISO9660;
      break;
    case VX_PROJECT_UDF_DVD:
    case VX_PROJECT_BLURAY:
      found.kind = DrvLib::TrackFileSystems::kUDF;
      break;
    case VX_PROJECT_ISO_UDF:
      found.kind = DrvLib::TrackFileSystems::kISO9660AndUDF;
      break;
    // Project types without a case above, such as audio and raw, report no file system.
    default:
      found.kind = DrvLib::TrackFileSystems::kNone;
      break;
  }
  // Asked for through the interface, so a project without compression and encryption keeps the
  // defaults of the result.
  if (const auto* compression = dynamic_cast<const ISupportCompressEncrypt*>(&project)) {
    TCompressEncryptData data{};
    data.Compression = data.Encryption = kUnchangedByte;
    compression->GetCompressEncrypt(data);
    found.compressed = data.Compression != 0;
    found.encrypted = data.Encryption != 0;
  }
  return found;
}

WriteTaskParams WriteParamsFromOptions(const PravikProjectOptions& options,
                                       DrvLib::MMDevice& device) {
  WriteTaskParams params;
  // Any non-zero byte counts as on, in this and the next three switches.
  params.testWrite = options.TestBurn != 0;
  params.finalize = options.Finalize != 0;
  params.underrunProtection = options.UnderrunProtection != 0;
  params.performOPC = options.PerformOPC != 0;
  uint32_t speed = 0;
  // Speed 0 stands for a device that cannot tell its write speed.
  params.writeSpeed = device.GetWriteSpeed(speed) ? speed : 0;
  // Start address and close are the same for all callers; a project adjusts the returned record
  // where it needs to, as RAWProject does with finalize.
  params.startAddress = 0;
  params.close = true;
  return params;
}

}  // namespace Projects
