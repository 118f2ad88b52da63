/*
 * Opens an existing disc image and answers drive commands as a finished disc would. The
 * constructor picks a container reader by file extension, takes over the layout it describes and
 * has CompleteLayout check it against the data file; later answers are drawn from layout_. Read10
 * and ReadCD ask Locate for a run of sectors that can be served alike, copy that run and go on
 * behind it. Both use scratch_ as working memory, so two reads on one device must not run at the
 * same time.
 */
#include "devices/image_reader.h"

#include <algorithm>
#include <cstring>

#include "core/exception.h"
#include "core/local_files.h"
#include "core/msf_time.h"
#include "devices/cue_sheet.h"
#include "devices/sector_codec.h"
#include "image_answers.h"
#include "image_containers.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

namespace C = ImageContainers;

// Sectors read with one call at most: bounds the scratch buffer for any count.
constexpr uint32_t kRunLimit = 256;

// A dot before the last slash belongs to a directory: /a.b/disc has no extension, while
// /a.b/disc.ISO gives iso.
KWideString ExtensionOf(const KWideString& path) {
  const int dot = path.ReverseFind(u'.');
  const int slash = path.ReverseFind(u'/');
  if (dot < 0 || dot < slash) return {};
  return path.Mid(dot + 1).ToLower();
}

// The extension alone picks the reader; a file whose content belongs to another container is not
// tried with the others. An empty or unlisted extension is declined.
C::Description Describe(const KWideString& path, const KWideString& extension,
                        const C::FileBytes& image) {
  if (extension == u"iso") return C::ReadBySize(image);
  if (extension == u"nrg") return C::ReadNero(image);
  if (extension == u"cdi") return C::ReadCDI(image);
  if (extension == u"gi") return C::ReadGI(image);
  if (extension == u"pdi") return C::ReadPDI(image);
  if (extension == u"mdf") return C::ReadMediaDescriptor(path, image);
  if (extension == u"dmg") return C::ReadProbed();
  if (extension == u"b5i" || extension == u"b6i") return C::ReadRawDetected(image);
  // Without a CloneCD description an img file goes on to the test below and is treated like a bin
  // file: by its cue sheet if there is one, else by probing.
  if (extension == u"img") {
    if (auto d = C::ReadCloneCD(path)) return std::move(*d);
  }
  if (extension == u"img" || extension == u"bin") {
    if (auto d = C::ReadCueSheet(path)) return std::move(*d);
    return C::ReadProbed();
  }
  C::Decline();
}

}  // namespace

// Ends with a checked layout or an exception, so the other methods can rely on what CompleteLayout
// enforces: tracks in ascending order, inside the file and without overlap.
VDImageDevice::VDImageDevice(KWideString imagePath, bool newImage)
    : ImageDeviceBase(std::move(imagePath), newImage) {
  const KWideString path = GetImagePath();
  const auto status = StatFile(path);
  if (!status || status->kind != platform::files::Kind::File)
    throw KException(VX_FILE_NOT_OPENED, path);
  if (!OpenImage(kForReading)) throw KException(VX_FILE_NOT_OPENED, path);
  try {
    const C::FileBytes image(*file_.GetHandle(), file_.GetSize());
    C::Description description = Describe(path, ExtensionOf(path), image);
    // Where the description and the data are separate files, the data file takes over both the
    // path and file_. The view named image belongs to the earlier handle and must not be used
    // after this; CompleteLayout gets a new one, since its offsets and sizes refer to the data
    // file.
    if (description.dataPath && *description.dataPath != path) {
      SetImagePath(*description.dataPath);
      if (!OpenImage(kForReading)) throw KException(VX_FILE_NOT_OPENED, *description.dataPath);
    }
    layout_ = std::move(description.layout);
    C::CompleteLayout(layout_, C::FileBytes(*file_.GetHandle(), file_.GetSize()));
    if (description.subChannelPath) OpenSubChannel(*description.subChannelPath);
  } catch (const KException& e) {
    // A cue sheet's own errors say what is wrong with it; anything else that went wrong while
    // reading a description (a field outside its bytes) means the container is not valid.
    if (e.Code() == VX_FILE_NOT_OPENED || CueSheetParser::IsSheetError(e.Code())) throw;
    // Names the path the caller gave, even when the data file has replaced it as the image path.
    throw KException(VX_INVALID_FORMAT, path);
  }
}

