#pragma once
// The records and enumerations that the tools exchange with the engine component. The
// enumerations travel to the engine as their ordinals unless a converter says otherwise.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace framework::sdk {

// A set of enumeration members, member i being bit i.
template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  constexpr bool Contains(E m) const { return (bits_ >> static_cast<unsigned>(m)) & 1u; }
  constexpr void Include(E m) { bits_ |= 1u << static_cast<unsigned>(m); }
  constexpr void Exclude(E m) { bits_ &= ~(1u << static_cast<unsigned>(m)); }
  constexpr void Set(E m, bool on) { on ? Include(m) : Exclude(m); }
  constexpr uint32_t Bits() const { return bits_; }
  static constexpr EnumSet FromBits(uint32_t bits) {
    EnumSet set;
    set.bits_ = bits;
    return set;
  }
  constexpr bool operator==(const EnumSet&) const = default;

 private:
  uint32_t bits_ = 0;
};

enum class TProjectType {
  ptAudio,
  ptCue,
  ptData,
  ptVCD,
  ptSVCD,
  ptVideoDVD,
  ptUDFDVD,
  ptISOUDF,
  ptBluray,
  ptMixedMode,
  ptRaw,
  ptNone
};

enum class TMediumTypeCode {
  mtcUnknown,
  mtcCD_ROM,
  mtcCD_R,
  mtcCD_RW,
  mtcDVD_ROM,
  mtcDVD_R,
  mtcDVD_RAM,
  mtcDVD_RW_RO,
  mtcDVD_RW,
  mtcDVD_RW_SR,
  mtcDVD_PLUS_RW,
  mtcDVD_PLUS_R,
  mtcDD_CD_ROM,
  mtcDD_CD_R,
  mtcDD_CD_RW,
  mtcDVD_RDL_Plus,
  mtcDVD_RWDL_Plus,
  mtcDVD_MRDL,
  mtcBluray_R,
  mtcBluray_RE,
  mtcBluray_ROM,
  mtcBluray_R_RRM,
  mtcHD_DVD_R,
  mtcHD_DVD_RW,
  mtcHD_DVD_ROM,
  mtcHD_DVD_RAM,
  mtcHD_DVD_R_DL,
  mtcHD_DVD_RW_DL
};

enum class TExtendedMediumType {
  emtCD_ROM,
  emtCD_ROM_XA,
  emtCD_Audio,
  emtCD_MixedMode,
  emtCD_Enhanced,
  emtCD_Multisession,
  emtDVD,
  emtBD,
  emtHDDVD
};

enum class TMediumStatus { mtEmptyDisk, mtIncompleteDisk, mtCompleteDisk, mtOther };
enum class TSessionStatus {
  ssEmptySession,
  ssIncompleteSession,
  ssDamagedSession,
  ssCompleteSession
};

struct TMediumInfo {
  QString MediumType;
  TMediumStatus MediumStatus = TMediumStatus::mtOther;
  double MediumSize = 0;
  double MediumUsedSize = 0;
  double MediumFreeSize = 0;
  int FirstSession = 0;
  int LastSession = 0;
  int FirstTrack = 0;
  int LastTrack = 0;
  TSessionStatus LastSessionStatus = TSessionStatus::ssEmptySession;
  TMediumTypeCode MediumTypeCode = TMediumTypeCode::mtcUnknown;
  TExtendedMediumType ExtendedMediumType = TExtendedMediumType::emtCD_ROM;
  QString UPCEANCode;
};

enum class TBurningOptionSwitch {
  osJolietFileSystem,
  osBootable,
  osFinalize,
  osTestBurn,
  osPerformOPC,
  osVerifyAfterBurn,
  osUnderrunProtection,
  osEjectAfterBurn,
  osAutoErase,
  osRockRidgeFileSystem,
  osPadDataTracks
};
using TBurningOptionSwitches = EnumSet<TBurningOptionSwitch>;

enum class TWriteMethod { wmTAO, wmDAO, wmDAO96, wmDefault };

// How a disc copy reads its source: each sector's user data, whole sectors, or whole sectors
// with their 96 bytes of sub-channel.
enum class TReadMode { rmUserData, rmRaw, rmRawSubchannel };

