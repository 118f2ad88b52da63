// The medium record: READ DISC INFORMATION (MMC-6 6.22), the TOC and session formats of READ
// TOC (6.26), the media catalogue number of READ SUB-CHANNEL (6.29), and what the blank tells
// of its maker: the CD's ATIP (6.26.3.6), the DVD-R pre-recorded information, the DVD+R ADIP
// and the BD disc information (6.22 READ DISC STRUCTURE).
#include "devices/medium_info.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "core/exception.h"
#include "core/format.h"
#include "core/name_tables.h"
#include "devices/device_result.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"
#include "medium_query.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;

static_assert(int{MediumType::kDVDPlusRW} == VX_MEDIUM_DVD_PLUS_RW &&
              int{MediumType::kBDRE} == VX_MEDIUM_BD_RE &&
              int{MediumType::kHDDVDRWDL} == VX_MEDIUM_HD_DVD_RW_DL);

// Bytes of a disc's answer as text: cut at the first NUL, Windows-1252.
KWideString AnsiText(core::ByteView bytes) {
  const auto span = bytes.bytes();
  const auto* begin = reinterpret_cast<const char*>(span.data());
  const size_t length = strnlen(begin, span.size());
  return KWideString::FromAnsi(std::string_view(begin, length));
}

// "maker-type-revision", as DVD+R and BD blanks name themselves: a maker of `length` bytes, a
// 3-byte media type and a revision number.
KWideString MakerTypeRevision(const core::ByteView& a, size_t maker, size_t length, size_t type,
                              size_t revision) {
  return AnsiText(a.slice(maker, length)) + u"-" + AnsiText(a.slice(type, 3)) + u"-" +
         core::Format(u"%02d", a[revision]);
}

void SessionsAndTracks(MediumQuery& q, MediumInfo& info) {
  if (IsCD(info.type)) {
    std::array<uint8_t, kFullToc> toc{};
    const auto tracks = q.Toc(0, toc, false);
    if (!tracks || !tracks->Holds(2, 2)) return;
    info.firstTrack = (*tracks)[2];
    info.lastTrack = (*tracks)[3];
    std::array<uint8_t, 12> buffer{};
    if (const auto sessions = q.Toc(1, buffer, false); sessions && sessions->Holds(2, 2)) {
      info.firstSession = (*sessions)[2];
      info.lastSession = (*sessions)[3];
    }
    return;
  }
  const auto& disc = q.DiscInformation();
  if (!disc) return;
  const uint16_t sessions = SessionCountOf(*disc);
  if (sessions == 0) return;
  const uint16_t last = disc->LastTrackInLastSession();
  const bool openSession = disc->LastSessionState() == VX_SESSION_STATUS_EMPTY;
  info.firstSession = 1;
  info.lastSession = sessions;
  info.firstTrack = 1;
  info.lastTrack = (openSession && last != 0) ? last - 1 : last;
}

KWideString CatalogueNumber(MediumQuery& q) {
  static constexpr uint8_t kMediaCatalogueNumber = 2;
  static constexpr uint8_t kValid = 0x80;
  std::array<uint8_t, 24> buffer{};
  const auto answer = q.SubChannel(kMediaCatalogueNumber, buffer);
  if (!answer || !answer->Holds(9, 13) || !((*answer)[8] & kValid)) return {};
  return AnsiText(answer->slice(9, 13));
}

std::optional<uint8_t> TrackFormat(MediumQuery& q, int32_t track) {
  TTrackInfoData data{};
  if (query::TrackData(q, track, data, TrackFlags::kFormat, nullptr) != VX_OK) return std::nullopt;
  return data.Format;
}

