// Sessions and tracks: READ TRACK INFORMATION (MMC-6 6.27), with the formatted TOC (MMC-6
// 6.26.2.3) for drives that do not answer it, and the sector headers of ECMA-130 14.
#include "devices/tracks.h"

#include <algorithm>

#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "medium_query.h"

namespace DrvLib {
namespace {

constexpr size_t kRawSector = 2352;
constexpr size_t kModeByte = 15;   // after the 12 sync bytes and the address
constexpr size_t kSubHeader = 16;  // Mode 2: two copies of the 4-byte sub-header
constexpr uint8_t kForm2Bit = 0x20;

// Track t as the TOC describes it: the t-th descriptor, its size reaching to the next one.
std::optional<TrackInformation> TocTrack(MediumQuery& q, int32_t track) {
  std::array<uint8_t, kFullToc> buffer{};
  const auto toc = q.Toc(0, buffer, false);
  if (!toc || track < 1) return std::nullopt;
  // After the 4-byte header come 8-byte descriptors: track 2 lies at 12, its start address at 16
  // and the next descriptor's at 24. The 16 bytes asked for below span both descriptors; for the
  // last track the next one is the lead-out.
  const size_t at = 4 + 8 * (size_t(track) - 1);
  if (!toc->Holds(at, 16)) return std::nullopt;
  const uint32_t start = toc->read<Be32>(at + 4);
  const uint32_t next = toc->read<Be32>(at + 12);
  // The sizes are unsigned, so a descending pair would wrap round to a huge track.
  if (next < start) return std::nullopt;
  TrackInformation info{};
  // The length field does not count its own two bytes.
  info.dataLength = sizeof(TrackInformation) - 2;
  info.SetTrack(static_cast<uint16_t>(track));
  info.SetSession(static_cast<uint16_t>(track));
  info.trackMode = (*toc)[at + 1] & 0x0F;  // the control nibble
  info.trackStart = start;
  info.trackSize = next - start;
  return info;
}

// With three tracks, 1 to 4 pass while 0 and 5 do not: the number just past the count is still put
// to the drive.
bool InTrackRange(MediumQuery& q, int32_t track) {
  return track > 0 && track - 1 <= q.TrackCount();
}

uint8_t FileSystemBits(const TrackFileSystems& found) {
  uint8_t bits = 0;
  switch (found.kind) {
    case TrackFileSystems::kISO9660:
      bits = VX_TRACK_FS_ISO9660;
      break;
    case TrackFileSystems::kUDF:
      bits = VX_TRACK_FS_UDF;
      break;
    case TrackFileSystems::kISO9660AndUDF:
      bits = VX_TRACK_FS_ISO9660 | VX_TRACK_FS_UDF;
      break;
    default:
      break;
  }
  // These marks are added whatever the kind, so ISO 9660 with Joliet yields both bits.
  if (found.joliet) bits |= VX_TRACK_FS_JOLIET;
  if (found.bootable) bits |= VX_TRACK_FS_BOOTABLE;
  if (found.rockRidge) bits |= VX_TRACK_FS_ROCK_RIDGE;
  return bits;
}

// Finding out the file system is optional: a missing probe, a failed one and one that throws
// KException all give 0, and the track's other data stays usable.
uint8_t ProbeFileSystems(MMDevice& device, int32_t track, ITrackContentProbe* probe) {
  if (!probe) return 0;
  TrackFileSystems found;
  try {
    if (probe->DetectTrackFileSystem(device, track, found) != VX_OK) return 0;
  } catch (const KException&) {
    return 0;  // a track without a file system the probe can read has none to show
  }
  return FileSystemBits(found);
}

}  // namespace

namespace query {

std::optional<TrackInformation> TrackInfo(MediumQuery& q, int32_t track) {
  if (track < 0) return std::nullopt;
  if (auto info = q.TrackInfo(static_cast<uint32_t>(track))) return info;
  // The TOC is a fallback for a drive that did not answer, not for one that q reports as lost;
  // that case ends here without another read.
  if (q.Lost() != VX_OK) return std::nullopt;
  return TocTrack(q, track);
}

int32_t SessionData(MediumQuery& q, int32_t session, TSessionInfo& info) {
  const auto s = static_cast<int16_t>(session);
  const uint16_t count = q.SessionCount();
  if (s <= 0 || s - 1 > count) return q.Result(VX_BAD_PARAMETER);
  const uint16_t limit = q.TrackLimit();

  // The session's first track: the first at or after track s (a session holds one track at
  // least) whose session number is s.
  std::optional<TrackInformation> first;
  int32_t track = s;
  for (; track <= limit; ++track) {
    auto read = q.TrackInfo(static_cast<uint32_t>(track));
    if (!read) {
      if (q.Lost() == VX_OK) first = TocTrack(q, track);
      break;
    }
    if (read->Session() == static_cast<uint16_t>(s)) {
      first = read;
      break;
    }
  }
  // A loss also leaves `first` empty, so it is checked first to keep its own result code.
  if (q.Lost() != VX_OK) return q.Lost();
  if (!first) return VX_GENERAL_ERROR;

  uint32_t size = first->trackSize;
  int32_t last = track;
  // The session runs on until a read fails, the drive answers for another track, or the session
  // number changes. With tracks 1 to 3 in session 1 and track 4 in session 2, asking for session 1
  // ends with last = 3.
  for (int32_t next = track + 1; next <= limit; ++next) {
    const auto read = q.TrackInfo(static_cast<uint32_t>(next));
    if (!read || read->Track() != next || read->Session() != static_cast<uint16_t>(s)) break;
    size = AddClamped(size, read->trackSize);
    last = next;
  }
  // A failed read merely ended the loop above; it becomes an error here if q reports a loss, and
  // `info` has not been touched yet.
  if (q.Lost() != VX_OK) return q.Lost();

  info.SessionSize = size;
  info.LastSession = s == count ? 1 : 0;
  info.StartLBA = static_cast<int32_t>(first->trackStart.value());
  info.FirstTrack = track;
  info.LastTrack = last;
  // An empty session is reported as an error, though `info` has been filled in by then.
  return size == 0 ? VX_GENERAL_ERROR : VX_OK;
}

int32_t TrackData(MediumQuery& q, int32_t track, TTrackInfoData& info, uint32_t flags,
                  ITrackContentProbe* probe) {
  if (!InTrackRange(q, track)) return q.Result(VX_BAD_PARAMETER);
  const auto read = TrackInfo(q, track);
  // The result code comes from the device's current sense, so no other command may come between
  // the failed read and this line.
  if (!read) return q.Result(DeviceSenseToResultCode(q.Device()));

  info.TrackNumber = static_cast<int16_t>(read->Track());
  info.SessionNumber = static_cast<int16_t>(read->Session());
  info.StartLBA = static_cast<int32_t>(read->trackStart.value());
  info.Size = static_cast<int32_t>(read->trackSize.value());
  // Asking for the file system fills in the format as well.
  if (flags & (TrackFlags::kFormat | TrackFlags::kFileSystem)) {
    info.Format = VX_TRACK_AUDIO;
    if (read->IsData()) {
      // Mode 1 is the assumption for data. It gives way when the medium is a CD, the track's first
      // sector can be read raw and its mode byte is not 1; a failed read leaves it standing.
      info.Format = VX_TRACK_MODE1;
      std::array<uint8_t, kRawSector> sector{};
      if (IsCD(q.Code()) && q.ReadRaw(static_cast<int32_t>(read->trackStart.value()), sector) &&
          sector[kModeByte] != 1) {
        info.Format = VX_TRACK_MODE2;
      }
    }
  }
  if (flags & TrackFlags::kFileSystem) {
    info.FileSystem = read->IsData() ? ProbeFileSystems(q.Device(), track, probe) : 0;
  }
  return q.Result(VX_OK);
}

}  // namespace query

uint16_t GetSessionCount(MMDevice& device) {
  MediumQuery q(device);
  return q.SessionCount();
}

uint16_t GetTrackCount(MMDevice& device) {
  MediumQuery q(device);
  return q.TrackCount();
}

// On failure `info` keeps what the caller had in it.
bool GetTrackInfo(MMDevice& device, int32_t track, TrackInformation& info) {
  MediumQuery q(device);
  const auto read = query::TrackInfo(q, track);
  if (read) info = *read;
  return read.has_value();
}

int32_t GetSessionInformation(MMDevice& device, int32_t session, TSessionInfo& info) {
  MediumQuery q(device);
  return query::SessionData(q, session, info);
}

int32_t GetTrackInformation(MMDevice& device, int32_t track, TTrackInfoData& info, uint32_t flags,
                            ITrackContentProbe* probe) {
  MediumQuery q(device);
  return query::TrackData(q, track, info, flags, probe);
}

int32_t GetTrackFormatEx(MMDevice& device, int32_t track, uint8_t& format) {
  MediumQuery q(device);
  if (!InTrackRange(q, track)) return q.Result(VX_BAD_PARAMETER);
  const auto read = query::TrackInfo(q, track);
  if (!read) return q.Result(DeviceSenseToResultCode(device));
  if (!read->IsData()) {
    format = VX_RAW_TRACK_AUDIO;
    return VX_OK;
  }
  // Set ahead of the checks below, so that a medium other than a CD, or a first sector that cannot
  // be read, is reported as Mode 1.
  format = VX_RAW_TRACK_MODE1;
  std::array<uint8_t, kRawSector> sector{};
  if (!IsCD(q.Code())) return VX_OK;
  if (!q.ReadRaw(static_cast<int32_t>(read->trackStart.value()), sector)) return q.Result(VX_OK);
  if (sector[kModeByte] == 1) return VX_OK;
  const auto* sub = sector.data() + kSubHeader;
  // Mode 2 sectors with forms record the sub-header twice, so two differing copies mean there is
  // none. In matching copies the third byte holds the form bit: 0x28 has 0x20 set and gives Form
  // 2, 0x08 gives Form 1.
  if (std::equal(sub, sub + 4, sub + 4)) {
    format = (sub[2] & kForm2Bit) ? VX_RAW_TRACK_MODE2_FORM2 : VX_RAW_TRACK_MODE2_FORM1;
  } else {
    format = VX_RAW_TRACK_MODE2_FORMLESS;
  }
  return VX_OK;
}

int32_t GetPossibleImageFormats(MMDevice& device, uint16_t& formats) {
  formats = 0;
  const uint16_t tracks = GetTrackCount(device);
  int32_t result = VX_OK;
  // An ISO file holds the user data of one Mode 1 track and nothing else.
  if (tracks == 1) {
    TTrackInfoData info{};
    result = GetTrackInformation(device, 1, info, TrackFlags::kFormat, nullptr);
    if (result == VX_OK && info.Format == VX_TRACK_MODE1) formats |= VX_IMAGE_FORMAT_ISO;
  }
  // This does not depend on the track query above: if that fails on a CD with one track, the
  // caller gets its error code together with CUE/BIN in `formats`.
  if (tracks >= 1 && IsCD(device.GetMediumType())) formats |= VX_IMAGE_FORMAT_CUE_BIN;
  return result;
}

}  // namespace DrvLib
