// The BIN/cue recorders: a CD as a BIN file of its sectors and a cue sheet that tells its
// tracks. Track at once, each track enters the sheet when it is closed; session at once, the
// sheet comes from the MMC cue sheet the write task sends.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/msf_time.h"
#include "cue_sheet_words.h"
#include "devices/dao_cue_sheet.h"
#include "devices/image_recorders.h"
#include "devices/isrc.h"
#include "devices/sector_codec.h"

namespace DrvLib {
namespace {

constexpr size_t kAudioSector = 2352;
constexpr size_t kMode2Sector = 2336;   // sub-header and data, EDC/ECC included
constexpr size_t kForm2Payload = 2332;  // sub-header and 2324 bytes: the EDC follows
constexpr size_t kForm1Payload = 2056;  // sub-header and 2048 bytes: EDC and ECC follow
constexpr size_t kLeadInSubChannel = 96;
// The catalogue number and ISRC entries of the write parameters page (MMC-6 7.5.4).
constexpr size_t kCatalogueEntry = 16, kIsrcEntry = 32;
constexpr size_t kAudioPauseLength = 14;
constexpr int64_t kProgramAreaStart = -150;

// A position in the BIN file: the entry's absolute address less the 2 seconds before sector 0.
MSFTime PositionOf(const DAOCueSheetEntry& entry) {
  return MSFTime(std::max(entry.GetMSF().ToFrames() - 150, 0), 0);
}

constexpr uint8_t kMode1DataForm = 0x10;

}  // namespace

CueBinImageDevice::CueBinImageDevice(KWideString imagePath, bool newImage)
    : CDImageDevice(std::move(imagePath), newImage) {
  CueSheetFile bin;
  bin.type = CueFileType::Binary;
  bin.fileName = GetImagePath();
  sheet_.files.push_back(std::move(bin));
}

KWideString CueBinImageDevice::GetCueSheetPath() const { return CueSheetPathFor(GetImagePath()); }

CueSheetTrack& CueBinImageDevice::AddTrack(CueTrackType type) {
  return Bin().tracks.emplace_back(type);
}

bool CueBinImageDevice::WriteCueSheet() {
  if (IsTestWrite()) return true;
  PutTextsIntoSheet();
  try {
    CueSheetWriter::Write(GetCueSheetPath(), sheet_, KWideString());
  } catch (const KException&) {
    return Fail(ImageSense::kWriteError);
  }
  return true;
}

std::optional<CueTrackType> CueBinImageDevice::DataTrackType() const {
  switch (trackSectorSize_) {
    case kSectorSize:
      return CueTrackType::Mode1_2048;
    case kMode2Sector:
      return CueTrackType::Mode2_2336;
    case kAudioSector:
      return CueTrackType::Audio;
    default:
      return std::nullopt;
  }
}

bool CueBinImageDevice::CloseTrackSession(uint8_t function) {
  if (IsTestWrite()) return Ok();  // nothing was recorded: no track, no pause, no sheet
  if (function == 0) {
    // A track closed before any block of it came begins where the image ends, with no pause.
    if (!trackBegun_) {
      trackStart_ = writtenSectors_;
      trackPause_ = 0;
    }
    trackBegun_ = false;
    return AddCueTrack() && Ok();
  }
  if (!WriteCueSheet()) return false;
  return CDImageDevice::CloseTrackSession(function);
}

bool CueBinImageDevice::WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) {
  constexpr uint8_t kSessionAtOnce = 2;
  return WriteType() == kSessionAtOnce ? WriteSessionAtOnce(lba, count, data)
                                       : WriteTrackAtOnce(lba, count, data);
}