struct TBurningOptions {
  QString VolumeLabel;
  TWriteMethod WriteMethod = TWriteMethod::wmDefault;
  TBurningOptionSwitches Switches;
  QString BootImage;
  // Bytes. Wider than the engine's field, which takes at most INT32_MAX rounded down to whole
  // sectors: a setting of several GiB must not wrap to a negative size.
  int64_t CacheSize = 0;
  int Copies = 1;
};

enum class TISOLevel { ilLevel1, ilLevel2, ilLevel3, ilLevelRomeo };

struct TISOInfo {
  TISOLevel Level = TISOLevel::ilLevel2;
  bool AddSuffix = false;
  bool AllowManyDirectories = false;
  bool AllowLowercaseNames = false;
  bool AllowLongISO9660Names = false;
  QString AbstractFileIdentifier;
  QString ApplicationIdentifier;
  QString BiblioIdentifier;
  QString CopyrightFileIdentifier;
  QString DataPreparerIdentifier;
  QString PublisherIdentifier;
  QString SetIdentifier;
  QString SystemIdentifier;
};

enum class TBootPlatformID { bp80x86, bpPowerPC, bpMac };
enum class TBootEmulation { beNone, be12MB, be144MB, be288MB, beHDD };

struct TBootInfo {
  bool BootIndicator = false;
  QString DeveloperID;
  int LoadSegment = 0x07C0;
  TBootPlatformID PlatformID = TBootPlatformID::bp80x86;
  int SectorCount = 1;
  TBootEmulation Emulation = TBootEmulation::beNone;
};

enum class TUDFVersion { uv102, uv150, uv200, uv201, uv250, uv260 };
enum class TUDFPartition { upPhysical, upVirtual, upSparable };

struct TUDFOptions {
  TUDFVersion Version = TUDFVersion::uv102;
  TUDFPartition PartitionType = TUDFPartition::upPhysical;
  bool IsAvchdDisc = false;
};

enum class TFileAttribute {
  ftReadOnly,
  ftHidden,
  ftSystem,
  ftDirectory,
  ftArchive,
  ftAdvancedHidden,
  ftAll
};
using TFileAttributes = EnumSet<TFileAttribute>;

enum class TSavePath { spDontSavePath, spWholePath, spParentDirOnly };

struct TFileEntry {
  QString FileName;
  QString FilePath;
  QString FileOrigin;
  int Address = 0;
  int64_t FileSize = 0;
  uint32_t FileSizeHigh = 0;
  uint32_t FileSizeLow = 0;
  QDateTime DateTime;
  QDateTime CreationTime;
  QDateTime AccessTime;
  TFileAttributes Attrib;
  int64_t UserParam = 0;
  // Read from a disc: the engine could not read the entry whole (a file whose entry did not
  // read, a folder of which some or all of the contents did not).
  bool Unreadable = false;
};

// What a drive can do, as the engine's capability ids name it: the flags the tools show.
struct TDeviceCapabilities {
  bool ReadCDR = false, ReadCDRW = false, ReadDVD = false, ReadDVDR = false, ReadDVDRW = false,
       ReadDVDRAM = false, ReadDVDRPlus = false, ReadDVDRWPlus = false, ReadDVDDL = false,
       ReadDVDMRDL = false, ReadBlurayR = false, ReadBlurayRE = false, ReadBlurayROM = false,
       ReadBlurayRXL = false, ReadBlurayREXL = false, ReadDVDRDLPlus = false,
       ReadDVDRWDLPlus = false;
  bool WriteCDR = false, WriteCDRW = false, WriteDVDR = false, WriteDVDRW = false,
       WriteDVDRAM = false, WriteDVDRPlus = false, WriteDVDRWPlus = false, WriteDVDDL = false,
       WriteDVDMRDL = false, WriteBlurayR = false, WriteBlurayRE = false, WriteBlurayRXL = false,
       WriteBlurayREXL = false, WriteDVDRDLPlus = false, WriteDVDRWDLPlus = false;
  bool WriteTest = false, UnderrunProtection = false;
};

struct TDeviceInfo {
  QString VendorID, ProductID, ProductRevision;
  QString Name, Revision;
  int RegionCode = 0;
  int RegionCodeChangesLeft = 0;
  QString LoaderType, ConnectionInterface, PhysicalInterface;
  int NumberOfVolumeLevels = 0;
  int BufferSize = 0;  // KB
  QString SerialNumber;
  int ReadRetryCount = 0;
  TDeviceCapabilities Capabilities;
};

