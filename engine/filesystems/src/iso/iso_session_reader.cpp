#include "filesystems/iso/iso_session_reader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/byte_order.h"
#include "core/exception.h"
#include "core/time_convert.h"
#include "devices/disc_blocks.h"
#include "devices/tracks.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso9660.h"

namespace FileSys::ISOLib {

namespace {

// ECMA-119 8.1: the descriptors start 16 sectors into the session; 21 sectors are searched.
constexpr uint32_t kDescriptorSectors = 21;
// Deeper directories are listed but left empty, so that no walk over the tree (and no
// destructor) recurses without bound on a disc that nests for ever.
constexpr uint32_t kMaxDepth = 1000;
// The System Use bytes of one record with all its continuation areas.
constexpr size_t kMaxSystemUseBytes = 64 * 1024;
// What a record needs before its identifier (ECMA-119 9.1).
constexpr size_t kRecordHead = sizeof(DirectoryRecord);
// ECMA-119 8.4: offsets in a primary or supplementary volume descriptor.
constexpr size_t kSystemIdentifierOffset = 8;
constexpr size_t kEscapeSequencesOffset = 88;
constexpr size_t kRootRecordOffset = 156;

constexpr std::string_view kEmptyMedia = "EMPTY MEDIA";
// Joliet: UCS-2 levels 1, 2 and 3.
constexpr std::array<std::array<uint8_t, 3>, 3> kJolietEscapes = {{
    {0x25, 0x2F, 0x40},
    {0x25, 0x2F, 0x43},
    {0x25, 0x2F, 0x45},
}};

// SUSP 4.1: the head of every System Use entry.
struct SUSPHeader {
  std::array<char, 2> signature;
  uint8_t length;
  uint8_t version;
};
static_assert(sizeof(SUSPHeader) == 4);

// SUSP 5.1.
struct ContinuationEntry {
  SUSPHeader header;
  Both32 block;
  Both32 offset;
  Both32 length;
};
static_assert(sizeof(ContinuationEntry) == 28);

// SUSP 5.3: the SP entry opens the root's "." System Use area.
struct SharingProtocolEntry {
  SUSPHeader header;
  uint8_t check1;  // 0xBE
  uint8_t check2;  // 0xEF
  uint8_t skip;
};
static_assert(sizeof(SharingProtocolEntry) == 7);

// RRIP 4.1.5.1: CL, the child link of a relocated directory.
struct ChildLinkEntry {
  SUSPHeader header;
  Both32 location;
};
static_assert(sizeof(ChildLinkEntry) == 12);

// RRIP 4.1.4 (NM) and 4.1.6 (TF): the flags follow the head.
constexpr size_t kFlagsOffset = sizeof(SUSPHeader);
enum NameFlags : uint8_t { kNameContinue = 0x01, kNameCurrent = 0x02, kNameParent = 0x04 };
enum TimeFlags : uint8_t { kTimeLongForm = 0x80 };
constexpr size_t kShortStamp = 7;
constexpr size_t kLongStamp = 17;
// TF stamps, in the order of their flag bits: creation, modification, access, then four the
// tree has no place for.
constexpr int kTimeKinds = 7;

constexpr std::array<char, 2> Signature(SUSPKind kind) {
  constexpr std::array<std::array<char, 2>, 15> kSignatures = {{
      {'P', 'X'},
      {'P', 'N'},
      {'S', 'L'},
      {'N', 'M'},
      {'C', 'L'},
      {'P', 'L'},
      {'R', 'E'},
      {'T', 'F'},
      {'S', 'F'},
      {'C', 'E'},
      {'P', 'D'},
      {'S', 'P'},
      {'S', 'T'},
      {'E', 'R'},
      {'E', 'S'},
  }};
  return kSignatures[static_cast<size_t>(kind) - 1];
}

bool Is(const SUSPHeader& header, SUSPKind kind) { return header.signature == Signature(kind); }

void MarkUnreadable(FSObject& node) {
  if (!HasUnreadableEntry(node)) {
    node.AddAttribute(UnreadableEntryAttr::kKey, std::make_unique<UnreadableEntryAttr>());
  }
}

// The bytes of an area up to its last whole entry: a record's System Use area may end in a
// pad byte, and an area in an ST entry or in bytes that are no entry.
size_t EntriesLength(std::span<const uint8_t> area) {
  const core::ByteView view(area);
  size_t at = 0;
  while (view.Holds(at, sizeof(SUSPHeader))) {
    const auto header = view.read<SUSPHeader>(at);
    if (header.length < sizeof(SUSPHeader) || !view.Holds(at, header.length) ||
        Is(header, SUSPKind::kST)) {
      break;
    }
    at += header.length;
  }
  return at;
}

// Seconds of a broken-down UTC date, or nothing when a field is out of range or the date does
// not survive the calendar.
std::optional<int64_t> CheckedUTC(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  const int64_t seconds = MakeUTCTime(t);
  const auto back = static_cast<time_t>(seconds);
  std::tm check{};
  if (!gmtime_r(&back, &check) || check.tm_mday != day || check.tm_mon != month - 1) {
    return std::nullopt;
  }
  return seconds;
}

// ECMA-119 9.1.5 / 8.4.26.1: the offset from Greenwich in 15-minute steps; one outside its
// range is not taken.
int64_t OffsetSeconds(uint8_t offset) {
  const auto steps = static_cast<int8_t>(offset);
  if (steps < -48 || steps > 52) return 0;
  return int64_t{steps} * 15 * 60;
}

// A record's date: an impossible one reads as 1970-01-02 00:00:00 UTC.
int64_t RecordingTime(std::span<const uint8_t> date) {
  constexpr int64_t kInvalidDate = 24 * 60 * 60;
  const auto seconds = CheckedUTC(1900 + date[0], date[1], date[2], date[3], date[4], date[5]);
  if (!seconds) return kInvalidDate;
  return *seconds - OffsetSeconds(date[6]);
}

// "YYYYMMDDHHMMSScc" and the offset, as a moment; nothing for an unset or broken date.
std::optional<int64_t> DigitsTime(std::span<const uint8_t> date) {
  int fields[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t at = 0;
  for (int f = 0; f < 6; ++f) {
    for (int i = 0; i < widths[f]; ++i, ++at) {
      if (date[at] < '0' || date[at] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (date[at] - '0');
    }
  }
  if (fields[0] == 0) return std::nullopt;
  const auto seconds = CheckedUTC(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
  if (!seconds) return std::nullopt;
  return *seconds - OffsetSeconds(date[16]);
}

// A volume date as the caller's packed local date; unset: 1971-01-01 00:00:00.
TPackedDateTime VolumeDateToPacked(std::span<const uint8_t> date) {
  if (const auto moment = DigitsTime(date)) return MakePackedDate(*moment);
  TPackedDateTime packed{};
  packed.Year = 71;
  packed.Month = 1;
  packed.Day = 1;
  return packed;
}

// A descriptor text: bytes (Windows-1252), or in a supplementary descriptor UCS-2 pairs high
// byte first; zero units become blanks and trailing blanks go.
KWideString DescriptorText(std::span<const uint8_t> field, bool wide) {
  KWideString text;
  if (wide) {
    for (size_t i = 0; i + 1 < field.size(); i += 2) {
      text += static_cast<char16_t>(field[i] << 8 | field[i + 1]);
    }
  } else {
    text = KWideString::FromAnsi(
        std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
  }
  for (char16_t& c : text.str()) {
    if (c == 0) c = u' ';
  }
  text.TrimRight(u' ');
  return text;
}

bool IsValidUTF8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    size_t more = 0;
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (more >= bytes.size() - i) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

// Rock Ridge names are the bytes of the system that wrote them: UTF-8 where they are UTF-8,
// else Windows-1252 like every other text on a disc.
KWideString PosixName(std::string_view bytes) {
  return IsValidUTF8(bytes) ? KWideString::FromUTF8(bytes) : KWideString::FromAnsi(bytes);
}

// An ISO 9660 or Joliet file identifier without its version (";1", ECMA-119 7.5.1: digits
// after the last ";") and without its empty extension's dot ("NAME.;1"). Directory
// identifiers have no version, and a ";" that no version follows is part of the name.
KWideString IdentifierName(KWideString name, bool file) {
  if (const int semicolon = name.ReverseFind(u';'); file && semicolon >= 0) {
    const std::u16string_view version = std::u16string_view(name.str()).substr(semicolon + 1);
    if (!version.empty() && version.size() <= 5 &&
        std::all_of(version.begin(), version.end(),
                    [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      name.Truncate(semicolon);
    }
  }
  if (file && name.EndsWith(u".")) name.Truncate(name.GetLength() - 1);
  return name;
}

std::string_view AsChars(core::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.bytes().data()), bytes.size()};
}

}  // namespace

BootSessionInfoAttr::BootSessionInfoAttr() : entry{} {
  const std::u16string_view undefined = u"BS_NDEF";
  std::copy(undefined.begin(), undefined.end(), entry.DeveloperID);
  entry.BootIndicator = 255;
  entry.LoadSegment = 0x7C0;
  entry.PlatformID = VX_BOOT_PLATFORM_X86;
  entry.Emulation = VX_BOOT_EMULATION_FLOPPY_144;
  entry.SectorCount = 1;
}

// What one record's System Use entries say, for the Rock Ridge tree.
struct ISOSessionReader::SystemUse {
  KWideString name;
  bool hasName = false;
  bool nameDone = false;
  std::string nameBytes;
  std::array<std::optional<int64_t>, 3> times;
  bool relocated = false;             // RE: listed where its CL entry points to it
  std::optional<uint32_t> childLink;  // CL: a directory relocated elsewhere
};

// The state of one tree's walk.
struct ISOSessionReader::Walk {
  bool joliet = false;
  bool rockRidge = false;
  uint8_t skip = 0;
  uint32_t volumeEnd = 0;
  // Directory extents read so far: a directory that names one again stays empty.
  std::set<uint32_t> visited;
  // The sectors listed so far, as runs first -> end: each lists its records in one folder
  // only, so that folders that overlap cannot list the same records again and again.
  std::map<uint32_t, uint32_t> listed;

  // The end of the run that holds the sector; 0 when it was not listed.
  uint32_t ListedUntil(uint32_t sector) const {
    const auto after = listed.upper_bound(sector);
    if (after == listed.begin() || std::prev(after)->second <= sector) return 0;
    return std::prev(after)->second;
  }
  void List(uint32_t first, uint32_t end) {
    if (first >= end) return;
    auto at = listed.upper_bound(first);
    if (at != listed.begin() && std::prev(at)->second >= first) {
      --at;
      first = at->first;
      end = std::max(end, at->second);
      at = listed.erase(at);
    }
    while (at != listed.end() && at->first <= end) {
      end = std::max(end, at->second);
      at = listed.erase(at);
    }
    listed.emplace(first, end);
  }
  struct Pending {
    Directory* directory;
    uint32_t extent;
    uint32_t length;
    uint32_t depth;
  };
  std::deque<Pending> pending;
};

ISOSessionReader::ISOSessionReader(DrvLib::MMDevice& device, int32_t track) : sectors_(device) {
  const uint16_t count = DrvLib::GetTrackCount(device);
  if (count == 0) throw KException(VX_INVALID_SESSION);
  if (track == -1) track = count;
  if (track < 1 || track > count) throw KException(VX_INVALID_SESSION);
  DrvLib::TrackInformation info{};
  if (!DrvLib::GetTrackInfo(device, track, info)) {
    throw KException(sectors_.FailureCode());
  }
  start_ = info.trackStart;
  // A drive that tells no size leaves the volume's own measure.
  if (const uint32_t size = info.trackSize; size > 0) {
    end_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start_} + size, UINT32_MAX));
  }
}

std::optional<uint32_t> ISOSessionReader::FindVolumeDescriptor(uint8_t type,
                                                               std::span<uint8_t, 2048> buffer) {
  return FindDescriptor(buffer,
                        [type](std::span<const uint8_t> bytes) { return bytes[0] == type; });
}

std::optional<uint32_t> ISOSessionReader::FindDescriptor(
    std::span<uint8_t, 2048> buffer, const std::function<bool(std::span<const uint8_t>)>& wanted) {
  for (uint32_t i = 0; i < kDescriptorSectors; ++i) {
    const uint32_t sector = start_ + kSystemAreaSectors + i;
    const DiscSector bytes = sectors_.Read(sector);
    const auto descriptor = core::ByteView(bytes).read<VolumeDescriptor>(0);
    if (std::memcmp(descriptor.standardIdentifier.data(), kStandardIdentifier, 5) != 0) continue;
    const std::string_view system(
        reinterpret_cast<const char*>(bytes.data()) + kSystemIdentifierOffset,
        kEmptyMedia.size() + 1);
    if (system.starts_with(kEmptyMedia) || system.substr(1).starts_with(kEmptyMedia)) {
      return std::nullopt;
    }
    if (descriptor.type == kTerminatorDescriptor) return std::nullopt;
    if (wanted(bytes)) {
      std::copy(bytes.begin(), bytes.end(), buffer.begin());
      return sector;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> ISOSessionReader::FindJolietDescriptor(std::span<uint8_t, 2048> buffer) {
  // Only the Joliet escape sequences make a supplementary descriptor Joliet's: ISO 9660:1999
  // and other character sets use the same descriptor type.
  return FindDescriptor(buffer, [](std::span<const uint8_t> bytes) {
    const auto escapes = bytes.subspan(kEscapeSequencesOffset, 3);
    return bytes[0] == kSupplementaryDescriptor &&
           std::any_of(kJolietEscapes.begin(), kJolietEscapes.end(), [&](const auto& e) {
             return std::equal(e.begin(), e.end(), escapes.begin());
           });
  });
}

std::unique_ptr<DirectoryImpl> ISOSessionReader::ReadISO9660Tree() {
  DiscSector descriptor{};
  const auto sector = FindVolumeDescriptor(kPrimaryDescriptor, descriptor);
  if (!sector) return nullptr;
  return ReadTree(kPrimaryDescriptor, descriptor, *sector, false, false, 0);
}

std::unique_ptr<DirectoryImpl> ISOSessionReader::ReadJolietTree() {
  DiscSector descriptor{};
  const auto sector = FindJolietDescriptor(descriptor);
  if (!sector) return nullptr;
  return ReadTree(kSupplementaryDescriptor, descriptor, *sector, true, false, 0);
}

std::unique_ptr<DirectoryImpl> ISOSessionReader::ReadRockRidgeTree() {
  DiscSector descriptor{};
  const auto sector = FindVolumeDescriptor(kPrimaryDescriptor, descriptor);
  if (!sector) return nullptr;
  const auto root = core::ByteView(descriptor).read<DirectoryRecord>(kRootRecordOffset);

  // SUSP 5.3: the root's "." record opens with SP, which gives the bytes to skip in every
  // System Use area; without SP, an ER entry there still names the extension. Without either,
  // System Use bytes are no Rock Ridge entries.
  const DiscSector first = sectors_.Read(root.extent.le);
  const core::ByteView view(first);
  const auto dot = view.read<DirectoryRecord>(0);
  if (dot.length < kRecordHead + dot.identifierLength) return nullptr;
  const size_t suStart = kRecordHead + dot.identifierLength + (dot.identifierLength % 2 == 0);
  if (suStart >= dot.length) return nullptr;
  const core::ByteView area = view.slice(suStart, dot.length - suStart);
  uint8_t skip = 0;
  bool found = false;
  if (area.Holds(0, sizeof(SharingProtocolEntry))) {
    const auto sp = area.read<SharingProtocolEntry>(0);
    if (Is(sp.header, SUSPKind::kSP) && sp.check1 == 0xBE && sp.check2 == 0xEF) {
      skip = sp.skip;
      found = true;
    }
  }
  if (!found) {
    std::vector<uint8_t> bytes;
    ReadSystemUse(root.extent.le, 0, bytes);
    found = FindSUSPEntry(SUSPKind::kER, bytes) >= 0;
  }
  if (!found) return nullptr;
  auto tree = ReadTree(kPrimaryDescriptor, descriptor, *sector, false, true, skip);
  if (tree && tree->GetSize() == 0) return nullptr;
  return tree;
}

std::unique_ptr<DirectoryImpl> ISOSessionReader::ReadTree(uint8_t type,
                                                          std::span<const uint8_t> descriptor,
                                                          uint32_t sector, bool joliet,
                                                          bool rockRidge, uint8_t skip) {
  const core::ByteView view(descriptor);
  const auto volume = view.read<VolumeDescriptor>(0);
  const auto root = view.read<DirectoryRecord>(kRootRecordOffset);
  const bool wide = type == kSupplementaryDescriptor;

  auto attr = std::make_unique<ISOSessionInfoAttr>();
  attr->volumeIdentifier = DescriptorText(volume.volumeIdentifier, wide);
  attr->descriptorSector = sector;
  attr->volumeSpaceSize = volume.volumeSpaceSize.le;
  attr->rootExtent = root.extent.le;
  attr->typeLPathTable = volume.typeLPathTable;
  attr->pathTableSize = volume.pathTableSize.le;
  attr->rootDate = RecordingTime(root.recordingDate);
  ISOInfoEx& info = attr->info;
  info.systemIdentifier = DescriptorText(volume.systemIdentifier, wide);
  info.volumeSetIdentifier = DescriptorText(volume.volumeSetIdentifier, wide);
  info.publisherIdentifier = DescriptorText(volume.publisherIdentifier, wide);
  info.dataPreparerIdentifier = DescriptorText(volume.dataPreparerIdentifier, wide);
  info.applicationIdentifier = DescriptorText(volume.applicationIdentifier, wide);
  info.copyrightFileIdentifier = DescriptorText(volume.copyrightFileIdentifier, wide);
  info.abstractFileIdentifier = DescriptorText(volume.abstractFileIdentifier, wide);
  info.bibliographicFileIdentifier = DescriptorText(volume.bibliographicFileIdentifier, wide);
  info.creationDate = VolumeDateToPacked(volume.creationDate);
  info.modificationDate = VolumeDateToPacked(volume.modificationDate);
  info.expirationDate = VolumeDateToPacked(volume.expirationDate);
  info.effectiveDate = VolumeDateToPacked(volume.effectiveDate);

  auto tree =
      NewDirectory(FileTimes(attr->rootDate, attr->rootDate, attr->rootDate), kAttributeDirectory);
  Walk walk;
  walk.joliet = joliet;
  walk.rockRidge = rockRidge;
  walk.skip = skip;
  walk.volumeEnd = attr->volumeSpaceSize;
  sectors_.SetEnd(std::min(walk.volumeEnd, end_));
  walk.pending.push_back({tree.get(), root.extent.le, root.dataLength.le, 0});
  // A root of which no sector reads leaves nothing to list: the session does not open.
  {
    const auto first = walk.pending.front();
    walk.pending.pop_front();
    if (!ReadDirectory(walk, *first.directory, first.extent, first.length, first.depth)) {
      throw KException(sectors_.FailureCode());
    }
  }
  while (!walk.pending.empty()) {
    const auto next = walk.pending.front();
    walk.pending.pop_front();
    ReadDirectory(walk, *next.directory, next.extent, next.length, next.depth);
  }
  tree->AddAttribute(ISOSessionInfoAttr::kKey, std::move(attr));
  return tree;
}

bool ISOSessionReader::ReadDirectory(Walk& walk, Directory& directory, uint32_t extent,
                                     uint32_t length, uint32_t depth) {
  if (!walk.visited.insert(extent).second) return true;
  const uint32_t count = length / kDiscSectorSize + (length % kDiscSectorSize != 0);
  // A directory must lie inside the volume that its descriptor measures. A folder whose record
  // says otherwise is damaged, not the session: it shows as unreadable, as one whose sectors do
  // not read. Only a root there leaves nothing to list.
  if (extent >= walk.volumeEnd || count > walk.volumeEnd - extent) {
    if (depth == 0) throw KException(VX_INVALID_FORMAT, u"A directory lies outside its volume");
    MarkUnreadable(directory);
    return false;
  }

  File* last = nullptr;
  ExtentList lastExtents;
  std::pair<uint32_t, uint32_t> lastPart;  // the last record's extent and length
  bool scattered = false;
  bool lastContinues = false;
  const auto keepExtents = [&] {
    if (last && scattered) {
      last->AddAttribute(FileExtentsAttr::kKey, std::make_unique<FileExtentsAttr>(lastExtents));
    }
  };
  KWideString lastName;
  bool anyRead = count == 0;
  uint32_t s = 0;
  for (; s < count; ++s) {
    const uint32_t sector = extent + s;
    if (sector >= end_) {
      // Past the end of the track no sector reads: what of the folder lies there is lost as
      // sectors that do not read are, and the drive is not asked for each of them.
      MarkUnreadable(directory);
      break;
    }
    if (const uint32_t until = walk.ListedUntil(sector)) {
      // The sectors belong to a folder listed before (no two folders share a sector): this
      // folder cannot be told apart from it there, and shows as unreadable.
      MarkUnreadable(directory);
      keepExtents();
      last = nullptr;
      lastContinues = false;
      s = std::min(count, until - extent) - 1;
      continue;
    }
    const auto read = sectors_.TryRead(sector);
    if (!read) {
      // ECMA-119 6.8.1.1: no record crosses a sector, so the other sectors still list their
      // records. The folder is marked, so that it shows as unreadable rather than whole, and
      // an import or a verification of it fails.
      MarkUnreadable(directory);
      keepExtents();
      last = nullptr;
      lastContinues = false;
      continue;
    }
    anyRead = true;
    const DiscSector& bytes = *read;
    const core::ByteView view(bytes);
    for (size_t at = 0; at + kRecordHead <= kDiscSectorSize;) {
      const uint8_t recordLength = view[at];
      if (recordLength == 0) break;
      if (recordLength < kRecordHead || at + recordLength > kDiscSectorSize) break;
      const auto record = view.read<DirectoryRecord>(at);
      if (kRecordHead + record.identifierLength > recordLength) break;
      const core::ByteView id = view.slice(at + kRecordHead, record.identifierLength);
      const size_t suStart =
          kRecordHead + record.identifierLength + (record.identifierLength % 2 == 0 ? 1 : 0);
      const core::ByteView area = suStart < recordLength
                                      ? view.slice(at + suStart, recordLength - suStart)
                                      : core::ByteView();
      at += recordLength;

      if (record.identifierLength == 1 && (id[0] == 0 || id[0] == 1)) continue;
      const bool isDirectory = (record.flags & kRecordDirectory) != 0;
      KWideString name;
      if (walk.joliet) {
        std::u16string units;
        for (size_t i = 0; i + 1 < id.size(); i += 2) {
          units += static_cast<char16_t>(id[i] << 8 | id[i + 1]);
        }
        name = IdentifierName(KWideString(units), !isDirectory);
      } else {
        name = IdentifierName(KWideString::FromAnsi(AsChars(id)), !isDirectory);
      }

      const int64_t recorded = RecordingTime(record.recordingDate);
      FileTimes times(recorded, recorded, recorded);
      uint32_t childExtent = record.extent.le;
      uint32_t childLength = record.dataLength.le;
      bool directoryNode = isDirectory;
      bool childUnreadable = false;
      if (walk.rockRidge) {
        // Without entries of its own a record keeps its ISO 9660 name and times.
        SystemUse su;
        if (!area.empty()) CollectSystemUse(area, walk.skip, su);
        if (su.relocated) continue;
        if (su.hasName) name = su.name;
        if (su.times[0]) times.creation = *su.times[0];
        if (su.times[1]) times.modification = *su.times[1];
        if (su.times[2]) times.access = *su.times[2];
        if (su.childLink) {
          // The directory's own "." record tells its length; the placeholder's is its own.
          directoryNode = true;
          childExtent = *su.childLink;
          // That record is the folder's first sector: one that does not read leaves the
          // folder unreadable, as any folder whose sectors do not read.
          childLength = 0;
          if (const auto target = sectors_.TryRead(childExtent)) {
            const auto dot = core::ByteView(*target).read<DirectoryRecord>(0);
            if (dot.length >= kRecordHead) childLength = dot.dataLength.le;
          } else {
            childUnreadable = true;
          }
        }
      }
      name = SafeDiscName(std::move(name));

      int32_t attributes = 0;
      if (record.flags & kRecordHidden) attributes |= 0x02;
      if (record.flags & kRecordAssociated) attributes |= 0x40;

      if (directoryNode) {
        keepExtents();
        last = nullptr;
        lastContinues = false;
        auto node = NewDirectory(times, attributes);
        node->AddAttribute(
            DirectoryAllocAttr::kKey,
            std::make_unique<DirectoryAllocAttr>(static_cast<int32_t>(childExtent), childLength));
        auto& added = directory.AddChild(std::move(name), std::move(node));
        if (childUnreadable) {
          MarkUnreadable(added);
        } else if (depth + 1 < kMaxDepth) {
          walk.pending.push_back({added.AsDirectory(), childExtent, childLength, depth + 1});
        }
        continue;
      }
      // ECMA-119 6.5.1: the extents of one file follow one another under one name, each but
      // the last with the multi-extent flag.
      if (last && lastContinues && name == lastName) {
        // Extents that do not follow on from one another (ECMA-119 allows it) are kept, so
        // that the file reads from where its parts are.
        const uint64_t end = uint64_t{lastPart.first} + (lastPart.second + 2047) / 2048;
        if (record.extent.le != end || lastPart.second % 2048 != 0) scattered = true;
        lastExtents.Append(ExtentList(record.extent.le, record.dataLength.le));
        lastPart = {record.extent.le, record.dataLength.le};
        last->SetSize(last->GetSize() + record.dataLength.le);
        lastContinues = (record.flags & kRecordMultiExtent) != 0;
        continue;
      }
      keepExtents();
      auto node = NewFile(KWideString(), times, attributes, record.dataLength.le);
      node->SetAddress(static_cast<int32_t>(record.extent.le));
      lastName = name;
      lastExtents = ExtentList(record.extent.le, record.dataLength.le);
      lastPart = {record.extent.le, record.dataLength.le};
      scattered = false;
      last = directory.AddChild(std::move(name), std::move(node)).AsFile();
      lastContinues = (record.flags & kRecordMultiExtent) != 0;
    }
  }
  keepExtents();
  walk.List(extent, extent + s);
  return anyRead;
}

void ISOSessionReader::CollectSystemUse(core::ByteView area, size_t skip, SystemUse& found) {
  struct Area {
    std::vector<uint8_t> bytes;
    size_t from;
  };
  std::deque<Area> areas;
  areas.push_back({std::vector<uint8_t>(area.bytes().begin(), area.bytes().end()), skip});
  std::set<std::pair<uint32_t, uint32_t>> seen;
  size_t total = area.size();
  bool nameOpen = true;
  while (!areas.empty()) {
    const Area current = std::move(areas.front());
    areas.pop_front();
    const core::ByteView bytes(current.bytes);
    for (size_t at = current.from; bytes.Holds(at, sizeof(SUSPHeader));) {
      const auto header = bytes.read<SUSPHeader>(at);
      if (header.length < sizeof(SUSPHeader) || !bytes.Holds(at, header.length)) break;
      if (Is(header, SUSPKind::kST)) break;
      const core::ByteView entry = bytes.slice(at, header.length);
      at += header.length;
      if (Is(header, SUSPKind::kCE) && entry.size() >= sizeof(ContinuationEntry)) {
        const auto ce = entry.read<ContinuationEntry>(0);
        const uint32_t length = ce.length.le;
        if (!seen.insert({ce.block.le, ce.offset.le}).second) continue;
        if (length > kMaxSystemUseBytes - std::min(total, kMaxSystemUseBytes)) continue;
        std::vector<uint8_t> more;
        if (!ReadContinuationBytes(ce.block.le, ce.offset.le, length, more)) continue;
        total += more.size();
        areas.push_back({std::move(more), 0});
      } else if (Is(header, SUSPKind::kNM) && entry.size() > kFlagsOffset) {
        const uint8_t flags = entry[kFlagsOffset];
        if (!nameOpen || (flags & (kNameCurrent | kNameParent))) continue;
        found.nameBytes += AsChars(entry.slice(kFlagsOffset + 1));
        found.hasName = true;
        if (!(flags & kNameContinue)) nameOpen = false;
      } else if (Is(header, SUSPKind::kTF) && entry.size() > kFlagsOffset) {
        const uint8_t flags = entry[kFlagsOffset];
        const size_t stamp = (flags & kTimeLongForm) ? kLongStamp : kShortStamp;
        size_t place = kFlagsOffset + 1;
        for (int kind = 0; kind < kTimeKinds; ++kind) {
          if (!(flags & (1u << kind))) continue;
          if (!entry.Holds(place, stamp)) break;
          const auto bytesOf = entry.slice(place, stamp).bytes();
          place += stamp;
          if (kind >= 3 || found.times[kind]) continue;
          if (stamp == kShortStamp) {
            found.times[kind] = RecordingTime(bytesOf);
          } else if (const auto moment = DigitsTime(bytesOf)) {
            found.times[kind] = *moment;
          }
        }
      } else if (Is(header, SUSPKind::kRE)) {
        found.relocated = true;
      } else if (Is(header, SUSPKind::kCL) && entry.size() >= sizeof(ChildLinkEntry)) {
        found.childLink = entry.read<ChildLinkEntry>(0).location.le;
      }
    }
  }
  if (found.hasName) found.name = PosixName(found.nameBytes);
}

bool ISOSessionReader::ReadContinuationBytes(uint32_t block, uint32_t offset, uint32_t length,
                                             std::vector<uint8_t>& bytes) {
  if (length > kMaxSystemUseBytes) return false;
  uint32_t sector = block + offset / kDiscSectorSize;
  if (sector < block) return false;
  size_t within = offset % kDiscSectorSize;
  for (uint32_t left = length; left > 0; ++sector, within = 0) {
    const auto read = sectors_.TryRead(sector);
    if (!read) return false;
    const auto take = static_cast<uint32_t>(std::min<size_t>(left, kDiscSectorSize - within));
    bytes.insert(bytes.end(), read->begin() + within, read->begin() + within + take);
    left -= take;
  }
  return true;
}

void ISOSessionReader::FollowContinuations(std::vector<uint8_t>& bytes, size_t from) {
  std::set<std::pair<uint32_t, uint32_t>> seen;
  std::deque<std::pair<size_t, size_t>> ranges{{from, bytes.size()}};
  while (!ranges.empty()) {
    const auto [begin, end] = ranges.front();
    ranges.pop_front();
    std::vector<ContinuationEntry> found;
    const core::ByteView view(std::span<const uint8_t>(bytes).subspan(begin, end - begin));
    for (size_t at = 0; view.Holds(at, sizeof(SUSPHeader));) {
      const auto header = view.read<SUSPHeader>(at);
      if (header.length < sizeof(SUSPHeader) || !view.Holds(at, header.length)) break;
      if (Is(header, SUSPKind::kST)) break;
      if (Is(header, SUSPKind::kCE) && header.length >= sizeof(ContinuationEntry)) {
        found.push_back(view.read<ContinuationEntry>(at));
      }
      at += header.length;
    }
    for (const auto& ce : found) {
      if (!seen.insert({ce.block.le, ce.offset.le}).second) continue;
      if (bytes.size() - from + ce.length.le > kMaxSystemUseBytes) continue;
      const size_t start = bytes.size();
      if (!ReadContinuationBytes(ce.block.le, ce.offset.le, ce.length.le, bytes)) {
        bytes.resize(start);
        continue;
      }
      // Areas follow one another whole entries only, so that the bytes walk as one.
      bytes.resize(start + EntriesLength(std::span(bytes).subspan(start)));
      ranges.emplace_back(start, bytes.size());
    }
  }
}

int32_t ISOSessionReader::FindSUSPEntry(SUSPKind kind, std::span<const uint8_t> bytes) {
  const core::ByteView view(bytes);
  for (size_t at = 0; view.Holds(at, sizeof(SUSPHeader));) {
    const auto header = view.read<SUSPHeader>(at);
    if (header.length < sizeof(SUSPHeader)) return -1;
    if (Is(header, kind)) return static_cast<int32_t>(at);
    at += header.length;
  }
  return -1;
}

std::unique_ptr<DirectoryImpl> ISOSessionReader::ReadBootTree() {
  DiscSector bytes{};
  const auto sector = FindVolumeDescriptor(kBootRecordDescriptor, bytes);
  if (!sector) return nullptr;
  const auto record = core::ByteView(bytes).read<BootRecordDescriptor>(0);
  const uint32_t catalog = record.catalogSector;
  const DiscSector catalogBytes = sectors_.Read(catalog);
  const core::ByteView view(catalogBytes);
  const auto validation = view.read<BootValidationEntry>(0);
  const auto initial = view.read<BootInitialEntry>(sizeof(BootValidationEntry));

  auto boot = NewDirectory(FileTimes(), kAttributeDirectory);
  auto catalogFile = NewFile(KWideString(), boot->GetTimes(), 0, kDiscSectorSize);
  catalogFile->SetAddress(static_cast<int32_t>(catalog));
  boot->AddChild(u"BootCatalog.cat", std::move(catalogFile));

  // El Torito 2.2: the sector count counts 512-byte virtual sectors; an emulated floppy is
  // as large as its kind, whatever the count.
  constexpr int64_t kVirtualSector = 512;
  const uint8_t emulation = initial.mediaType & 0x0F;
  int64_t size = int64_t{initial.sectorCount} * kVirtualSector;
  if (emulation == VX_BOOT_EMULATION_FLOPPY_12) size = 1200 * 1024;
  if (emulation == VX_BOOT_EMULATION_FLOPPY_144) size = 1440 * 1024;
  if (emulation == VX_BOOT_EMULATION_FLOPPY_288) size = 2880 * 1024;
  auto image = NewFile(KWideString(), boot->GetTimes(), 0, size);
  image->SetAddress(static_cast<int32_t>(initial.loadRba.value()));
  boot->AddChild(u"BootImage.img", std::move(image));

  auto attr = std::make_unique<BootSessionInfoAttr>();
  attr->descriptorSector = *sector;
  TBootInfoExData& entry = attr->entry;
  std::fill(std::begin(entry.DeveloperID), std::end(entry.DeveloperID), u'\0');
  const auto id = KWideString::FromAnsi(std::string_view(
      reinterpret_cast<const char*>(validation.idString.data()), validation.idString.size()));
  for (size_t i = 0; i < id.size() && id.str()[i] != 0; ++i) entry.DeveloperID[i] = id.str()[i];
  entry.BootIndicator = initial.bootIndicator == kBootable ? 1 : 0;
  entry.LoadSegment = initial.loadSegment;
  entry.PlatformID = validation.platformId;
  entry.Emulation = initial.mediaType;
  entry.SectorCount = initial.sectorCount;
  boot->AddAttribute(BootSessionInfoAttr::kKey, std::move(attr));
  return boot;
}

bool ISOSessionReader::ReadSystemUse(uint32_t sector, uint32_t offset,
                                     std::vector<uint8_t>& bytes) {
  const auto read = sectors_.TryRead(sector);
  if (!read) return false;
  const core::ByteView view(*read);
  if (!view.Holds(offset, kRecordHead)) return false;
  const auto record = view.read<DirectoryRecord>(offset);
  if (record.length < kRecordHead + record.identifierLength || !view.Holds(offset, record.length)) {
    return false;
  }
  const size_t start =
      kRecordHead + record.identifierLength + (record.identifierLength % 2 == 0 ? 1 : 0);
  if (start >= record.length) return false;
  const auto area = view.slice(offset + start, record.length - start);
  const size_t from = bytes.size();
  const auto entries = area.bytes().first(EntriesLength(area.bytes()));
  bytes.insert(bytes.end(), entries.begin(), entries.end());
  FollowContinuations(bytes, from);
  return true;
}

bool ISOSessionReader::ReadContinuation(uint32_t sector, uint32_t offset, uint32_t length,
                                        std::vector<uint8_t>& bytes) {
  if (length > kMaxSystemUseBytes) return false;
  const size_t from = bytes.size();
  if (!ReadContinuationBytes(sector, offset, length, bytes)) return false;
  bytes.resize(from + EntriesLength(std::span(bytes).subspan(from)));
  FollowContinuations(bytes, from);
  return true;
}

}  // namespace FileSys::ISOLib