bool CueBinImageDevice::WriteSessionAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (count == 0) return Ok();
  if (data.size() % count != 0) return Fail(ImageSense::kInvalidField);
  const size_t size = data.size() / count;
  // The lead-in's R-W sub-channel has no place in a BIN file; the CD-Text it carries goes
  // into the cue sheet.
  if (size == kLeadInSubChannel && int64_t{lba} + count <= kProgramAreaStart) {
    const bool had = leadInText_.IsComplete();
    TakeLeadInText(data);
    if (!had && leadInText_.IsComplete() && !WriteCueSheet()) return false;
    return Ok();
  }
  if (size != kSectorSize && size != kMode2Sector && size != kAudioSector) {
    return Fail(ImageSense::kInvalidField);
  }
  return Append(lba, count, data, size);
}

void CueBinImageDevice::TakeLeadInText(ConstDataBuffer subChannel) {
  if (leadInText_.IsComplete()) return;
  std::vector<uint8_t> packs;
  CDTextPacksFromSubchannel(subChannel, packs);
  leadInText_.AddPacks(packs);
}

// The disc's and the tracks' title, performer and songwriter, the texts a cue sheet has words
// for. No reader of cue sheets takes an escape within a quoted text, so a double quote is
// written as two apostrophes, as the copy-to-image tool writes it, and a line break as a blank.
void CueBinImageDevice::PutTextsIntoSheet() {
  if (!leadInText_.IsComplete()) return;
  const auto text = [](const CDTextFields& record, CDTextFields::Field field) {
    std::u16string value;
    for (const char16_t c : std::u16string_view(record.fields[field])) {
      if (c == u'"')
        value += u"''";
      else
        value += (c == u'\r' || c == u'\n') ? u' ' : c;
    }
    KWideString result(std::move(value));
    // A text that the host form cannot hold is left out rather than failing the image.
    if (cue_sheet_words::DecodeText(KWideString::FromHost(result.GetHost())) != result)
      return KWideString();
    return result;
  };
  const auto& records = leadInText_.Records();
  if (records.empty()) return;
  sheet_.title = text(records[0], CDTextFields::kTitle);
  sheet_.performer = text(records[0], CDTextFields::kPerformer);
  sheet_.songwriter = text(records[0], CDTextFields::kSongwriter);
  auto& tracks = Bin().tracks;
  for (size_t n = 1; n < records.size() && n <= tracks.size(); ++n) {
    CueSheetTrack& track = tracks[n - 1];
    track.title = text(records[n], CDTextFields::kTitle);
    track.performer = text(records[n], CDTextFields::kPerformer);
    track.songwriter = text(records[n], CDTextFields::kSongwriter);
  }
}

bool CueBinImageDevice::AppendWithEdc(int32_t lba, uint16_t count, ConstDataBuffer data,
                                      size_t payload) {
  OpenTrack(lba, kMode2Sector);
  std::array<uint8_t, SectorCodec::kSectorSize> sector{};
  for (uint16_t k = 0; k < count; ++k) {
    if (int64_t{lba} + k < 0) continue;  // pre-gap: not in the image
    const auto in = data.subspan(size_t{k} * payload, payload);
    std::fill(sector.begin(), sector.end(), uint8_t{0});
    const MSFTime address(lba + k, 150);
    if (payload == kMode2Sector) {
      std::copy(in.begin(), in.end(), sector.begin() + 16);
    } else if (payload == kForm2Payload) {
      std::copy(in.begin(), in.end(), sector.begin() + 16);
      SectorCodec::EncodeMode2Form2Sector(sector, address, true, true);
    } else {
      // User data alone gets the sub-header of a Form 1 data sector (IEC 10149 / Yellow Book
      // XA: sub-mode 08h, data), given or made.
      const size_t at = payload == kForm1Payload ? 16 : 24;
      if (payload == kSectorSize) {
        sector[18] = sector[22] = 0x08;
      }
      std::copy(in.begin(), in.end(), sector.begin() + static_cast<ptrdiff_t>(at));
      SectorCodec::EncodeMode2Form1Sector(sector, address, true, true);
    }
    if (!AppendBytes(std::span(sector).subspan(16, kMode2Sector))) return false;
    ++writtenSectors_;
  }
  return Ok();
}

