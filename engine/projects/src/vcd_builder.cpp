// The video CD and super video CD layout: the addresses, the ISO 9660 structures with their
// CD-XA records, the system files and the burn items.
#include "projects/vcd_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/exception.h"
#include "core/msf_time.h"
#include "filesystems/iso/iso_builder.h"
#include "filesystems/iso/iso_info.h"
#include "filesystems/readers.h"
#include "projects/vcd_attributes.h"
#include "projects/vcd_items.h"

namespace Projects {

// The names and identifiers that differ between the two disc kinds. The tracks and search names
// are set or null together: FindSystemFiles tests only tracks before it looks up both.
struct VCDBuilderBase::Names {
  const char16_t* systemFolder;
  const char16_t* mpegFolder;
  const char16_t* info;
  const char16_t* entries;
  const char16_t* lot;
  const char16_t* psd;
  const char16_t* tracks;  // null: the kind has none
  const char16_t* search;
  // Eight characters in both tables, so the text fills bytes 0 to 7 of the INFO file and ends just
  // before the version at byte 8.
  std::string_view infoId;
  uint8_t version;
};

namespace {

using FileSys::File;

constexpr VCDBuilderBase::Names kVideoCD{u"VCD",     u"MPEGAV",  u"INFO.VCD", u"ENTRIES.VCD",
                                         u"LOT.VCD", u"PSD.VCD", nullptr,     nullptr,
                                         "VIDEO_CD", 2};
constexpr VCDBuilderBase::Names kSuperVideoCD{u"SVCD",    u"MPEG2",   u"INFO.SVD",   u"ENTRIES.SVD",
                                              u"LOT.SVD", u"PSD.SVD", u"TRACKS.SVD", u"SEARCH.DAT",
                                              "SUPERVCD", 1};

constexpr char16_t kSegmentFolder[] = u"SEGMENT";

constexpr uint32_t kSectorBytes = 2048;
// User bytes of a Mode 2 Form 2 sector, used to count the sectors of sequences and stills; system
// files and other files are counted at 2048 bytes.
constexpr uint32_t kForm2Bytes = 2324;
constexpr uint32_t kSegmentSectors = 150;
constexpr uint32_t kSegmentAlignment = 75;
constexpr uint32_t kInfoBytes = 2048, kEntriesBytes = 2048, kLotBytes = 65536;
// These places follow from the sizes above: ENTRIES takes one sector (151), LOT takes 65536 / 2048
// = 32 sectors from 152, and so the PSD begins at 184. A changed size means changing the sectors
// after it.
constexpr uint32_t kEntriesSector = 151, kLotSector = 152, kPsdSector = 184;
// A sequence's track holds 30 sectors before the data and 45 after it. The ISO extent counts only
// 30 of the rear ones.
constexpr uint32_t kFrontMargin = 30, kRearMargin = 45, kIsoRearMargin = 30;
constexpr uint32_t kTrackMargins = kFrontMargin + kRearMargin;
constexpr uint32_t kPregapTrackAtOnce = 152, kPregapDiscAtOnce = 150;
constexpr uint8_t kMode2MixedBlock = 13;  // MMC data block type: Mode 2 XA, 2332 bytes
// MSF addresses run two seconds, 150 frames at 75 per second, ahead of sector numbers.
constexpr int32_t kMsfOffset = 150;
constexpr uint32_t kIsoAreaEnd = 150;  // INFO begins here
constexpr uint32_t kSystemAreaSectors = 16;

// CD-XA system use record (CD-ROM XA 4.2, 14 bytes).
constexpr uint16_t kXAFolder = 0x8D55, kXAFile = 0x0D55, kXAMpegFile = 0x1555;
constexpr size_t kXARecordBytes = 14;

// The PSD (Video CD 2.0 VII.3).
constexpr uint8_t kSelectionList = 0x18, kEndList = 0x1F;
// List offsets are stored in units of eight bytes, so each selection list is padded to a multiple
// of eight.
constexpr uint32_t kSelectionListHead = 20, kListAlignment = 8, kEndListBytes = 8;
// Marks a missing target. The LOT's unused slots read the same, as that table is prefilled with
// 0xFF bytes.
constexpr uint16_t kNoList = 0xFFFF;
constexpr uint8_t kSegmentContent = 0x18;
constexpr uint8_t kPalContent = 0x1D, kNtscContent = 0x0D;

// Rounds up, and zero stays zero: 2324 bytes at 2324 per sector give 1, 2325 give 2. The sum is
// made in 64 bits, so sizes beyond 4 GB do not wrap before the division.
uint32_t CeilDiv(uint64_t value, uint32_t unit) {
  return static_cast<uint32_t>((value + unit - 1) / unit);
}

// Stores the low 16 bits, high byte first. Access through at() throws std::out_of_range when the
// position lies outside the buffer.
void PutBe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes.at(at) = static_cast<uint8_t>(value >> 8);
  bytes.at(at + 1) = static_cast<uint8_t>(value);
}

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  PutBe16(bytes, at, value >> 16);
  PutBe16(bytes, at + 2, value & 0xFFFF);
}