// Returns 0 on success, 1 for a track number outside the layout and 2 for a track without an index
// list. In both failures the caller's list is left empty.
int32_t VDImageDevice::GetTrackIndexes(uint32_t track, std::vector<uint32_t>& indexes) const {
  indexes.clear();
  if (track == 0 || track > layout_.tracks.size()) return 1;
  const auto& list = layout_.tracks[track - 1].indexes;
  if (list.empty()) return 2;
  indexes = list;
  return 0;
}

// Unlike GetTrackIndexes, this treats a track without an index list as a success with a count of
// 0. A bad track number leaves count untouched.
int32_t VDImageDevice::GetTrackIndexCount(uint32_t track, uint32_t& count) const {
  if (track == 0 || track > layout_.tracks.size()) return 1;
  count = static_cast<uint32_t>(layout_.tracks[track - 1].indexes.size());
  return 0;
}

// The source image is never changed: no blanking, no writing, no write parameters that would
// lead to either.
bool VDImageDevice::Blank(uint8_t) { return Refuse(); }
bool VDImageDevice::Write10(int32_t, uint16_t, ConstDataBuffer) { return Refuse(); }
bool VDImageDevice::WriteSectors(int32_t, uint16_t, ConstDataBuffer) { return Refuse(); }
bool VDImageDevice::SetWriteParams(const WriteParametersPage&) { return Refuse(); }

// The address after the last sector. The last track has the highest end because tracks ascend, and
// CompleteLayout has declined ends beyond 32 bits, so the cast loses nothing.
uint32_t VDImageDevice::RecordedEnd() const {
  return layout_.tracks.empty() ? 0 : static_cast<uint32_t>(layout_.tracks.back().End());
}

// The run in the result is the number of sectors from this one on that come from the same place,
// so it stops where zeros turn into stored sectors and at the end of the track. A null track means
// the address belongs to no track or pre-gap. The search relies on ascending tracks.
VDImageDevice::Location VDImageDevice::Locate(uint32_t sector) const {
  uint64_t previousEnd = 0;
  for (const auto& track : layout_.tracks) {
    if (sector < track.start) {
      // Before the track: its pre-gap when the sector lies within it and after the previous
      // track. The stored part of a pre-gap lies in the file just before the track's first
      // sector; the unstored part before that, and it reads as zeros.
      const uint32_t before = track.start - sector;
      // With a track at 1000, 50 stored and 100 unstored pre-gap sectors, sector 960 is 40 before
      // the start and is read from the file with a run of 40. Sector 900 is 100 before, which
      // gives zeros with a run of 50, and sector 840 is outside the pre-gap.
      const uint32_t stored = track.gapBytes / track.storedSectorSize;
      if (sector < previousEnd) return {};
      if (before <= stored) {
        return {&track, false, track.fileOffset - uint64_t{before} * track.storedSectorSize,
                before};
      }
      if (before <= stored + track.unstoredPregap) {
        return {&track, true, 0, before - stored};
      }
      return {};
    }
    if (sector < track.End()) {
      const uint32_t index = sector - track.start;
      return {&track, false, track.fileOffset + uint64_t{index} * track.storedSectorSize,
              track.size - index};
    }
    previousEnd = track.End();
  }
  return {};
}

// Callers pass at most kRunLimit sectors, which bounds the buffer: 256 sectors of 2448 bytes take
// 626688 bytes. The file is opened again if it has been closed since the last read.
bool VDImageDevice::ReadStored(uint64_t offset, uint32_t sectors, uint16_t storedSize,
                               std::vector<uint8_t>& scratch) {
  scratch.resize(size_t{sectors} * storedSize);
  if (!file_.IsOpen() && !OpenImage(kForReading)) return Fail(ImageSense::kNoImage);
  return ReadAt(offset, scratch);
}