int16_t ExtendedType(MediumQuery& q, const MediumInfo& info) {
  if (info.status == VX_MEDIUM_STATUS_EMPTY) return VX_EXTENDED_UNKNOWN;
  if (!IsCD(info.type)) {
    if (IsDVD(info.type)) return VX_EXTENDED_DVD;
    if (IsBD(info.type)) return VX_EXTENDED_BD;
    if (IsHDDVD(info.type)) return VX_EXTENDED_HD_DVD;
    return VX_EXTENDED_UNKNOWN;
  }
  if (info.lastSession != 1 && info.lastSession != 2) return VX_EXTENDED_MULTISESSION_CD;
  const auto first = TrackFormat(q, 1);
  if (!first) return VX_EXTENDED_UNKNOWN;
  if (info.lastSession == 2) {
    const auto last = TrackFormat(q, info.lastTrack);
    const bool enhanced = *first == VX_TRACK_AUDIO && last && *last != VX_TRACK_AUDIO;
    return enhanced ? VX_EXTENDED_ENHANCED_CD : VX_EXTENDED_MULTISESSION_CD;
  }
  if (*first == VX_TRACK_AUDIO) return VX_EXTENDED_CD_AUDIO;
  if (info.lastTrack == 1)
    return *first == VX_TRACK_MODE1 ? VX_EXTENDED_CD_ROM : VX_EXTENDED_CD_ROM_XA;
  const auto last = TrackFormat(q, info.lastTrack);
  if (!last) return VX_EXTENDED_UNKNOWN;
  if (*last == VX_TRACK_AUDIO) return VX_EXTENDED_MIXED_MODE_CD;
  return *last == VX_TRACK_MODE1 ? VX_EXTENDED_CD_ROM : VX_EXTENDED_CD_ROM_XA;
}

// The ATIP: the lead-in start names the blank's maker; the A1 values carry the highest
// recording speed.
void FromAtip(MediumQuery& q, MediumInfo& info) {
  static constexpr float kSpeeds[] = {2, 4, 8, 10, 12, 16, 18, 24, 32, 40, 48, 52};
  std::array<uint8_t, 32> buffer{};
  const auto atip = q.Toc(4, buffer, true);
  if (!atip || !atip->Holds(8, 3)) return;
  info.manufacturer = core::Format(u"%d %d %d", (*atip)[8], (*atip)[9], (*atip)[10]);
  if (!atip->Holds(16, 1) || !((*atip)[6] & 0x04)) return;
  const uint8_t speed = (*atip)[16] & 0x0F;
  if (speed >= 1 && speed <= std::size(kSpeeds)) info.recordingSpeed = kSpeeds[speed - 1];
}

// DVD-R pre-recorded information: the manufacturer id in two parts.
void FromPreRecorded(MediumQuery& q, MediumInfo& info) {
  static constexpr uint8_t kPreRecordedInformation = 0x0E;
  std::array<uint8_t, 36> buffer{};
  const auto answer = q.DiscStructure(0, kPreRecordedInformation, buffer);
  if (!answer || !answer->Holds(29, 6)) return;
  info.manufacturer = AnsiText(answer->slice(21, 6)) + AnsiText(answer->slice(29, 6));
}

// DVD+R and DVD+RW ADIP: manufacturer, media type and revision, and the speeds the blank is
// made for.
void FromAdip(MediumQuery& q, MediumInfo& info) {
  static constexpr uint8_t kAdip = 0x11;
  std::array<uint8_t, 260> buffer{};
  const auto answer = q.DiscStructure(0, kAdip, buffer);
  if (!answer || !answer->Holds(22, 14)) return;
  const auto& a = *answer;
  info.manufacturer = MakerTypeRevision(a, 23, 8, 31, 34);
  info.recordingSpeed = (a[22] & 0x04)   ? 16.0f
                        : (a[22] & 0x02) ? 8.0f
                        : (a[35] & 0x01) ? 4.0f
                                         : 2.4f;
}

// BD disc information: disc manufacturer, media type and product revision.
void FromBDDiscInformation(MediumQuery& q, MediumInfo& info) {
  static constexpr uint8_t kBD = 1;
  std::array<uint8_t, 4096> buffer{};
  const auto answer = q.DiscStructure(kBD, 0, buffer);
  if (!answer || !answer->Holds(104, 12)) return;
  const auto& a = *answer;
  info.manufacturer = MakerTypeRevision(a, 104, 6, 110, 115);
}