// Copies the characters without a terminator. The caller must have sized the buffer to hold them.
void PutText(std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
}

// Meant for 0 to 99: 42 becomes 0x42. Callers keep within that range through the sequence limit or
// a modulo.
uint8_t Bcd(uint32_t value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

// The BCD minute, second and frame of a sector number.
std::array<uint8_t, 3> BcdAddress(int32_t sector) {
  MSFTime msf(sector, kMsfOffset);
  msf.ToBCD();
  return {msf.minute, msf.second, msf.frame};
}

// Takes direct children only and keeps their order, which later decides track and list numbers. A
// null folder gives an empty list, as happens when the disc has no segment folder.
std::vector<File*> FilesOf(FileSys::Directory* folder) {
  std::vector<File*> files;
  if (!folder) return files;
  for (const auto& child : folder->Children()) {
    if (File* file = child->AsFile()) files.push_back(file);
  }
  return files;
}

}  // namespace

VCDBuilderBase::~VCDBuilderBase() = default;

const VCDBuilderBase::Names& VCDBuilderBase::Kind() const {
  return IsVideoCD() ? kVideoCD : kSuperVideoCD;
}

// Runs the layout in two halves. First all addresses and sizes are fixed: system files, segments,
// other files, then the tracks. After that the ISO structures and file contents are written from
// them and the burn items are added in disc order. The steps depend on each other's members, so
// their order matters; root, image, tracks and callbacks are kept by pointer and must outlive the
// build.
void VCDBuilderBase::Build(FileSys::Directory& root, FileSys::FileSysImage& image,
                           std::vector<MultiTAOTrack>& tracks, const KWideString& volumeLabel,
                           uint32_t& totalSectors, bool trackAtOnce, CallBacks& callbacks) {
  root_ = &root;
  image_ = &image;
  tracks_ = &tracks;
  callbacks_ = &callbacks;
  label_ = volumeLabel;
  trackAtOnce_ = trackAtOnce;
  image.Clear();
  image.SetStart(0);
  tracks.clear();

  FindSystemFiles();
  if (sequences_.empty()) throw KException(VX_NOT_ALLOWED, u"The video CD holds no sequence");
  // Track 1 is the data track, so sequence 98 gets track number 99, the last that fits two BCD
  // digits.
  if (sequences_.size() > kMostSequences) {
    throw KException(VX_GENERAL_ERROR, u"A video CD holds at most 98 sequences");
  }
  const uint32_t afterSystemFiles = LayoutSystemFiles();
  const uint32_t afterSegments = LayoutSegments(afterSystemFiles);
  // AddTrackItems later puts a gap item at this length, which covers the space between the last
  // file and a data track raised to the minimum.
  dataTrackLength_ = std::max(AssignOtherFiles(afterSegments), kDataTrackMinimum);
  BuildTrackList();
  BuildISO();
  WriteSystemFiles();
  AddSegmentItems();
  std::vector<File*> others = others_;
  // An empty file takes no sector and shares its address with the file after it; a stable sort
  // keeps such files in the order they were collected.
  std::stable_sort(others.begin(), others.end(),
                   [](const File* a, const File* b) { return a->GetAddress() < b->GetAddress(); });
  for (File* file : others) {
    image.Items().Add(std::make_unique<VCDFileItem>(*file, callbacks, trackAtOnce_));
  }
  AddTrackItems();
  // The first track's pregap is not part of the sector addresses, so disc-at-once adds its 150
  // sectors here.
  totalSectors = discEnd_ + (trackAtOnce_ ? 0 : kPregapDiscAtOnce);
}

