// READ TOC/PMA/ATIP (MMC-5 6.26) and READ SUB-CHANNEL (6.25). The TOC is what the closed
// sessions hold; DVD and BD discs get the TOC that MMC-5 6.26.3 fabricates for them.
#include <algorithm>

#include "cd_sector.h"
#include "commands.h"

namespace platform::simulator {
namespace {

// Answers questions about a disc's layout from its lists of sessions and tracks, without changing
// the drive. ReadTocPmaAtip picks a builder by format. The TOC, session and full TOC builders
// write a header with a zero length, append their descriptors and call PatchLength last; CdText
// patches its length too, while Atip has a fixed size. Open sessions give no track entries, and a
// disc with no closed session is refused by the first three. ReadSubChannel stands apart: it
// reports on the position that earlier reads left behind, or on stored codes.
constexpr uint8_t kTocFormat = 0, kSessionInfo = 1, kFullToc = 2, kAtip = 4, kCdText = 5;
constexpr uint8_t kLeadOut = 0xAA;

// MMC-5 Table 475: a TOC track descriptor.
struct TocDescriptor {
  uint8_t reserved0;
  uint8_t adrControl;
  uint8_t track;
  uint8_t reserved3;
  Be32 address;
};
// Descriptors go into the reply as raw bytes, so the struct must have no padding.
static_assert(sizeof(TocDescriptor) == 8);

// MMC-5 Table 481: a full TOC descriptor, values in binary.
struct FullTocDescriptor {
  uint8_t session, adrControl, tno, point, min, sec, frame, zero, pmin, psec, pframe;
};
static_assert(sizeof(FullTocDescriptor) == 11);

// In MSF form the top byte is zero and minute, second and frame follow: address 0 is 00:02:00,
// sent as 0x00000200. In the other form a negative address keeps its two's complement bits, so -1
// becomes 0xFFFFFFFF.
Be32 Address(int64_t lba, bool msf) {
  if (!msf) return MakeBe32(static_cast<uint32_t>(static_cast<int32_t>(lba)));
  const auto m = ToMsf(lba);
  return MakeBe32(uint32_t{m.minute} << 16 | uint32_t{m.second} << 8 | m.frame);
}

// ADR goes in the high half and control in the low half: ADR 1 with control 4 gives 0x14.
uint8_t AdrControl(const Track& t, uint8_t adr = 1) {
  return static_cast<uint8_t>(adr << 4 | (t.control & 0x0F));
}

// The tracks of closed sessions.
std::vector<const Track*> ClosedTracks(const Disc& d) {
  // The pointers lead into d.tracks, so they hold only while that list is left unchanged. The
  // tracks keep their order on the disc's list.
  std::vector<const Track*> out;
  for (const auto& t : d.tracks) {
    for (const auto& s : d.sessions)
      if (s.number == t.session && s.closed) out.push_back(&t);
  }
  return out;
}

// Null when no session is closed, which callers must test for. The result points into d.sessions.
const Session* LastClosed(const Disc& d) {
  const Session* last = nullptr;
  for (const auto& s : d.sessions)
    if (s.closed) last = &s;
  return last;
}

// The length stays zero until PatchLength runs, which must come after the last append.
void Header(Reply& in, uint8_t first, uint8_t last) {
  in.Append(MakeBe16(0));
  in.Put(first);
  in.Put(last);
}
// The length leaves out its own two bytes: one track and the lead-out make 4 + 8 + 8 = 20 bytes,
// so it says 18.
void PatchLength(Reply& in) { in.Patch(0, MakeBe16(in.size() - 2)); }

Outcome Toc(Context& c, bool msf, int start) {
  const auto& d = c.drive.disc;
  const auto tracks = ClosedTracks(d);
  const auto* last = LastClosed(d);
  if (tracks.empty() || !last) return sense::kInvalidFieldInCdb;
  // A start of 0xAA is let through although it is past every track: the loop then skips them all
  // and the lead-out entry is left alone. A start of 0 gives the whole TOC.
  if (start > tracks.back()->number && start != kLeadOut) return sense::kInvalidFieldInCdb;
  // The header names the first and last closed tracks even when start leaves some of them out
  // below.
  Header(c.in, static_cast<uint8_t>(tracks.front()->number),
         static_cast<uint8_t>(tracks.back()->number));
  for (const auto* t : tracks) {
    if (t->number < start) continue;
    c.in.Append(TocDescriptor{0, AdrControl(*t), static_cast<uint8_t>(t->number), 0,
                              Address(t->start, msf)});
  }
  c.in.Append(
      TocDescriptor{0, AdrControl(*tracks.back()), kLeadOut, 0, Address(last->leadOut, msf)});
  PatchLength(c.in);
  return std::nullopt;
}

Outcome SessionInfo(Context& c, bool msf) {
  const auto& d = c.drive.disc;
  const auto* last = LastClosed(d);
  if (!last) return sense::kInvalidFieldInCdb;
  // Relies on a closed session's first track being in the disc's list, since the result is used
  // without a test.
  const auto* first = d.FindTrack(last->firstTrack);
  Header(c.in, 1, static_cast<uint8_t>(last->number));
  c.in.Append(TocDescriptor{0, AdrControl(*first), static_cast<uint8_t>(first->number), 0,
                            Address(first->start, msf)});
  PatchLength(c.in);
  return std::nullopt;
}

// The address p fills the last three bytes and at the earlier three, which stay zero except in a
// Mode 5 entry that has a second address to give. The track number byte is zero because these
// entries describe the lead-in.
FullTocDescriptor Point(int session, uint8_t adrControl, uint8_t point, Msf p, Msf at = {0, 0, 0},
                        uint8_t zero = 0) {
  return {static_cast<uint8_t>(session),
          adrControl,
          0,
          point,
          at.minute,
          at.second,
          at.frame,
          zero,
          p.minute,
          p.second,
          p.frame};
}

Outcome FullToc(Context& c) {
  const auto& d = c.drive.disc;
  if (d.Medium().family != Family::Cd) return sense::kInvalidFieldInCdb;
  const auto* last = LastClosed(d);
  if (!last) return sense::kInvalidFieldInCdb;
  Header(c.in, 1, static_cast<uint8_t>(last->number));
  const bool recordable = d.type != MediumType::CdRom;
  for (const auto& s : d.sessions) {
    if (!s.closed) continue;
    std::vector<const Track*> tracks;
    for (const auto& t : d.tracks)
      if (t.session == s.number) tracks.push_back(&t);
    // Relies on every closed session having at least one track.
    const auto& first = *tracks.front();
    const auto& lastTrack = *tracks.back();
    // A0 and A1 carry track numbers, not times, in the minute byte; A0 also carries the session's
    // format in the second byte. A2 below holds a real time, the start of the lead-out.
    c.in.Append(Point(s.number, AdrControl(first), 0xA0,
                      {static_cast<uint8_t>(first.number), s.format, 0}));
    c.in.Append(Point(s.number, AdrControl(lastTrack), 0xA1,
                      {static_cast<uint8_t>(lastTrack.number), 0, 0}));
    c.in.Append(Point(s.number, AdrControl(lastTrack), 0xA2, ToMsf(s.leadOut)));
    for (const auto* t : tracks)
      c.in.Append(
          Point(s.number, AdrControl(*t), static_cast<uint8_t>(t->number), ToMsf(t->start)));
    // Mode 5: where the next session may start, and the ATIP lead-in in the first session.
    const auto* next = s.number < static_cast<int>(d.sessions.size())
                           ? &d.sessions[static_cast<size_t>(s.number)]
                           : nullptr;
    // Counts the Mode 5 entries that follow: 2 for the first session of a recordable disc with
    // another session behind it, 1 if it stands alone.
    const uint8_t pointers =
        static_cast<uint8_t>((next ? 1 : 0) + (recordable && s.number == 1 ? 1 : 0));
    // Session numbers start at 1, so indexing the list by a session's number gives the one after
    // it. That session need not be closed.
    if (next) {
      const auto* nextTrack = d.FindTrack(next->firstTrack);
      // The next program area begins with the pregap of its first track. A session that has no
      // track yet gives its lead-in address instead.
      const int64_t start = nextTrack ? nextTrack->start - nextTrack->pregap : next->leadIn;
      // ADR is 5 here instead of 1, so control 4 gives 0x54. The main address is the disc's
      // capacity, the furthest a lead-out can start.
      c.in.Append(Point(s.number, static_cast<uint8_t>(5 << 4 | (lastTrack.control & 0x0F)), 0xB0,
                        ToMsf(d.capacity), ToMsf(start), pointers));
    }
    if (recordable && s.number == 1) {
      c.in.Append(Point(s.number, static_cast<uint8_t>(5 << 4 | (first.control & 0x0F)), 0xC0,
                        ToMsf(kCdLeadInStart)));
    }
  }
  PatchLength(c.in);
  return std::nullopt;
}

// MMC-5 Table 485: ATIP of CD-R and CD-RW, values in binary.
Outcome Atip(Context& c) {
  const auto& d = c.drive.disc;
  if (d.type != MediumType::CdR && d.type != MediumType::CdRw) return sense::kInvalidFieldInCdb;
  const auto leadIn = ToMsf(kCdLeadInStart);
  // The blank's own lead-out: a disc may hold less than its kind.
  const auto leadOut = ToMsf(d.capacity);
  const bool rw = d.type == MediumType::CdRw;
  // Two reserved bytes and the 24 of the body; the size never varies, so no patching is needed.
  c.in.Append(MakeBe16(26));
  c.in.AppendZeros(2);
  const uint8_t body[24] = {
      0x51,  // indicative target writing power 5, reference speed 1
      0x00,
      static_cast<uint8_t>(0x80 | (rw ? 0x40 : 0)),  // disc type: CD-RW or CD-R
      0x00,
      leadIn.minute,
      leadIn.second,
      leadIn.frame,
      0,
      leadOut.minute,
      leadOut.second,
      leadOut.frame,
      0,
  };
  c.in.Append(std::span<const uint8_t>(body));
  return std::nullopt;
}

Outcome CdText(Context& c) {
  const auto& d = c.drive.disc;
  if (d.Medium().family != Family::Cd) return sense::kInvalidFieldInCdb;
  // Already right for a disc without CD-Text, which gets this bare header and no error. With text,
  // PatchLength raises it: 18 bytes of text make it 20.
  c.in.Append(MakeBe16(2));
  c.in.AppendZeros(2);
  // Only the first session's text is given, and only once that session is closed.
  if (!d.sessions.empty() && d.sessions.front().closed)
    c.in.Append(std::span<const uint8_t>(d.sessions.front().cdText));
  PatchLength(c.in);
  return std::nullopt;
}

}  // namespace

Outcome ReadTocPmaAtip(Context& c) {
  const bool msf = c.cdb[1] & 0x02;
  // A zero leaves the choice to the top two bits of byte 9: 0x80 there selects 2, the full TOC.
  uint8_t format = c.cdb[2] & 0x0F;
  // Older hosts give the format in the control byte (MMC-5 6.26.2.5).
  if (format == 0 && (c.cdb[9] >> 6)) format = c.cdb[9] >> 6;
  c.allocation = Cdb16(c.c(), 7);
  switch (format) {
    case kTocFormat:
      return Toc(c, msf, c.cdb[6]);
    case kSessionInfo:
      return SessionInfo(c, msf);
    case kFullToc:
      return FullToc(c);
    case kAtip:
      return Atip(c);
    case kCdText:
      return CdText(c);
    default:
      return sense::kInvalidFieldInCdb;
  }
}

Outcome ReadSubChannel(Context& c) {
  const auto& d = c.drive.disc;
  const bool msf = c.cdb[1] & 0x02;
  const bool subQ = c.cdb[2] & 0x40;
  const uint8_t format = c.cdb[3];
  c.allocation = Cdb16(c.c(), 7);
  c.in.Put(0);
  c.in.Put(0x15);  // no current audio status
  c.in.Append(MakeBe16(0));
  // Without the SubQ bit the reply is the four-byte header alone, its data length left at zero,
  // and the format is not checked.
  if (!subQ) return std::nullopt;
  switch (format) {
    case 1: {
      const int64_t at = c.drive.position;
      const auto* t = d.TrackAt(at);
      c.in.Put(0x01);
      // Outside any track the entry has ADR 1 with control 0, and track and index 0.
      c.in.Put(t ? AdrControl(*t) : 0x10);
      c.in.Put(static_cast<uint8_t>(t ? t->number : 0));
      // Index 0 is the pregap and 1 begins at the track's start. The stored list begins with index
      // 2, so passing indexes[1] gives 3.
      int index = t && at >= t->start ? 1 : 0;
      if (t)
        for (size_t i = 0; i < t->indexes.size(); ++i)
          if (at >= t->indexes[i]) index = static_cast<int>(i) + 2;
      c.in.Put(static_cast<uint8_t>(index));
      c.in.Append(Address(at, msf));
      const int64_t relative = t ? at - t->start : 0;
      // Address adds the 150 blocks that lie before address 0, so they are taken off first: the
      // start of a track must read 00:00:00, not 00:02:00.
      c.in.Append(msf ? Address(relative - kPregapBlocks, true)
                      : MakeBe32(static_cast<uint32_t>(relative)));
      break;
    }
    case 2: {
      for (const uint8_t b : {0x02, 0x00, 0x00, 0x00}) c.in.Put(b);
      c.in.Put(d.mcn.empty() ? 0 : 0x80);
      std::string mcn = d.mcn;
      // Makes the field exactly 13 bytes, padded with zeros or cut, since the reply has a fixed
      // layout. The flag above tells whether a code is stored.
      mcn.resize(13, '\0');
      c.in.Append(std::span(reinterpret_cast<const uint8_t*>(mcn.data()), 13));
      c.in.AppendZeros(2);
      break;
    }
    case 3: {
      // The track comes from the command here, not from the drive's position.
      const auto* t = d.FindTrack(c.cdb[6]);
      if (!t) return sense::kInvalidFieldInCdb;
      c.in.Put(0x03);
      c.in.Put(AdrControl(*t));
      c.in.Put(static_cast<uint8_t>(t->number));
      c.in.Put(0);
      c.in.Put(t->isrc.empty() ? 0 : 0x80);
      std::string isrc = t->isrc;
      isrc.resize(12, '\0');
      c.in.Append(std::span(reinterpret_cast<const uint8_t*>(isrc.data()), 12));
      c.in.AppendZeros(3);
      break;
    }
    default:
      return sense::kInvalidFieldInCdb;
  }
  // Leaves out the four-byte header: format 1 adds 12 bytes, so the total of 16 gives 12; formats
  // 2 and 3 give 20.
  c.in.Patch(2, MakeBe16(c.in.size() - 4));
  return std::nullopt;
}

}  // namespace platform::simulator