bool CueBinImageDevice::BeginAudioTrack() {
  if (trackBegun_) return true;
  trackBegun_ = true;
  trackPause_ = 0;
  if (!Bin().tracks.empty()) {
    const auto& page = WriteParams();
    trackPause_ = uint32_t{page[kAudioPauseLength]} << 8 | page[kAudioPauseLength + 1];
    if (!AppendSilence(trackPause_, kAudioSector)) return false;
  }
  trackStart_ = writtenSectors_;
  return true;
}

CueSheetTrack& CueBinImageDevice::AddAudioTrack() {
  auto& track = AddTrack(CueTrackType::Audio);
  if (trackPause_ != 0)
    track.indexes[0] = MSFTime(static_cast<int32_t>(trackStart_ - trackPause_), 0);
  track.indexes[1] = MSFTime(static_cast<int32_t>(trackStart_), 0);
  return track;
}

// Audio: whole 2352-byte sectors only.
bool CDAudioImageDevice::WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (count == 0) return Ok();
  if (data.size() != size_t{count} * kAudioSector) return Fail(ImageSense::kInvalidField);
  if (!BeginAudioTrack()) return false;
  return Append(lba, count, data, kAudioSector);
}

bool CDAudioImageDevice::AddCueTrack() {
  const auto& page = WriteParams();
  auto& track = AddAudioTrack();
  // The catalogue number and the track's ISRC, as the write parameters gave them to the track.
  const auto code = [&page](size_t at, size_t length) {
    if ((page[at] & 0x80) == 0) return KWideString();
    return KWideString::FromAnsi(std::string(reinterpret_cast<const char*>(&page[at + 1]), length));
  };
  if (const KWideString mcn = code(kCatalogueEntry, 13); !mcn.IsEmpty() && IsValidMCN(mcn)) {
    sheet_.catalogue = mcn;
  }
  if (const KWideString isrc = code(kIsrcEntry, 12); !isrc.IsEmpty() && IsValidISRC(isrc)) {
    track.isrc = isrc;
  }
  previousClose_ = writtenSectors_;
  return true;
}

// The first track holds the data: Mode 2 sectors of 2332 bytes are stored with their EDC, as
// 2336 bytes, anything else as the CD recorder stores it. Every later track is audio, with its
// pause before it.
bool CDMixedModeImageDevice::WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (count == 0) return Ok();
  if (!firstTrack_) {
    if (data.size() != size_t{count} * kAudioSector) return Fail(ImageSense::kInvalidField);
    if (!BeginAudioTrack()) return false;
    return Append(lba, count, data, kAudioSector);
  }
  if (data.size() == size_t{count} * kForm2Payload) {
    return AppendWithEdc(lba, count, data, kForm2Payload);
  }
  if (data.size() != size_t{count} * kSectorSize && data.size() != size_t{count} * kAudioSector) {
    return Fail(ImageSense::kInvalidField);
  }
  return Append(lba, count, data, data.size() / count);
}

bool CDMixedModeImageDevice::AddCueTrack() {
  if (firstTrack_) {
    AddTrack(DataTrackType().value_or(CueTrackType::Mode1_2048)).indexes[1] = MSFTime(0, 0);
    firstTrack_ = false;
  } else {
    AddAudioTrack();
  }
  previousClose_ = writtenSectors_;
  return true;
}

// Every video CD sector is stored as the 2336 bytes after its header.
bool CDVCDImageDevice::WriteTrackAtOnce(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (count == 0) return Ok();
  if (data.size() % count != 0) return Fail(ImageSense::kInvalidField);
  const size_t payload = data.size() / count;
  if (payload != kForm2Payload && payload != kForm1Payload && payload != kSectorSize &&
      payload != kMode2Sector) {
    return Fail(ImageSense::kInvalidField);
  }
  return AppendWithEdc(lba, count, data, payload);
}