// Fills the folder and file pointers that the later steps use unchecked, and throws if a required
// one is missing. The segment folder alone may be absent. For a kind without TRACKS and SEARCH,
// tracksFile_ stands for both in later tests.
void VCDBuilderBase::FindSystemFiles() {
  const Names& kind = Kind();
  systemFolder_ = root_->FindDirectory(kind.systemFolder);
  mpegFolder_ = root_->FindDirectory(kind.mpegFolder);
  if (!systemFolder_ || !mpegFolder_) {
    throw KException(VX_GENERAL_ERROR, u"The video CD's system or MPEG folder is missing");
  }
  segmentFolder_ = root_->FindDirectory(kSegmentFolder);
  info_ = systemFolder_->FindFile(kind.info);
  entries_ = systemFolder_->FindFile(kind.entries);
  lot_ = systemFolder_->FindFile(kind.lot);
  psd_ = systemFolder_->FindFile(kind.psd);
  if (!info_ || !entries_ || !lot_ || !psd_) {
    throw KException(VX_GENERAL_ERROR, u"A system file of the video CD is missing");
  }
  if (kind.tracks) {
    tracksFile_ = systemFolder_->FindFile(kind.tracks);
    search_ = systemFolder_->FindFile(kind.search);
    if (!tracksFile_ || !search_) {
      throw KException(VX_GENERAL_ERROR, u"A system file of the video CD is missing");
    }
  }
  sequences_ = FilesOf(mpegFolder_);
  stills_ = FilesOf(segmentFolder_);
}

// Sizes are settled here, before any content exists, because BuildISO records them in the
// directories ahead of WriteSystemFiles. The size formulas must therefore agree with what the Make
// methods produce.
uint32_t VCDBuilderBase::LayoutSystemFiles() {
  const auto place = [](File* file, uint32_t sector, uint32_t bytes) {
    file->SetAddress(static_cast<int32_t>(sector));
    file->SetSize(bytes);
    return sector + CeilDiv(bytes, kSectorBytes);
  };
  place(info_, kInfoSector, kInfoBytes);
  place(entries_, kEntriesSector, kEntriesBytes);
  place(lot_, kLotSector, kLotBytes);
  // The first three files sit at constant sectors, so their return values are not needed. From the
  // PSD on, each file starts where the one before it ends.
  uint32_t next = place(psd_, kPsdSector, GetPSDSize());
  if (tracksFile_) {
    // Eleven bytes of header, then three bytes of playing time and one content byte for each
    // sequence: two sequences take 19 bytes.
    next = place(tracksFile_, next, 11 + 4 * static_cast<uint32_t>(sequences_.size()));
    size_t points = 0;
    for (const File* sequence : sequences_) {
      if (const VCDAttributes* attributes = FindVCDAttributes(*sequence)) {
        points += attributes->scanPoints.size();
      }
    }
    // A 13-byte header and three BCD bytes for each scan point. Sequences without attributes are
    // skipped here and in MakeSearch alike, which keeps the sizes equal.
    next = place(search_, next, 13 + 3 * static_cast<uint32_t>(points));
  }
  return next;
}

// Places each still on whole 150-sector segments and returns the first sector after them. Without
// stills nothing is reserved and the start stays 0.
uint32_t VCDBuilderBase::LayoutSegments(uint32_t free) {
  segmentStart_ = 0;
  segmentCount_ = 0;
  stillSegments_.clear();
  if (stills_.empty()) return free;
  // Rounds up to a multiple of 75: a free sector of 190 moves to 225, while 225 stays.
  segmentStart_ = CeilDiv(free, kSegmentAlignment) * kSegmentAlignment;
  uint32_t next = segmentStart_;
  for (File* still : stills_) {
    still->SetAddress(static_cast<int32_t>(next));
    const uint32_t sectors = CeilDiv(static_cast<uint64_t>(still->GetSize()), kForm2Bytes);
    // A still of 151 sectors needs two segments and so 300 sectors of space. Even an empty still
    // holds one segment.
    const uint32_t segments = std::max<uint32_t>(CeilDiv(sectors, kSegmentSectors), 1);
    // Kept in step with stills_ by index; AddSegmentItems reads it to find where each still's
    // space ends.
    stillSegments_.push_back(segments);
    segmentCount_ += segments;
    next += segments * kSegmentSectors;
  }
  return next;
}