// Delivers kSectorSize bytes a sector whatever the file stores around them. The buffer size is
// checked once up front, so the slices taken in the loop stay inside it.
bool VDImageDevice::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  const size_t bytes = size_t{count} * kSectorSize;
  if (buffer.size() < bytes) return Fail(ImageSense::kInvalidField);
  if (lba < 0) return Refuse();
  uint32_t sector = static_cast<uint32_t>(lba);
  size_t done = 0;
  while (done < count) {
    const Location where = Locate(sector);
    if (!where.track) {
      // Clears the whole answer, including sectors that earlier runs have already copied.
      std::fill_n(buffer.begin(), bytes, uint8_t{0});
      return Refuse();
    }
    const uint32_t run = std::min({where.run, uint32_t(count - done), kRunLimit});
    auto out = buffer.subspan(done * kSectorSize, size_t{run} * kSectorSize);
    const auto& track = *where.track;
    if (where.zeros) {
      std::fill(out.begin(), out.end(), uint8_t{0});
    } else if (track.storedSectorSize == kSectorSize && !track.scrambled) {
      // Plain sectors are already in the form the caller wants, so they go straight into the
      // buffer without a detour through scratch_.
      if (!file_.IsOpen() && !OpenImage(kForReading)) return Fail(ImageSense::kNoImage);
      if (!ReadAt(where.fileOffset, out)) return false;
    } else {
      if (!ReadStored(where.fileOffset, run, track.storedSectorSize, scratch_)) return false;
      for (uint32_t i = 0; i < run; ++i) {
        auto stored =
            std::span(scratch_).subspan(size_t{i} * track.storedSectorSize, track.storedSectorSize);
        // CD scrambling is an exclusive-or with a fixed sequence, so applying it again restores
        // the sector. It has to happen before the user data is copied out.
        if (track.scrambled) SectorCodec::Scramble(stored.first<SectorCodec::kSectorSize>());
        // CompleteLayout has declined tracks whose leadingBytes plus 2048 exceed the stored
        // sector, which keeps this copy within it.
        std::copy_n(stored.begin() + track.leadingBytes, kSectorSize,
                    out.begin() + size_t{i} * kSectorSize);
      }
    }
    done += run;
    sector += run;
  }
  return Ok();
}

// Only a file that holds the sub-channel of every stored sector is taken; without it the
// sectors get the sub-channel of their positions.
void VDImageDevice::OpenSubChannel(const KWideString& path) {
  if (!subChannel_.Open(path, KFile::Mode::Read)) return;
  // Counted in raw sectors because SubChannelOf turns to this file just for tracks stored in
  // exactly that size.
  const uint64_t sectors = file_.GetSize() / SectorCodec::kSectorSize;
  if (subChannel_.GetSize() / kRawSubChannelSize < sectors) subChannel_.Close();
}

// Gives one interleaved sub-channel per sector from the first source that applies: the separate
// file, then the bytes stored behind the sector, then a frame made from the position. The span in
// stored must hold the same run that where describes, because it is indexed from the run's first
// sector.
bool VDImageDevice::SubChannelOf(const Location& where, uint32_t first, uint32_t sectors,
                                 std::span<const uint8_t> stored, std::vector<RawSubChannel>& out) {
  const auto& track = *where.track;
  // The track number is the track's place in the vector plus one, taken from the pointer; where
  // must therefore come from Locate on this very layout.
  const auto number = static_cast<uint8_t>(where.track - layout_.tracks.data() + 1);
  out.resize(sectors);
  // A stored sector of 2448 bytes leaves 2448 - 2352 = 96 bytes of sub-channel. Zero sectors have
  // no stored bytes, so they count as 0 and get a frame made from their position.
  const size_t storedSub = track.storedSectorSize > SectorCodec::kSectorSize && !where.zeros
                               ? track.storedSectorSize - SectorCodec::kSectorSize
                               : 0;
  if (!where.zeros && subChannel_.IsOpen() && track.storedSectorSize == SectorCodec::kSectorSize) {
    // The channels one after another, as the sub-channel file keeps them.
    std::vector<uint8_t> channels(size_t{sectors} * kRawSubChannelSize);
    // The sector's place in the data file is also its place in the sub-channel file: byte 235200
    // is sector 100, whose 96 channel bytes begin at 9600.
    const uint64_t at = where.fileOffset / track.storedSectorSize * kRawSubChannelSize;
    const auto n = subChannel_.GetHandle()->ReadAt(at, channels);
    if (!n || *n != channels.size()) return Fail(ImageSense::kReadError);
    for (uint32_t i = 0; i < sectors; ++i) {
      out[i] = InterleaveChannels(
          std::span(channels).subspan(size_t{i} * kRawSubChannelSize).first<kRawSubChannelSize>());
    }
    return true;
  }
  for (uint32_t i = 0; i < sectors; ++i) {
    if (storedSub < kQFrameSize) {
      out[i] = ImageAnswers::PositionSubChannel(track, number, first + i);
      continue;
    }
    const auto sub =
        stored.subspan(size_t{i} * track.storedSectorSize + SectorCodec::kSectorSize, storedSub);
    if (storedSub >= kRawSubChannelSize) {
      std::copy_n(sub.begin(), kRawSubChannelSize, out[i].begin());
    } else {
      // A formatted Q frame after the sector; P is set through the pre-gap.
      out[i] = MakeSubChannel(first + i < track.start, sub.first<kQFrameSize>());
    }
  }
  return true;
}

