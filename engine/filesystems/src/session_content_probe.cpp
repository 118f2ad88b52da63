#include "filesystems/session_content_probe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/byte_view.h"
#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/disc_blocks.h"
#include "devices/tracks.h"
#include "filesystems/disc_sectors.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/iso_session_reader.h"

namespace FileSys {
namespace {

using DrvLib::TrackFileSystems;

// The blank test looks at the first 32 sectors of the disc; so many are cached.
constexpr uint32_t kBlankTestSectors = 32;
constexpr size_t kCacheSlots = 32;
// ECMA-119: descriptors from the 17th sector of the session; ECMA-167 2/8.3: the recognition
// sequence in the same place.
constexpr uint32_t kISOSearch = 20;
constexpr uint32_t kRockRidgeSearch = 21;
constexpr uint32_t kUDFSearch = 13;
constexpr std::string_view kEmptyMedia = "EMPTY MEDIA";
// What a recorder that was never written gives for its first sectors.
constexpr std::array<uint8_t, 55> kBlankPattern = {
    0x00, 0x20, 0x62, 0x20, 0x01, 0x20, 0x6c, 0x20, 0x02, 0x20, 0x61, 0x20, 0x03, 0x20,
    0x6e, 0x20, 0x04, 0x20, 0x6b, 0x20, 0x05, 0x20, 0x20, 0x06, 0x20, 0x73, 0x20, 0x07,
    0x20, 0x65, 0x20, 0x08, 0x20, 0x63, 0x20, 0x09, 0x20, 0x74, 0x20, 0x0a, 0x20, 0x6f,
    0x20, 0x0b, 0x20, 0x72, 0x20, 0x0c, 0x20, 0x0d, 0x20, 0x0e, 0x20, 0x0f, 0x00};
// The engine's marker at the start of sector 0: "PRAVIK", then 'e' encrypted, 'c' compressed.
constexpr std::string_view kMarker = "PRAVIK";
// RRIP 5.5 and IEEE P1282: the extension identifiers of Rock Ridge in the ER entry.
constexpr std::array<std::string_view, 3> kRockRidgeIds = {"RRIP_1991A", "IEEE_P1282", "IEEE_1282"};
constexpr size_t kExtensionIdOffset = 8;

// A sector of the disc; false when it does not read, which counts as "not found", except the
// disagreement of several recorders read as one (00/FF/01), which ends the probe.
bool ReadSector(DrvLib::MMDevice& device, uint32_t sector, DiscSector& bytes) {
  if (device.Read10(static_cast<int32_t>(sector), 1, bytes)) return true;
  const auto& sense = device.GetSenseCode();
  if ((sense.key & 0x0F) == 0 && sense.asc == 0xFF && sense.ascq == 0x01) {
    throw KException(DrvLib::DeviceSenseToResultCode(device));
  }
  return false;
}

// Sectors read once each while slots remain.
class ProbeSectors {
 public:
  explicit ProbeSectors(DrvLib::MMDevice& device) : device_(device) {}

  const DiscSector* Read(uint32_t sector) {
    if (const auto it = slots_.find(sector); it != slots_.end()) return &it->second;
    DiscSector bytes{};
    if (!ReadSector(device_, sector, bytes)) return nullptr;
    if (slots_.size() < kCacheSlots) return &slots_.emplace(sector, bytes).first->second;
    spare_ = bytes;
    return &spare_;
  }