// Lists a folder's own files before those of its subfolders, which gives the order of their
// addresses.
void VCDBuilderBase::CollectOtherFiles(FileSys::Directory& folder) {
  for (const auto& child : folder.Children()) {
    if (File* file = child->AsFile()) others_.push_back(file);
  }
  for (const auto& child : folder.Children()) {
    FileSys::Directory* sub = child->AsDirectory();
    // The three special folders are recognised by pointer, not by name, so a folder called SEGMENT
    // deeper in the tree is still collected.
    if (!sub || sub == systemFolder_ || sub == mpegFolder_ || sub == segmentFolder_) continue;
    CollectOtherFiles(*sub);
  }
}

uint32_t VCDBuilderBase::AssignOtherFiles(uint32_t free) {
  others_.clear();
  CollectOtherFiles(*root_);
  for (File* file : others_) {
    file->SetAddress(static_cast<int32_t>(free));
    // A negative size counts as zero; cast to unsigned it would become a huge sector count.
    free += CeilDiv(static_cast<uint64_t>(std::max<int64_t>(file->GetSize(), 0)), kSectorBytes);
  }
  return free;
}

// Lays the sequence tracks end to end after the data track. With a data track of 1000 sectors,
// track-at-once and a sequence of 10 data sectors, the address is 1000 + 152 = 1152, the track has
// 10 + 75 = 85 sectors and the next position is 1237.
void VCDBuilderBase::BuildTrackList() {
  MultiTAOTrack data;
  data.sectors = dataTrackLength_;
  data.kind = kMode2MixedBlock;
  tracks_->push_back(data);
  const uint32_t pregap = trackAtOnce_ ? kPregapTrackAtOnce : kPregapDiscAtOnce;
  uint32_t position = dataTrackLength_;
  for (File* sequence : sequences_) {
    MultiTAOTrack track;
    track.sectors =
        CeilDiv(static_cast<uint64_t>(sequence->GetSize()), kForm2Bytes) + kTrackMargins;
    track.pregapFrames = pregap;
    track.kind = kMode2MixedBlock;
    // The address is that of the front margin, the first sector after the pregap. The payload
    // itself begins 30 sectors later.
    sequence->SetAddress(static_cast<int32_t>(position + pregap));
    position += pregap + track.sectors;
    tracks_->push_back(track);
  }
  // BuildISO uses this as the size of the volume, so the track list has to be made first.
  discEnd_ = position;
}

// Gives every folder and file below this one its CD-XA record. Files directly in the MPEG folder
// are numbered from 1 in child order, the same numbers AddTrackItems gives the sequences; files
// elsewhere get 0.
void VCDBuilderBase::SetXASystemUse(FileSys::Directory& folder, bool mpegFolder) {
  const auto record = [](uint16_t attributes, uint8_t fileNumber) {
    // The bytes not set here stay zero. The length must match options.systemUseLength in BuildISO.
    std::vector<uint8_t> bytes(kXARecordBytes, 0);
    PutBe16(bytes, 4, attributes);
    bytes[6] = 'X';
    bytes[7] = 'A';
    bytes[8] = fileNumber;
    return bytes;
  };
  folder.AddAttribute(FileSys::ISOLib::ISOSystemUseAttrib::kKey,
                      std::make_unique<FileSys::ISOLib::ISOSystemUseAttrib>(record(kXAFolder, 0)));
  uint8_t number = 0;
  for (const auto& child : folder.Children()) {
    if (File* file = child->AsFile()) {
      const VCDAttributes& attributes = GetVCDAttributes(*file);
      const uint8_t fileNumber = mpegFolder ? ++number : 0;
      // Drops a record the file already carries, so that the new one replaces it.
      file->RemoveAttribute(FileSys::ISOLib::ISOSystemUseAttrib::kKey);
      file->AddAttribute(FileSys::ISOLib::ISOSystemUseAttrib::kKey,
                         std::make_unique<FileSys::ISOLib::ISOSystemUseAttrib>(
                             record(attributes.mpeg ? kXAMpegFile : kXAFile, fileNumber)));
    } else if (FileSys::Directory* sub = child->AsDirectory()) {
      // The flag is worked out again for each subfolder, so a folder inside the MPEG folder goes
      // back to file number 0.
      SetXASystemUse(*sub, sub == mpegFolder_);
    }
  }
}