void ManufacturerAndSpeed(MediumQuery& q, MediumInfo& info) {
  switch (info.type) {
    case MediumType::kCDR:
    case MediumType::kCDRW:
      return FromAtip(q, info);
    case MediumType::kDVDR:
    case MediumType::kDVDRW:
      return FromPreRecorded(q, info);
    case MediumType::kDVDPlusRW:
    case MediumType::kDVDPlusR:
    case MediumType::kDVDPlusRDL:
      return FromAdip(q, info);
    case MediumType::kBDR:
    case MediumType::kBDRE:
      return FromBDDiscInformation(q, info);
    default:
      return;
  }
}

// A text into a fixed field of `units` UTF-16 units, cut to it and NUL-filled.
void CopyField(std::u16string_view text, TMediumInfoData& data, size_t offset, size_t units) {
  auto* field = reinterpret_cast<uint8_t*>(&data) + offset;
  std::memset(field, 0, units * sizeof(char16_t));
  std::memcpy(field, text.data(), std::min(text.size(), units) * sizeof(char16_t));
}

}  // namespace

int32_t GetMediumInformation(MMDevice& device, MediumInfo& info) {
  if (!device.TestUnitReady(5000ms)) {
    device.WaitForReady(3000ms, 5000ms);
    if (!device.TestUnitReady(5000ms)) return VX_NO_MEDIUM;
  }
  MediumQuery q(device);
  info = MediumInfo{};
  info.type = q.Code();
  if (const auto& disc = q.DiscInformation()) {
    info.status = disc->DiscStatus();
    info.lastSessionState = disc->LastSessionState();
  } else {
    if (q.Lost() != VX_OK) return q.Lost();
    // A drive that does not answer: a medium that cannot be written is complete; of any other
    // the state is unknown, and nothing may be appended to it.
    info.status = IsWritable(info.type) ? VX_MEDIUM_STATUS_OTHER : VX_MEDIUM_STATUS_COMPLETE;
    info.lastSessionState = VX_SESSION_STATUS_COMPLETE;
  }
  SessionsAndTracks(q, info);
  // DVD-RAM is written in place: always open for more, whatever the drive says.
  if (info.type == MediumType::kDVDRAM) info.status = VX_MEDIUM_STATUS_INCOMPLETE;
  info.size = query::MediumSize(q);
  info.usedSize = query::MediumUsedSize(q);
  info.freeSize = query::MediumFreeSize(q);
  if (IsCD(info.type)) info.catalogueNumber = CatalogueNumber(q);
  info.extendedType = ExtendedType(q, info);
  ManufacturerAndSpeed(q, info);
  return q.Result(VX_OK);
}

void ToMediumInfoData(const MediumInfo& info, TMediumInfoData& data) {
  std::memset(&data, 0, sizeof data);
  CopyField(MediumType::GetName(info.type), data, offsetof(TMediumInfoData, MediumType), 25);
  data.MediumStatus = info.status;
  data.MediumSize = double(info.size) * info.blockSize;
  data.MediumUsedSize = double(info.usedSize) * info.blockSize;
  data.MediumFreeSize = double(info.freeSize) * info.blockSize;
  data.FirstSession = info.firstSession;
  data.LastSession = info.lastSession;
  data.FirstTrack = info.firstTrack;
  data.LastTrack = info.lastTrack;
  data.LastSessionStatus = info.lastSessionState;
  data.MediumTypeCode = info.type;
  data.ExtendedMediumType = info.extendedType;
  CopyField(info.catalogueNumber, data, offsetof(TMediumInfoData, UPCEANCode), 14);
  CopyField(info.manufacturer, data, offsetof(TMediumInfoData, MediumManufacturer), 20);
  data.MediumRecordingSpeed = info.recordingSpeed;
}

uint32_t GetRecordedBlocks(MMDevice& device, bool fullCapacity) {
  if (!fullCapacity) {
    MediumInfo info;
    if (const int32_t result = GetMediumInformation(device, info)) throw KException(result);
    const bool unknownContents =
        IsWrittenInPlace(info.type) && info.usedSize == 0 && info.status != VX_MEDIUM_STATUS_EMPTY;
    if (!unknownContents) return info.usedSize;
  }
  Capacity capacity{};
  if (!device.ReadCapacity(capacity)) throw KException(DeviceSenseToResultCode(device));
  return capacity.lastBlock + 1;
}

}  // namespace DrvLib