// Writes one slot per sector, the main part followed by the sub-channel. Slots finished before a
// failure stay in the buffer.
bool VDImageDevice::ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
                           DataBuffer buffer) {
  constexpr uint8_t kNoMainData = 0x00;
  constexpr uint8_t kUserDataOnly = 0x10;
  constexpr uint8_t kHeaderOnly = 0x40;
  const uint8_t selection = subChannel & SubChannelSelection::kMask;
  const auto subBytes = SubChannelBytes(selection);
  // Turned down before any read: a request for headers alone, and a selection for which
  // SubChannelBytes gives no size.
  if (flags == kHeaderOnly || !subBytes) {
    return Fail(ImageSense::kInvalidField, 0, Sense::kKeyIllegalRequest);
  }
  if (lba < 0) return Refuse();
  uint32_t sector = static_cast<uint32_t>(lba);
  size_t filled = 0;
  for (uint16_t done = 0; done < count;) {
    const Location where = Locate(sector);
    // A bad first sector is told apart from a read that started well and then ran off the recorded
    // area.
    if (!where.track) return Fail(done == 0 ? ImageSense::kUnsupported : ImageSense::kOutOfRange);
    const auto& track = *where.track;
    const uint32_t run = std::min({where.run, uint32_t(count - done), kRunLimit});
    // Form 1 data with 24 leading and 280 trailing bytes gives 2352 - 24 - 280 = 2048; audio with
    // 96 bytes of sub-channel behind it gives 2448 - 96 = 2352. CompleteLayout guarantees that the
    // two parts fit in the sector, so this cannot wrap.
    const size_t userBytes =
        size_t{track.storedSectorSize} - track.leadingBytes - track.trailingBytes;
    // Each sector is its main channel part, then its sub-channel.
    const size_t main = flags == kUserDataOnly                   ? userBytes
                        : flags == kNoMainData && *subBytes != 0 ? 0
                                                                 : SectorCodec::kSectorSize;
    // User data of 2048 bytes with 96 of sub-channel makes a slot of 2144. The slot size can
    // change from track to track, which is why progress in the buffer is kept in bytes and room is
    // checked for each run.
    const size_t slot = main + *subBytes;
    if (buffer.size() - filled < slot * run) return Fail(ImageSense::kInvalidField);
    auto out = buffer.subspan(filled, slot * run);
    // For a run of zeros scratch_ still holds an earlier read; the code below does not take data
    // from it in that case.
    if (!where.zeros && !ReadStored(where.fileOffset, run, track.storedSectorSize, scratch_)) {
      return false;
    }
    if (*subBytes != 0 && !SubChannelOf(where, sector, run, scratch_, subScratch_)) {
      return false;
    }
    for (uint32_t i = 0; i < run; ++i) {
      auto to = out.subspan(size_t{i} * slot, slot);
      // A full raw sector of an unstored pre-gap is made for its own address by PregapSector,
      // while shorter user data is plain zeros.
      if (where.zeros && main == SectorCodec::kSectorSize) {
        ImageAnswers::PregapSector(track, sector + i, to.first<SectorCodec::kSectorSize>());
      } else if (where.zeros) {
        std::fill_n(to.begin(), main, uint8_t{0});
      } else {
        auto stored =
            std::span(scratch_).subspan(size_t{i} * track.storedSectorSize, track.storedSectorSize);
        // The size test comes first because descrambling needs a full raw sector. Sub-channel
        // bytes stored behind it are left alone.
        if (track.storedSectorSize >= SectorCodec::kSectorSize && track.scrambled) {
          SectorCodec::Scramble(stored.first<SectorCodec::kSectorSize>());
        }
        if (flags == kUserDataOnly) {
          std::copy_n(stored.begin() + track.leadingBytes, main, to.begin());
        } else if (main != 0) {
          ImageAnswers::RawSector(stored, track, sector + i, to.first<SectorCodec::kSectorSize>());
        }
      }
      if (*subBytes != 0) PutSubChannel(subScratch_[i], selection, to.subspan(main));
    }
    filled += slot * run;
    // A run is at most count - done, so the sum stays within 16 bits.
    done = static_cast<uint16_t>(done + run);
    sector += run;
  }
  return Ok();
}