void VCDBuilderBase::SetISOViewSizes(bool isoView) {
  // In the ISO view a sequence's extent covers its front margin, its data and 30 sectors of
  // its rear margin, and a still item its segment sectors, each counted at 2048 bytes.
  if (isoView) {
    // The true sizes are put aside for the second call, which must follow before anything reads a
    // payload size again.
    payloadSizes_.clear();
    for (File* sequence : sequences_) {
      payloadSizes_[sequence] = sequence->GetSize();
      const uint32_t sectors = CeilDiv(static_cast<uint64_t>(sequence->GetSize()), kForm2Bytes);
      // A sequence of 10 data sectors is shown as 10 + 30 + 30 = 70 sectors, or 143360 bytes.
      sequence->SetSize(int64_t{sectors + kFrontMargin + kIsoRearMargin} * kSectorBytes);
    }
    for (File* still : stills_) {
      payloadSizes_[still] = still->GetSize();
      still->SetSize(int64_t{CeilDiv(static_cast<uint64_t>(still->GetSize()), kForm2Bytes)} *
                     kSectorBytes);
    }
    return;
  }
  for (const auto& [file, size] : payloadSizes_) const_cast<File*>(file)->SetSize(size);
  payloadSizes_.clear();
}

// Needs the addresses of all files and discEnd_, since the directory records and the volume size
// are written here. The order on disc is volume descriptors, directories, then path tables.
void VCDBuilderBase::BuildISO() {
  FileSys::ISOLib::ISOBuildOptions options;
  options.volumeLabel = label_;
  options.info.systemIdentifier = u"CD-RTOS CD-BRIDGE";
  options.info.applicationIdentifier = u"Pravik     ";
  options.info.dataPreparerIdentifier = u"Pravik     ";
  options.info.publisherIdentifier = u"Pravik      ";
  options.info.addSuffix = true;
  options.joliet = false;
  options.rockRidge = false;
  options.bootable = false;
  options.systemUseLength = kXARecordBytes;
  // CD-ROM XA 4.1: "CD-XA001" at byte 1024 of the primary volume descriptor.
  constexpr std::string_view kXAMark = "CD-XA001";
  // The application use field begins at byte 883 of the descriptor, and 883 + 141 = 1024.
  std::copy(kXAMark.begin(), kXAMark.end(), options.applicationUse.begin() + 141);

  SetXASystemUse(*root_, false);
  FileSys::ISOLib::ISOBuilder builder(*root_, options);
  const uint32_t n = builder.GetVolumeDescriptorCount();
  const uint32_t d = builder.GetDirectorySectors();
  const uint32_t p = builder.GetPathTableSectors();
  // INFO is fixed at sector 150: the structures must end before it.
  if (kSystemAreaSectors + n + d + p > kIsoAreaEnd) {
    throw KException(VX_TOO_MUCH_DATA, u"The video CD's folders do not fit before sector 150");
  }
  // The volume covers every track, so that readers reach the files of the sequences' tracks.
  builder.SetVolumeSpace(0, discEnd_);
  builder.SetDirectoryStart(kSystemAreaSectors + n);
  builder.SetPathTableStart(kSystemAreaSectors + n + d);
  // The larger sizes are needed only while the directory records are written. Left in place, they
  // would make AddTrackItems put the rear margin too far back.
  SetISOViewSizes(true);
  builder.WriteToImage(*image_);
  SetISOViewSizes(false);
  if (!trackAtOnce_) image_->Items().Add(std::make_unique<GAPItem>(0, false));
  image_->Items().Add(std::make_unique<VCDFSItem>(
      *image_,
      std::vector<uint32_t>{kSystemAreaSectors + n + d - 1, kSystemAreaSectors + n + d + p / 2,
                            kSystemAreaSectors + n + d},
      kIsoAreaEnd, trackAtOnce_));
}