struct TSessionInfo {
  uint32_t SessionSize = 0;  // sectors of 2048 bytes
  bool LastSession = false;
  int StartLBA = 0;
  int FirstTrack = 0;
  int LastTrack = 0;
};

enum class TTrackFormatType { tftAudio, tftDataMode1, tftDataMode2 };
enum class TFileSystemType { fstISO9660, fstJoliet, fstUDF, fstBootable, fstUnknown };
using TFileSystemTypes = EnumSet<TFileSystemType>;
enum class TRawwriteTrackFormat {
  rtfAudio,
  rtfMode1,
  rtfMode2Formless,
  rtfMode2Form1,
  rtfMode2Form2
};

// The parts of a raw sector that a raw track's data holds (bit i for member i).
enum class TRawwriteDataType {
  rdtSyncHeader,
  rdtSubheaders,
  rdtData,
  rdtEDCECC,
  rdtSubchPQ,
  rdtSubchPW,
  rdtSubchRW
};
using TRawwriteDataTypeFlags = EnumSet<TRawwriteDataType>;

// One record of a raw project's layout: a run of sectors of one track and index, its data at
// `Offset` in the project's data file.
struct TRawTrack {
  int Number = 0;
  int Index = 0;
  TRawwriteTrackFormat Format = TRawwriteTrackFormat::rtfMode1;
  TRawwriteDataTypeFlags DataTypeMask;
  TRawwriteDataTypeFlags IgnoreDataMask;
  int StartAddress = 0;
  int Length = 0;
  int64_t Offset = 0;
};

struct TTrackInfo {
  int TrackNumber = 0;
  int SessionNumber = 0;
  int StartLBA = 0;
  int Size = 0;  // sectors
  TTrackFormatType Format = TTrackFormatType::tftDataMode1;
  TFileSystemTypes FileSystem;
  TRawwriteTrackFormat FormatEx = TRawwriteTrackFormat::rtfMode1;
};

struct TCDTextTags {
  QString Arranger, Composer, Title, Message, Performer, SongWriter;
};

// How a disc read copes with sectors that do not read (CopyDisk and CreateImage send it in
// their records). The counts go to the engine as single bytes.
struct TReadErrorCorrectionParams {
  bool ErrorCorrection = false;  // retry, and read a failed block again sector by sector
  bool BlankBadSectors = false;  // write a sector that stays unreadable as zeros and go on
  int HardwareRetryCount = 0;
  int SoftwareRetryCount = 0;
};

// The image files CreateImage writes, and the bits of GetPossibleImageFormats.
enum : int {
  kImageFormatIso = 1,     // user data, 2048-byte sectors
  kImageFormatCueBin = 2,  // whole 2352-byte CD sectors with a cue sheet beside the image
};

// How a grabbed track is encoded and tagged, in the engine's order of each.
enum class TBitrateType { btVariable, btConstant, btAverage };
enum class TEncoderType { etMP3, etAAC, etOGG, etOPUS, etFLAC };
enum class TTagExtraction { teNone, teCDText, teNetwork, teCDTextNetwork, teNetworkCDText };
// The files a track is saved as (SaveTrackToFile).
enum class TFileFormat { ffWave, ffISO, ffBin, FFMPEG };

// What an image job does: read the disc into the image, then compare the image with the disc.
enum class TImageTask { itNone, itCreate, itVerify };
using TImageTasks = EnumSet<TImageTask>;

// The file systems a session is read by (OpenDiskSession); none: the first tree found.
enum class TSessionFileSystem { sfISO9660, sfJoliet, sfUDF, sfBoot, sfRockRidge };
using TSessionFileSystems = EnumSet<TSessionFileSystem>;

// The arrangement by priority, for the question the engine asks while it lays a data project
// out: each file's UserParam holds its priority (SetFileUserParam), and a higher one goes
// first; equal ones keep the engine's order.
bool HigherPriorityFirst(const TFileEntry& first, const TFileEntry& second);

// The engine's attribute bits of a set: ftAll is every kind; the others are bits 0-2 and 4-6.
int32_t AttributeMask(TFileAttributes attributes);
TFileAttributes AttributesOfMask(int32_t mask);

}  // namespace framework::sdk