// Serves format 0, the track list, and format 1, the session information, both built from the same
// entries.
bool VDImageDevice::ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf, uint8_t) {
  if (format > 1) return Fail(ImageSense::kInvalidField);
  if (layout_.tracks.empty()) return Fail(ImageSense::kCannotRead);
  std::vector<ImageAnswers::TocEntry> entries;
  for (size_t i = 0; i < layout_.tracks.size(); ++i) {
    const auto& track = layout_.tracks[i];
    // The control value 4 marks a data track and 0 an audio track.
    entries.push_back({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(track.format == 0 ? 0 : 4),
                       track.start});
  }
  // With at least one track, CompleteLayout requires sessions that cover all tracks in order, so
  // there is a last session and its firstTrack is a valid index into entries.
  const auto& lastSession = layout_.sessions.back();
  const size_t filled =
      format == 0
          ? ImageAnswers::FillTocTracks(buffer, entries, RecordedEnd(), number, msf)
          : ImageAnswers::FillTocSessions(buffer, static_cast<uint8_t>(layout_.sessions.size()),
                                          entries[lastSession.firstTrack - 1], msf);
  if (filled == 0) return Fail(ImageSense::kInvalidField);
  return Ok();
}

bool VDImageDevice::ReadDiscInformation(DiscStatusBlock& block) {
  ImageAnswers::FillClosedDisc(block, layout_.sessions, false);
  return Ok();
}

// Depending on addressType, address is a sector (0), a session (2) or else a track number; the
// first part turns it into a track number counted from 1. Session 0 stays 0 and is declined
// further down. On failure info is already cleared except for dataLength.
bool VDImageDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                         uint8_t addressType) {
  info = TrackInformation{};
  info.dataLength = sizeof(TrackInformation);
  uint32_t number = address;
  if (addressType == 2 && number != 0) {
    if (number > layout_.sessions.size()) return Fail(ImageSense::kInvalidField);
    number = layout_.sessions[number - 1].firstTrack;
  } else if (addressType == 0) {
    const auto holds = [&](const DiscLayout::Track& t) {
      return address >= t.start && address < t.End();
    };
    // Sectors in a pre-gap lie before t.start, so they match no track and are declined.
    const auto track = std::ranges::find_if(layout_.tracks, holds);
    if (track == layout_.tracks.end()) return Fail(ImageSense::kInvalidField);
    number = static_cast<uint32_t>(track - layout_.tracks.begin()) + 1;
  }
  if (number == 255) {
    // The disc is finished: the invisible track has no room and no writable address.
    info.nextWritableAddress = RecordedEnd() == 0 ? 0 : RecordedEnd() + 152;
    return Ok();
  }
  // A layout without tracks still answers for track 1, with its size and addresses left at zero.
  if (layout_.tracks.empty() && number == 1) {
    info.SetTrack(1);
    info.SetSession(1);
    info.dataMode = 0x01;
    return Ok();
  }
  if (number == 0 || number > layout_.tracks.size()) return Fail(ImageSense::kInvalidField);
  // A recorded track of a finished disc: nothing more can be written to it (MMC-6 6.27.3.1).
  const auto& track = layout_.tracks[number - 1];
  info.SetTrack(static_cast<uint16_t>(number));
  info.SetSession(track.session);
  // The same audio and data distinction as the control value in ReadTOC.
  info.trackMode = track.format == 0 ? 0x00 : 0x04;
  info.dataMode = 0x01;
  info.validity = 0x02;  // the last recorded address is valid, there is no writable one
  info.trackStart = track.start;
  info.trackSize = track.size;
  // An empty track has no last sector, and End() - 1 would point before its start.
  info.lastRecordedAddress = track.size == 0 ? track.start : static_cast<uint32_t>(track.End() - 1);
  return Ok();
}

// Reports the last address, not a count: tracks that end at 300 give 299. Without the test for no
// tracks, 0 - 1 would wrap to the largest address.
bool VDImageDevice::ReadCapacity(Capacity& capacity) {
  if (layout_.tracks.empty()) return Fail(ImageSense::kCannotRead);
  capacity.lastBlock = RecordedEnd() - 1;
  capacity.blockLength = kSectorSize;
  return Ok();
}

}  // namespace DrvLib