// Replaces the file's cached content and queues it for burning. The size is taken from the bytes
// and should equal the one from LayoutSystemFiles, as the directories are already written.
void VCDBuilderBase::Fill(File* file, std::vector<uint8_t> bytes) {
  file->SetSize(static_cast<int64_t>(bytes.size()));
  file->RemoveAttribute(FileSys::CachedAttr::kKey);
  file->AddAttribute(FileSys::CachedAttr::kKey,
                     std::make_unique<FileSys::CachedAttr>(std::move(bytes)));
  image_->Items().Add(std::make_unique<VCDFileItem>(*file, *callbacks_, trackAtOnce_));
}

// MakeLot has to run before MakePsd, because it fills listOffsets_, from which the PSD takes its
// targets. MakeInfo can come first, as the PSD's size is known from the layout.
void VCDBuilderBase::WriteSystemFiles() {
  Fill(info_, MakeInfo());
  Fill(entries_, MakeEntries());
  Fill(lot_, MakeLot());
  Fill(psd_, MakePsd());
  if (tracksFile_) {
    Fill(tracksFile_, MakeTracks());
    Fill(search_, MakeSearch());
  }
}

std::vector<uint8_t> VCDBuilderBase::MakeInfo() const {
  std::vector<uint8_t> info(kInfoBytes, 0);
  const Names& kind = Kind();
  PutText(info, 0, kind.infoId);
  info[8] = kind.version;
  info[9] = 0;
  std::fill_n(info.begin() + 10, 16, uint8_t{' '});
  PutBe16(info, 26, 1);
  PutBe16(info, 28, 1);
  // One bit per sequence, the first in the lowest bit of byte 30: a PAL stream.
  for (size_t i = 0; i < sequences_.size(); ++i) {
    const VCDAttributes* attributes = FindVCDAttributes(*sequences_[i]);
    // With 98 sequences the last bit falls in byte 30 + 97 / 8 = 42, just below byte 43.
    if (attributes && attributes->pal) info[30 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  info[43] = 0;
  PutBe32(info, 44, static_cast<uint32_t>(psd_->GetSize()));
  // Without stills this is the address of sector 0, as segmentStart_ is then 0.
  const auto first = BcdAddress(static_cast<int32_t>(segmentStart_));
  std::copy(first.begin(), first.end(), info.begin() + 48);
  info[51] = kListAlignment;
  // One list for each still and each sequence, and one more for the end list that closes the PSD.
  PutBe16(info, 52, static_cast<uint32_t>(stills_.size() + sequences_.size() + 1));
  PutBe16(info, 54, segmentCount_);
  // The second condition keeps the loop inside the 2048-byte file, which has room for 1992 segment
  // bytes.
  for (uint32_t i = 0; i < segmentCount_ && 56 + i < info.size(); ++i)
    info[56 + i] = kSegmentContent;
  return info;
}

std::vector<uint8_t> VCDBuilderBase::MakeEntries() const {
  std::vector<uint8_t> entries(kEntriesBytes, 0);
  PutText(entries, 0, "ENTRYVCD");
  entries[8] = Kind().version;
  entries[9] = 0;
  PutBe16(entries, 10, static_cast<uint32_t>(sequences_.size()));
  for (size_t k = 0; k < sequences_.size(); ++k) {
    const size_t at = 12 + 4 * k;
    // The first sequence is track 2, behind the data track. Each entry is the BCD track number and
    // a three-byte BCD address, so sequence k lies at byte 12 + 4 * k.
    entries[at] = Bcd(static_cast<uint32_t>(k + 2));
    const auto address = BcdAddress(sequences_[k]->GetAddress());
    std::copy(address.begin(), address.end(), entries.begin() + static_cast<ptrdiff_t>(at + 1));
  }
  return entries;
}

// Sets the order of the selection lists: stills first, then sequences. GetPSDSize, MakeLot and
// MakePsd all walk this list, and their sizes, offsets and list numbers agree only because they
// share it. The first member is the key by which targets refer to an entry.
std::vector<std::pair<int32_t, File*>> VCDBuilderBase::Entries() const {
  std::vector<std::pair<int32_t, File*>> list;
  for (size_t k = 0; k < stills_.size(); ++k) {
    list.emplace_back(kFirstStillEntry + static_cast<int32_t>(k), stills_[k]);
  }
  for (size_t k = 0; k < sequences_.size(); ++k) {
    list.emplace_back(static_cast<int32_t>(k), sequences_[k]);
  }
  return list;
}

// The key table spans from the lowest key to the highest, gaps included. Keys 1 and 5 need 20 + 2
// * 5 = 30 bytes, padded to 32; a list without keys takes 24.
uint32_t VCDBuilderBase::SelectionListSize(const File& entry) const {
  const VCDAttributes* attributes = FindVCDAttributes(entry);
  uint32_t size = kSelectionListHead;
  if (attributes && !attributes->keys.empty()) {
    const int32_t a = attributes->keys.begin()->first, b = attributes->keys.rbegin()->first;
    size += 2 * static_cast<uint32_t>(b - a + 1);
  }
  return CeilDiv(size, kListAlignment) * kListAlignment;
}

// Depends on the keys alone and not on any offset, so the layout can ask for it before the LOT is
// made.
uint32_t VCDBuilderBase::GetPSDSize() const {
  uint32_t size = kEndListBytes;
  for (const auto& [index, file] : Entries()) size += SelectionListSize(*file);
  return size;
}

// Gives a list's place in units of eight bytes, or 0xFFFF for an entry that does not exist. Valid
// only after MakeLot.
uint16_t VCDBuilderBase::GetListOffset(int32_t entry) const {
  const auto found = listOffsets_.find(entry);
  return found == listOffsets_.end() ? kNoList : found->second;
}

std::vector<uint8_t> VCDBuilderBase::MakeLot() {
  std::vector<uint8_t> lot(kLotBytes, 0xFF);
  lot[0] = lot[1] = 0;
  listOffsets_.clear();
  uint32_t offset = 0;
  size_t id = 0;
  for (const auto& [index, file] : Entries()) {
    const auto units = static_cast<uint16_t>(offset / kListAlignment);
    listOffsets_[index] = units;
    // List 1 goes to byte 2, list 2 to byte 4 and so on. If the first two lists take 24 and 32
    // bytes, the first three slots hold 0, 3 and 7.
    PutBe16(lot, 2 + 2 * id++, units);
    offset += SelectionListSize(*file);
  }
  return lot;
}

std::vector<uint8_t> VCDBuilderBase::MakePsd() const {
  std::vector<uint8_t> psd;
  uint16_t id = 0;
  for (const auto& [index, file] : Entries()) {
    // Numbers start at 1 and match the LOT slots filled by MakeLot.
    ++id;
    const VCDAttributes* found = FindVCDAttributes(*file);
    const VCDAttributes attributes = found ? *found : VCDAttributes();
    // The 0xFF fill remains as padding behind the key table.
    std::vector<uint8_t> list(SelectionListSize(*file), 0xFF);
    // Without keys this range is empty: the count b - a + 1 becomes 0 and the loop below does not
    // run.
    int32_t a = 1, b = 0;
    if (!attributes.keys.empty()) {
      a = attributes.keys.begin()->first;
      b = attributes.keys.rbegin()->first;
    }
    list[0] = kSelectionList;
    list[1] = 0;
    list[2] = static_cast<uint8_t>(b - a + 1);
    list[3] = static_cast<uint8_t>(a);
    PutBe16(list, 4, id);
    PutBe16(list, 6, GetListOffset(attributes.previousTarget));
    PutBe16(list, 8, GetListOffset(attributes.nextTarget));
    PutBe16(list, 10, GetListOffset(attributes.returnTarget));
    PutBe16(list, 12, GetListOffset(attributes.defaultTarget));
    PutBe16(list, 14, GetListOffset(attributes.timeOutTarget));
    list[16] = attributes.wait;
    list[17] = 1;
    // A still's index is written as it is, since it already counts from kFirstStillEntry. A
    // sequence's index becomes its track number, so 0 turns into 2.
    PutBe16(list, 18, static_cast<uint32_t>(index >= kFirstStillEntry ? index : index + 2));
    for (int32_t key = a; key <= b; ++key) {
      const auto target = attributes.keys.find(key);
      // Keys inside the range but without a target get 0xFFFF. With keys 3 and 5, the count is 3
      // and the slot for key 4 is filled this way.
      PutBe16(list, kSelectionListHead + 2 * static_cast<size_t>(key - a),
              target == attributes.keys.end() ? kNoList : GetListOffset(target->second));
    }
    psd.insert(psd.end(), list.begin(), list.end());
  }
  std::vector<uint8_t> end(kEndListBytes, 0);
  end[0] = kEndList;
  psd.insert(psd.end(), end.begin(), end.end());
  return psd;
}

std::vector<uint8_t> VCDBuilderBase::MakeTracks() const {
  const size_t n = sequences_.size();
  std::vector<uint8_t> tracks(11 + 4 * n, 0);
  PutText(tracks, 0, "TRACKSVD");
  tracks[8] = 1;
  tracks[9] = 0;
  tracks[10] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const VCDAttributes* found = FindVCDAttributes(*sequences_[i]);
    const VCDAttributes attributes = found ? *found : VCDAttributes();
    tracks[11 + 3 * i] = Bcd(attributes.playMinutes % 100);
    tracks[12 + 3 * i] = Bcd(attributes.playSeconds % 60);
    tracks[13 + 3 * i] = 0;
    // The content bytes follow all the playing times: with two sequences the times fill bytes 11
    // to 16 and these go to 17 and 18.
    tracks[11 + 3 * n + i] = attributes.pal ? kPalContent : kNtscContent;
  }
  return tracks;
}

std::vector<uint8_t> VCDBuilderBase::MakeSearch() const {
  std::vector<uint8_t> search(13, 0);
  PutText(search, 0, "SEARCHSV");
  search[8] = 1;
  uint32_t count = 0;
  for (const File* sequence : sequences_) {
    const VCDAttributes* attributes = FindVCDAttributes(*sequence);
    if (!attributes) continue;
    // Scan points count from the start of the video data, which lies behind the 30-sector front
    // margin.
    const MSFTime start(sequence->GetAddress() + static_cast<int32_t>(kFrontMargin), kMsfOffset);
    for (const auto& point : attributes->scanPoints) {
      MSFTime at = start + MSFTime(point[0], point[1], point[2]);
      at.ToBCD();
      search.insert(search.end(), {at.minute, at.second, at.frame});
      ++count;
    }
  }
  PutBe16(search, 11, count);
  search[12] = 1;  // half seconds between scan points
  return search;
}

// Adds each still followed by a gap item that is given the end of its whole segments, so a still
// of 200 data sectors at address A gets one for A + 300.
void VCDBuilderBase::AddSegmentItems() {
  if (stills_.empty()) return;
  BurnItemList& items = image_->Items();
  items.Add(std::make_unique<GAPItem>(static_cast<int32_t>(segmentStart_), trackAtOnce_));
  for (size_t k = 0; k < stills_.size(); ++k) {
    File* still = stills_[k];
    VCDAttributes& attributes = GetVCDAttributes(*still);
    attributes.subHeader = {1, 2, 0x62, 0x1F};
    items.Add(std::make_unique<VideoItem>(*still, *callbacks_, false, trackAtOnce_));
    const int32_t end =
        still->GetAddress() + static_cast<int32_t>(stillSegments_[k] * kSegmentSectors);
    items.Add(std::make_unique<GAPItem>(end, trackAtOnce_));
  }
}

// Adds each track's items in disc order: front margin, video, rear margin, with a pause item ahead
// of them in disc-at-once only.
void VCDBuilderBase::AddTrackItems() {
  BurnItemList& items = image_->Items();
  items.Add(std::make_unique<GAPItem>(static_cast<int32_t>(dataTrackLength_), trackAtOnce_));
  uint8_t fileNumber = 0;
  for (File* sequence : sequences_) {
    ++fileNumber;
    if (!trackAtOnce_) items.Add(std::make_unique<PauseItem>());
    const int32_t address = sequence->GetAddress();
    items.Add(std::make_unique<MarginItem>(fileNumber, address, kFrontMargin, trackAtOnce_));
    VCDAttributes& attributes = GetVCDAttributes(*sequence);
    attributes.subHeader = {fileNumber, 1, 0x60, 0x0F};
    items.Add(std::make_unique<VideoItem>(*sequence, *callbacks_, true, trackAtOnce_));
    const uint32_t data = CeilDiv(static_cast<uint64_t>(sequence->GetSize()), kForm2Bytes);
    // For an address of 1152 and 10 data sectors the rear margin starts at 1192. Its 45 sectors
    // end at 1237, the position BuildTrackList reached for that track.
    items.Add(std::make_unique<MarginItem>(fileNumber,
                                           address + static_cast<int32_t>(kFrontMargin + data),
                                           kRearMargin, trackAtOnce_));
  }
}

}  // namespace Projects