bool CDVCDImageDevice::AddCueTrack() {
  constexpr uint32_t kPostGap = 152;
  if (!AppendSilence(kPostGap, kMode2Sector)) return false;
  AddTrack(CueTrackType::Mode2_2336).indexes[1] = MSFTime(static_cast<int32_t>(previousClose_), 0);
  previousClose_ = writtenSectors_;
  return true;
}

namespace {

// The audio and mixed-mode reading of a cue sheet: catalogue, ISRC and position entries.
void BuildFromCueSheet(CueSheet& sheet, std::span<const CueSheetEntry> entries, bool mixed) {
  auto& tracks = sheet.files.front().tracks;
  KWideString catalogue;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto entry = DAOCueSheetEntry::FromBytes(entries[i]);
    if (entry.IsCatalogEntry()) {
      catalogue += entry.GetCatalogText();
      if (catalogue.size() == 13 && IsValidMCN(catalogue)) sheet.catalogue = catalogue;
      continue;
    }
    if (!entry.IsPositionEntry() && !entry.IsISRCEntry()) continue;
    if (entry.Track() == DAOCueSheetEntry::kLeadIn || entry.Track() == DAOCueSheetEntry::kLeadOut) {
      continue;
    }
    if (entry.IsISRCEntry()) {
      // Before the track's position entries or after them.
      if (entry.Track() == 0 || entry.Track() > tracks.size() + 1) continue;
      auto& track = entry.Track() > tracks.size() ? tracks.emplace_back(CueTrackType::Audio)
                                                  : tracks[entry.Track() - 1];
      track.isrc = entry.GetISRCText();
      if (i + 1 < entries.size()) {
        track.isrc += DAOCueSheetEntry::FromBytes(entries[++i]).GetISRCText();
      }
      continue;
    }
    if (entry.Track() > tracks.size()) {
      const bool data = mixed && entry.MainDataForm() == kMode1DataForm;
      tracks.emplace_back(data ? CueTrackType::Mode1_2048 : CueTrackType::Audio);
    }
    // A track's flags are those of its first position entry, whether or not its ISRC came
    // before it.
    if (!entry.IsPositionEntry()) continue;
    auto& track = tracks.back();
    if (track.indexes.empty() && track.dataType == CueTrackType::Audio) {
      track.dcp = entry.IsCopyPermitted();
      track.fourChannels = entry.IsFourChannel();
      track.preEmphasis = entry.HasPreEmphasis();
      track.scms = entry.HasSCMS();
    }
    if (!(entry.Track() == 1 && entry.Index() == 0)) {
      track.indexes[entry.Index()] = PositionOf(entry);
    }
  }
}

}  // namespace

bool CDAudioImageDevice::SendCueSheet(std::span<const CueSheetEntry> entries) {
  BuildFromCueSheet(sheet_, entries, false);
  return WriteCueSheet() && Ok();
}

bool CDMixedModeImageDevice::SendCueSheet(std::span<const CueSheetEntry> entries) {
  BuildFromCueSheet(sheet_, entries, true);
  return WriteCueSheet() && Ok();
}

bool CDVCDImageDevice::SendCueSheet(std::span<const CueSheetEntry> entries) {
  auto& tracks = Bin().tracks;
  size_t i = 0;
  const auto entry = [&](size_t n) { return DAOCueSheetEntry::FromBytes(entries[n]); };
  while (i < entries.size() && entry(i).Track() == DAOCueSheetEntry::kLeadIn) ++i;
  if (i < entries.size() && entry(i).Track() == 1 && entry(i).Index() == 0) ++i;
  for (; i + 1 < entries.size(); ++i) {  // the last entry is the lead-out
    const auto e = entry(i);
    if (!e.IsPositionEntry()) continue;
    if (e.Track() > tracks.size()) tracks.emplace_back(CueTrackType::Mode2_2352);
    if (!tracks.empty()) tracks.back().indexes[e.Index()] = PositionOf(e);
  }
  return WriteCueSheet() && Ok();
}

}  // namespace DrvLib