 private:
  DrvLib::MMDevice& device_;
  std::map<uint32_t, DiscSector> slots_;
  DiscSector spare_{};
};

bool HasEmptyMedia(const DiscSector& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t at = text.find(kEmptyMedia, 8);
  return at != std::string_view::npos && at < 10;
}

bool IsBlank(ProbeSectors& sectors) {
  for (uint32_t s = 0; s < kBlankTestSectors; ++s) {
    const DiscSector* bytes = sectors.Read(s);
    if (!bytes) return false;
    if (HasEmptyMedia(*bytes) ||
        std::equal(kBlankPattern.begin(), kBlankPattern.end(), bytes->begin())) {
      return true;
    }
    if (std::any_of(bytes->begin(), bytes->end(), [](uint8_t b) { return b != 0; })) {
      return false;
    }
  }
  return true;
}

bool IsDescriptor(const DiscSector& bytes, uint8_t type) {
  return bytes[0] == type && std::memcmp(bytes.data() + 1, ISOLib::kStandardIdentifier, 5) == 0;
}

bool IsJoliet(const DiscSector& bytes) {
  // Joliet's escape sequences name UCS-2 levels 1 to 3: "%/@", "%/C", "%/E".
  constexpr size_t kEscapes = 88;
  return IsDescriptor(bytes, ISOLib::kSupplementaryDescriptor) && bytes[kEscapes] == 0x25 &&
         bytes[kEscapes + 1] == 0x2F &&
         (bytes[kEscapes + 2] == 0x40 || bytes[kEscapes + 2] == 0x43 ||
          bytes[kEscapes + 2] == 0x45);
}

bool Holds(const DiscSector* bytes, std::string_view id) {
  return bytes && std::memcmp(bytes->data() + 1, id.data(), id.size()) == 0;
}

// ECMA-167 2/9.1: "BEA01", an "NSR02" or "NSR03", "TEA01", one after the other.
bool HasUDF(ProbeSectors& sectors, uint32_t start) {
  for (uint32_t s = start + 16; s < start + 16 + kUDFSearch;) {
    if (!Holds(sectors.Read(s), "BEA")) {
      ++s;
      continue;
    }
    if (!Holds(sectors.Read(s + 1), "NSR")) {
      s += 2;
      continue;
    }
    if (!Holds(sectors.Read(s + 2), "TEA")) {
      s += 3;
      continue;
    }
    return true;
  }
  return false;
}

// The root's "." record names the Rock Ridge extension in its ER entry.
bool HasRockRidge(DrvLib::MMDevice& device, ISOLib::ISOSessionReader& reader, uint32_t start) {
  DiscSector bytes{};
  for (uint32_t s = start + 16; s < start + 16 + kRockRidgeSearch; ++s) {
    if (!ReadSector(device, s, bytes)) return false;
    if (!IsDescriptor(bytes, ISOLib::kPrimaryDescriptor)) continue;
    const auto root = core::ByteView(bytes).read<ISOLib::DirectoryRecord>(156);
    // Read here first, so that recorders that disagree on it end the probe.
    if (!ReadSector(device, root.extent.le, bytes)) return false;
    std::vector<uint8_t> su;
    if (!reader.ReadSystemUse(root.extent.le, 0, su)) return false;
    const int32_t er = ISOLib::ISOSessionReader::FindSUSPEntry(ISOLib::SUSPKind::kER, su);
    if (er < 0) return false;
    const std::string_view rest(reinterpret_cast<const char*>(su.data()) + er,
                                su.size() - static_cast<size_t>(er));
    if (rest.size() <= kExtensionIdOffset) return false;
    return std::any_of(kRockRidgeIds.begin(), kRockRidgeIds.end(), [&](std::string_view id) {
      return rest.substr(kExtensionIdOffset).starts_with(id);
    });
  }
  return false;
}

int32_t Probe(DrvLib::MMDevice& device, ISOLib::ISOSessionReader& reader, int32_t track,
              TrackFileSystems& found) {
  const uint16_t count = DrvLib::GetTrackCount(device);
  if (track < 0 || track > count) {
    found.kind = TrackFileSystems::kBlank;
    return VX_OK;
  }
  DrvLib::TrackInformation info{};
  if (!DrvLib::GetTrackInfo(device, track == 0 ? count : track, info)) {
    return DrvLib::DeviceSenseToResultCode(device);
  }
  const uint32_t start = info.trackStart;
  ProbeSectors sectors(device);
  if (IsBlank(sectors)) {
    found.kind = TrackFileSystems::kBlank;
    return VX_OK;
  }
  bool iso = false;
  for (uint32_t s = start + 16; s < start + 16 + kISOSearch; ++s) {
    const DiscSector* bytes = sectors.Read(s);
    if (!bytes) continue;
    iso = iso || IsDescriptor(*bytes, ISOLib::kPrimaryDescriptor);
    found.joliet = found.joliet || IsJoliet(*bytes);
    found.bootable = found.bootable || IsDescriptor(*bytes, ISOLib::kBootRecordDescriptor);
  }
  if (iso) {
    found.rockRidge = HasRockRidge(device, reader, start);
  } else {
    found.joliet = found.bootable = false;
  }
  const bool udf = HasUDF(sectors, start);
  found.kind = (udf ? TrackFileSystems::kUDF : 0) + (iso ? TrackFileSystems::kISO9660 : 0);
  if (const DiscSector* first = sectors.Read(0);
      first && std::memcmp(first->data(), kMarker.data(), kMarker.size()) == 0) {
    found.encrypted = (*first)[6] == 'e';
    found.compressed = (*first)[7] == 'c';
  }
  return VX_OK;
}

}  // namespace

int32_t DetectTrackFileSystem(DrvLib::MMDevice& device, int32_t track, TrackFileSystems& found) {
  found = {};
  // Opened before anything is asked, as the Rock Ridge test needs it: a disc without tracks,
  // or one whose first track cannot be asked about, throws to the caller.
  ISOLib::ISOSessionReader reader(device, 1);
  try {
    return Probe(device, reader, track, found);
  } catch (const KException& e) {
    return e.Code();
  }
}

}  // namespace FileSys
