// CD-R and CD-RW (MMC-5 4.2.7): track at once, session at once from a cue sheet, and raw
// writing of whole blocks with their sub-channel from the start of the lead-in.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "cd_block.h"
#include "cd_text.h"
#include "recorder_families.h"
#include "sequential.h"

namespace platform::simulator {
namespace {

// Cue sheet data forms (MMC-5 6.33.3.6): bits 5..0 the main channel, bits 7..6 the
// sub-channel the host sends with each block.
struct MainForm {
  uint8_t form;
  uint16_t hostBytes;  // 0: the drive makes the block
  bool data;
};
constexpr std::array<MainForm, 5> kMainForms{{
    {0x00, 2352, false},  // CD-DA
    {0x01, 0, false},     // CD-DA, digital silence made by the drive
    {0x10, 2048, true},   // Mode 1 user data
    {0x11, 2352, true},   // Mode 1, whole block from the host
    {0x14, 0, true},      // Mode 1, zero user data made by the drive
}};

// The sub-channel bits are masked off first, so 0x50 finds the entry for 0x10. A form outside the
// table gives null, which SendCueSheet refuses for everything but the lead-out.
const MainForm* FindMainForm(uint8_t form) {
  for (const auto& f : kMainForms)
    if (f.form == (form & 0x3F)) return &f;
  return nullptr;
}
// Packed R-W (01b) and raw P-W (11b) both come as 96 bytes.
std::optional<uint16_t> SubBytes(uint8_t form) {
  switch (form >> 6) {
    case 0:
      return 0;
    case 1:
    case 3:
      return static_cast<uint16_t>(kSubBytes);
    default:
      return std::nullopt;
  }
}

uint8_t ControlOf(uint8_t ctlAdr) { return ctlAdr >> 4; }

const AtOnce::Region* RegionAt(const AtOnce& a, int64_t lba) {
  for (const auto& r : a.regions)
    if (lba >= r.start && lba < r.start + r.count) return &r;
  return nullptr;
}

// Moves the session's next writable address past blocks the drive makes itself.
void SkipGenerated(AtOnce& a) {
  // Neighbouring regions can both be made by the drive, so this repeats until one needs host data
  // or the regions run out. In the second case nwa ends at a.end, which is what Synchronize waits
  // for when a sheet closes with generated blocks.
  for (const auto* r = RegionAt(a, a.nwa); r && r->hostBytes == 0; r = RegionAt(a, a.nwa)) {
    a.nwa = r->start + r->count;
  }
}

// The collector lasts for one call only, so the packs gathered so far are fed back before the new
// sub-channel is added. Otherwise each lead-in block would replace what the earlier ones brought.
void CollectCdText(AtOnce& a, std::span<const uint8_t> sub) {
  CdTextCollector c;
  for (size_t i = 0; i + kCdTextPackBytes <= a.cdText.size(); i += kCdTextPackBytes) {
    // Re-encoding the kept packs would cost more than keeping them as they are.
    c.AddPack(std::span(a.cdText).subspan(i, kCdTextPackBytes));
  }
  c.Add(sub);
  a.cdText = c.Packs();
}

// Closes the session written at once with the tracks it announced or recorded.
Outcome FinishAtOnce(Writing& w, std::vector<Track> tracks, int64_t leadOut, bool allowNext) {
  // Tested before the disc's track list changes, so a failed close leaves the session open and
  // disc.atOnce in place.
  if (w.faults.closeError) return sense::kSessionFixationError;
  auto& disc = w.disc;
  auto& a = *disc.atOnce;
  auto* session = disc.OpenSession();
  // The open session's present tracks, the invisible one among them, give way to the list passed
  // in; keeping them would leave two descriptions of the same blocks.
  disc.tracks.erase(std::remove_if(disc.tracks.begin(), disc.tracks.end(),
                                   [&](const Track& t) { return t.session == session->number; }),
                    disc.tracks.end());
  for (size_t i = 0; i < tracks.size(); ++i) {
    auto& t = tracks[i];
    // A track ends where the next one's pre-gap begins. With track 1 at 0 and track 2 at 10150
    // after a pre-gap of 150, track 1 gets 10000 written blocks.
    const int64_t end =
        i + 1 < tracks.size() ? tracks[i + 1].start - tracks[i + 1].pregap : leadOut;
    t.session = session->number;
    t.written = end - t.start;
    t.size = 0;
    t.closed = true;
    disc.tracks.push_back(t);
  }
  session->cdText = a.cdText;
  session->format = w.params.sessionFormat;
  // A catalogue number from the cue sheet or the recorded Q channel comes before the one in the
  // mode page; with neither, the disc keeps what it had.
  disc.mcn = !a.mcn.empty() ? a.mcn : (w.params.McnValid() ? w.params.Mcn() : disc.mcn);
  // `a` refers into atOnce, so the CD-TEXT and catalogue number have to be taken before this
  // reset.
  disc.atOnce.reset();
  return CloseSession(disc, allowNext);
}

// Has no fields: what must last between commands is kept in disc.atOnce. While that is set,
// track-at-once writes, Reserve and Close are refused, and its kind decides whether cue or raw
// writes may go on. FinishAtOnce clears it, reached from Synchronize or from a raw write that runs
// into another session.
class CdRecorder final : public Recorder {
 public:
  Outcome Write(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data) override {
    switch (w.params.WriteType()) {
      case write_type::kTrackAtOnce:
        if (w.disc.atOnce) return sense::kSequenceError;
        return WriteTrackAtOnce(w, lba, blocks, data);
      case write_type::kSessionAtOnce:
        // The cue sheet has to come first, as it creates this state. A raw write below may find
        // none, because its first block creates it.
        if (!w.disc.atOnce || w.disc.atOnce->kind != AtOnce::Kind::Cue)
          return sense::kSequenceError;
        return WriteFromCue(w, lba, blocks, data);
      case write_type::kRaw:
        if (w.disc.atOnce && w.disc.atOnce->kind != AtOnce::Kind::Raw) return sense::kSequenceError;
        return WriteRaw(w, lba, blocks, data);
      default:
        return sense::kIllegalModeForTrack;
    }
  }

  Outcome Reserve(Writing& w, int64_t blocks) override {
    if (w.disc.atOnce) return sense::kSequenceError;
    return ReserveInvisible(w.disc, blocks);
  }

  Outcome Close(Writing& w, int function, int number) override {
    auto& disc = w.disc;
    if (disc.atOnce) return sense::kSequenceError;
    switch (function) {
      case 1: {
        auto* t = disc.FindTrack(number);
        if (!t || t->closed || !disc.OpenSession() || t->session != disc.OpenSession()->number)
          return sense::kInvalidFieldInCdb;
        if (t->written == 0 && !t->Reserved()) return std::nullopt;  // nothing to close
        if (w.faults.closeError) return sense::kSessionFixationError;
        CloseTrack(disc, *t);
        return std::nullopt;
      }
      case 2: {
        // An incomplete track is reported ahead of an empty session, and the close fault comes
        // last, so the fault shows only on a close that would otherwise go through.
        if (HasIncompleteTrack(disc)) return sense::kIncompleteTrackInSession;
        if (!SessionHasData(disc)) return sense::kSequenceError;
        if (w.faults.closeError) return sense::kSessionFixationError;
        disc.OpenSession()->format = w.params.sessionFormat;
        if (w.params.McnValid()) disc.mcn = w.params.Mcn();
        return CloseSession(disc, w.params.MultiSession() == multi_session::kNext);
      }
      default:
        return sense::kInvalidFieldInCdb;
    }
  }

  Outcome Synchronize(Writing& w) override {
    auto& disc = w.disc;
    if (!disc.atOnce) return std::nullopt;
    auto& a = *disc.atOnce;
    if (a.kind == AtOnce::Kind::Cue) {
      // The lead-out follows once every block up to it has been sent.
      if (a.nwa < a.end) return std::nullopt;
      return FinishAtOnce(w, a.tracks, a.end, w.params.MultiSession() == multi_session::kNext);
    }
    // A raw session that has stored no block still has nwa at the lead-in, so there is nothing to
    // finish. This happens when the very first block fails.
    if (a.nwa <= disc.OpenSession()->leadIn) return std::nullopt;
    return FinishRaw(w);
  }

  Outcome SendCueSheet(Writing& w, const View& cue) override;

 private:
  static Outcome WriteTrackAtOnce(Writing& w, int64_t lba, int64_t blocks,
                                  std::span<const uint8_t> data);
  static Outcome WriteFromCue(Writing& w, int64_t lba, int64_t blocks,
                              std::span<const uint8_t> data);
  static Outcome WriteRaw(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data);
  static Outcome FinishRaw(Writing& w);
};

Outcome CdRecorder::WriteTrackAtOnce(Writing& w, int64_t lba, int64_t blocks,
                                     std::span<const uint8_t> data) {
  // The checks run before the track's type, control and data mode are set, so a refused write
  // leaves an empty track free to take another mode.
  auto* t = WritableTrackAt(w.disc, lba);
  if (!t) return At(sense::kInvalidWriteAddress, lba);
  const uint8_t type = w.params.DataBlockType();
  const uint8_t mode = w.params.TrackMode();
  // Bit 2 of the track mode marks data, and the block type has to agree with it. Track mode 4 with
  // raw 2352-byte blocks is refused, and so is track mode 0 with Mode 1 blocks.
  const bool isData = mode & 4;
  const bool typeIsData = type >= block_type::kMode1 && type <= block_type::kMode2Mixed;
  if (isData != typeIsData || (!isData && type != block_type::kRaw2352))
    return sense::kIllegalModeForTrack;
  // A track keeps the mode its first block was written in.
  if (t->blockType != 0xFF && (t->blockType != type || t->control != mode))
    return sense::kIllegalModeForTrack;
  const size_t per = BlockBytes(type);
  if (data.size() != per * static_cast<size_t>(blocks)) return sense::kInvalidFieldInCdb;
  if (auto room = CheckRoom(w.disc, *t, lba, blocks)) return room;

  // Mode 2 blocks carry their form in the sub-header's sub-mode byte.
  std::array<uint8_t, 8> pageSubheader{};
  // A sub-header holds its four bytes twice, so the page's four are copied into both halves. Bytes
  // 2 and 6 are the two sub-mode bytes; bit 5 in them means Form 2 and is forced to match the
  // block type, whatever the page says.
  std::copy_n(w.params.subheader, 4, pageSubheader.begin());
  std::copy_n(w.params.subheader, 4, pageSubheader.begin() + 4);
  if (type == block_type::kMode2Form1) pageSubheader[2] = pageSubheader[6] &= 0xDF;
  if (type == block_type::kMode2Form2) pageSubheader[2] = pageSubheader[6] |= 0x20;
  // Here the sub-header comes from the host, so it is checked and not corrected. The whole
  // transfer is looked at before any block is kept.
  if (type == block_type::kMode2Form1Subheader) {
    for (int64_t i = 0; i < blocks; ++i)
      if (data[static_cast<size_t>(i) * per + 2] & 0x20) return sense::kIllegalModeForTrack;
  }

  // Fixed before the fault is looked at, so a write whose very first block fails still settles the
  // mode of the track.
  if (t->blockType == 0xFF) {
    t->blockType = type;
    t->control = mode;
    t->dataMode = type == block_type::kMode1 ? 1 : (isData ? 2 : 0);
    if (!isData && w.params.IsrcValid()) t->isrc = w.params.Isrc();
  }
  const int64_t n = BlocksBeforeFault(w.faults, lba, blocks);
  for (int64_t i = 0; i < n; ++i) {
    const auto block = data.subspan(static_cast<size_t>(i) * per, per);
    const int64_t at = lba + i;
    switch (type) {
      case block_type::kRaw2352:
        KeepMain(w, at, ToRawSector(block), {});
        break;
      case block_type::kMode1:
        KeepMode1(w, at, block);
        break;
      case block_type::kMode2:
        KeepMain(w, at, MakeMode2FormlessSector(at, block), {});
        break;
      case block_type::kMode2Form1:
      case block_type::kMode2Form2:
        KeepMain(w, at, MakeMode2Sector(at, pageSubheader, block), {});
        break;
      default:  // the block begins with its own sub-header
        KeepMain(w, at, MakeMode2Sector(at, block.first(8), block.subspan(8)), {});
        break;
    }
  }
  // Counts only the blocks before the fault, and the error below names the first one that was not
  // kept.
  t->written += n;
  if (n < blocks) return At(sense::kWriteError, lba + n);
  return std::nullopt;
}

Outcome CdRecorder::WriteFromCue(Writing& w, int64_t lba, int64_t blocks,
                                 std::span<const uint8_t> data) {
  auto& a = *w.disc.atOnce;
  if (lba != a.nwa) return At(sense::kInvalidWriteAddress, lba);
  // One write may cross regions with different block sizes, so the length is summed block by
  // block. One audio block followed by one Mode 1 block needs 2352 + 2048 = 4400 bytes.
  size_t expected = 0;
  for (int64_t i = 0; i < blocks; ++i) {
    const auto* r = RegionAt(a, lba + i);
    // A write may not run across blocks the drive makes itself. The host stops at the end of its
    // region and goes on at the address SkipGenerated has moved nwa to.
    if (!r || r->hostBytes == 0) return At(sense::kInvalidWriteAddress, lba + i);
    expected += r->hostBytes;
  }
  if (data.size() != expected) return sense::kInvalidFieldInCdb;
  // Whole Mode 1 blocks must be what the cue sheet says they are.
  for (size_t offset = 0, i = 0; i < static_cast<size_t>(blocks); ++i) {
    const auto* r = RegionAt(a, lba + static_cast<int64_t>(i));
    if ((r->dataForm & 0x3F) == 0x11 && !(HasSync(data.subspan(offset)) && data[offset + 15] == 1))
      return sense::kIllegalModeForTrack;
    offset += r->hostBytes;
  }
  const int64_t n = BlocksBeforeFault(w.faults, lba, blocks);
  size_t offset = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t at = lba + i;
    const auto* r = RegionAt(a, at);
    const auto main = FindMainForm(r->dataForm);
    const auto block = data.subspan(offset, r->hostBytes);
    offset += r->hostBytes;
    // Whatever follows the main channel bytes is sub-channel: empty or 96 bytes, as the region's
    // size was built in SendCueSheet.
    const auto sub = block.subspan(main->hostBytes);
    // Track 0 marks the lead-in region, whose sub-channel carries the CD-TEXT packs.
    if (r->track == 0) CollectCdText(a, sub);
    switch (main->form) {
      case 0x10:
        if (sub.empty()) {
          KeepMode1(w, at, block);
        } else {
          // With sub-channel from the host the block is kept as a whole sector, so the parts
          // around the 2048 user bytes are made here.
          KeepMain(w, at, MakeMode1Sector(at, block.first(kUserBytes)), sub);
        }
        break;
      // Reached only when the host sends sub-channel for these blocks; without it the region has
      // no host bytes and the write was refused above.
      case 0x14:
        KeepMain(w, at, MakeMode1Sector(at, std::array<uint8_t, kUserBytes>{}), sub);
        break;
      default:  // audio, raw Mode 1, or sub-channel alone
        KeepMain(w, at, ToRawSector(block.first(main->hostBytes)), sub);
        break;
    }
  }
  a.nwa = lba + n;
  // After a fault this moves nothing: nwa then stands on the failed block, which takes host data,
  // so the host can send it again.
  SkipGenerated(a);
  if (n < blocks) return At(sense::kWriteError, lba + n);
  return std::nullopt;
}

Outcome CdRecorder::WriteRaw(Writing& w, int64_t lba, int64_t blocks,
                             std::span<const uint8_t> data) {
  auto& disc = w.disc;
  // Serves both the first block of a raw write and each further session met inside one. The
  // session must be empty and the block must lie exactly at its lead-in.
  const auto begin = [&](int64_t at) -> Outcome {
    // Raw writing starts with a session's lead-in (MMC-5 4.2.7.4).
    auto* session = disc.OpenSession();
    if (!session || SessionHasData(disc) || at != session->leadIn)
      return At(sense::kInvalidWriteAddress, at);
    AtOnce a;
    a.kind = AtOnce::Kind::Raw;
    a.nwa = session->leadIn;
    // An end equal to the capacity stands for "no lead-out seen yet". The loop below tests for it
    // to spot a following lead-in and to note only the first lead-out block.
    a.end = disc.capacity;
    disc.atOnce = a;
    return std::nullopt;
  };
  if (!disc.atOnce) {
    if (auto refused = begin(lba)) return refused;
  }
  if (lba != disc.atOnce->nwa) return At(sense::kInvalidWriteAddress, lba);
  const size_t per = BlockBytes(w.params.DataBlockType());
  if (data.size() != per * static_cast<size_t>(blocks)) return sense::kInvalidFieldInCdb;
  if (lba + blocks > disc.capacity) return At(sense::kLbaOutOfRange, disc.capacity);
  const int64_t n = BlocksBeforeFault(w.faults, lba, blocks);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t at = lba + i;
    const auto block = data.subspan(static_cast<size_t>(i) * per, per);
    RawSector main = ToRawSector(block.first(kCdRawBytes));
    const auto sub = block.subspan(kCdRawBytes);
    // The layout follows from the Q channel the host recorded (IEC 60908 17.5).
    const auto q = ExtractQ(sub);
    const bool qValid = QCrcValid(q);
    const uint8_t adr = q[0] & 0x0F;
    // A lead-in after a lead-out: the session before it is complete, and the next one
    // begins (several sessions written in one pass).
    if (qValid && adr == 1 && q[1] == 0 && disc.atOnce->end != disc.capacity) {
      // FinishRaw clears disc.atOnce and begin fills it anew, so the reference `a` may be bound
      // only after this step.
      if (auto refused = FinishRaw(w)) return refused;
      if (auto refused = begin(at)) return refused;
    }
    auto& a = *disc.atOnce;
    // The host sends data blocks scrambled, as the disc holds them; the drive knows a data
    // block by its sync pattern, which scrambling leaves alone.
    if (HasSync(main)) Descramble(main);
    KeepMain(w, at, main, sub);
    // Moved on with each block and not once at the end, because FinishRaw can run inside this loop
    // and uses nwa to bound the session.
    a.nwa = at + 1;
    // A block whose Q fails its CRC is kept as sent but says nothing about the layout.
    if (!qValid) continue;
    if (adr == 2) a.mcn = DecodeCatalog(q);
    // An ISRC belongs to the track begun last; one that comes before any track has begun is
    // dropped.
    if (adr == 3 && !a.tracks.empty()) a.tracks.back().isrc = DecodeIsrc(q);
    if (adr == 5 && q[1] == 0 && q[2] == 0xB0) a.nextSession = true;
    if (adr != 1) continue;
    if (q[1] == 0) {
      CollectCdText(a, sub);
      const auto pointed = [&] {
        return FromMsf({static_cast<uint8_t>(FromBcd(q[7])), static_cast<uint8_t>(FromBcd(q[8])),
                        static_cast<uint8_t>(FromBcd(q[9]))});
      };
      // In the lead-in q[2] is a point, and q[7] to q[9] give the address it points at. 0xA2, the
      // lead-out, is not a BCD number and so is compared as it stands.
      const int point = q[2] == 0xA2 ? 0xA2 : FromBcd(q[2]);
      if (point == 0xA2) a.tocLeadOut = pointed();
      // The lead-in repeats its table many times over, so only the first entry for each track
      // number is kept.
      if (point >= 1 && point <= 99 &&
          std::none_of(a.tocTracks.begin(), a.tocTracks.end(),
                       [&](const auto& p) { return p.first == point; })) {
        a.tocTracks.emplace_back(point, pointed());
      }
      continue;
    }
    if (q[1] == 0xAA) {
      if (a.end == disc.capacity) a.end = at;
      continue;
    }
    const int number = FromBcd(q[1]);
    const int index = FromBcd(q[2]);
    // A new track number begins a track at this block, be it index 0 or 1. The start is
    // provisional until a block of index 1 is seen, and a blockType of 0xFF says that has not
    // happened yet.
    if (a.tracks.empty() || a.tracks.back().number != number) {
      Track t;
      t.number = number;
      t.start = at;
      t.control = ControlOf(q[0]);
      t.dataMode = 0x0F;
      a.tracks.push_back(t);
    }
    auto& t = a.tracks.back();
    if (index == 1 && t.blockType == 0xFF) {
      // The pre-gap ends where index 1 starts, which the time within the track tells even
      // when the first block of index 1 carried another kind of Q.
      const Msf relative{static_cast<uint8_t>(FromBcd(q[3])), static_cast<uint8_t>(FromBcd(q[4])),
                         static_cast<uint8_t>(FromBcd(q[5]))};
      // FromMsf takes off the 150 blocks of absolute time, which a relative time does not have, so
      // they are put back. If block 10002 reads 00:00:02, index 1 began at 10000; with the track
      // first seen at 9850 the pre-gap is 150. Had the track first been seen at 10002, the min
      // below would make it 0.
      const int64_t start = at - (FromMsf(relative) + 150);
      t.pregap = start - std::min(t.start, start);
      t.start = start;
      t.blockType = w.params.DataBlockType();
      t.control = ControlOf(q[0]);
      if (t.Data() && HasSync(main)) t.dataMode = main[15];
    } else if (index > 1 && static_cast<size_t>(index) == t.indexes.size() + 2) {
      t.indexes.push_back(at);
    }
  }
  if (n < blocks) return At(sense::kWriteError, lba + n);
  return std::nullopt;
}

Outcome CdRecorder::FinishRaw(Writing& w) {
  auto& a = *w.disc.atOnce;
  // An invisible track already holds the number the session's first track must have; without one,
  // numbering goes on from the last track on the disc.
  const auto* invisible = w.disc.InvisibleTrack();
  // Every track must have begun, numbered on from the session's first.
  int expected = invisible ? invisible->number : w.disc.LastTrackNumber() + 1;
  for (const auto& t : a.tracks) {
    if (t.number != expected++ || t.blockType == 0xFF) return sense::kSessionFixationError;
  }
  if (a.tracks.empty()) return sense::kSessionFixationError;
  // The table of contents has the last word on where tracks and lead-out begin: the first
  // block of each may carry a catalogue number or an ISRC instead of its position.
  for (auto& t : a.tracks) {
    for (const auto& [number, start] : a.tocTracks) {
      if (number != t.number) continue;
      // The beginning of the pre-gap stays put while the start moves. A start of 10001 with a
      // pre-gap of 151 begins at 9850; if the table says 10000, the pre-gap becomes 150.
      const int64_t begin = t.start - t.pregap;
      t.start = start;
      t.pregap = start - std::min(begin, start);
    }
  }
  // Without a lead-out in the table, the first lead-out block seen is used. If there was none
  // either, a.end is still the capacity and the session ends after the last block written.
  const int64_t end = a.tocLeadOut ? *a.tocLeadOut : std::min(a.end, a.nwa);
  return FinishAtOnce(w, a.tracks, end, a.nextSession);
}

Outcome CdRecorder::SendCueSheet(Writing& w, const View& cue) {
  auto& disc = w.disc;
  auto* session = disc.OpenSession();
  auto* invisible = disc.InvisibleTrack();
  if (!session || !invisible || SessionHasData(disc) || HasIncompleteTrack(disc) || disc.atOnce)
    return sense::kSequenceError;
  if (w.params.WriteType() != write_type::kSessionAtOnce) return sense::kSequenceError;
  if (cue.size() == 0 || cue.size() % 8) return sense::kParameterLengthError;

  // Built up apart from the disc and moved into it at the very end, so a sheet refused halfway
  // leaves no trace.
  AtOnce a;
  a.kind = AtOnce::Kind::Cue;
  struct Point {
    int64_t lba;
    uint8_t form, control;
    int track, index;
  };
  std::vector<Point> points;
  std::pair<int, std::string> pendingIsrc{-1, {}};
  for (size_t at = 0; at < cue.size(); at += 8) {
    const auto e = cue.slice(at, 8);
    const uint8_t adr = e[0] & 0x0F;
    if (adr == 2 || adr == 3) {
      // Two entries carry 13 catalogue digits or 12 ISRC characters.
      if (at + 16 > cue.size() || (cue[at + 8] & 0x0F) != adr)
        return sense::kInvalidFieldInParameters;
      const auto next = cue.slice(at + 8, 8);
      if (adr == 2) {
        // Seven digits come from the first entry and six from the second. An ISRC gives six
        // characters in each, as its entries also hold the track number.
        a.mcn.assign(e.begin() + 1, e.end());
        a.mcn.append(next.begin() + 1, next.begin() + 7);
      } else {
        Track* t = nullptr;
        for (auto& tr : a.tracks)
          if (tr.number == FromBcd(e[1])) t = &tr;
        std::string isrc(e.begin() + 2, e.end());
        isrc.append(next.begin() + 2, next.end());
        // The ISRC of a track may also come ahead of its first position entry.
        const int upcoming = a.tracks.empty() ? invisible->number : a.tracks.back().number + 1;
        if (!t && FromBcd(e[1]) == upcoming) {
          pendingIsrc = {upcoming, isrc};
        } else if (!t) {
          return sense::kInvalidFieldInParameters;
        } else {
          t->isrc = isrc;
        }
      }
      // Steps over the second entry of the pair; the loop itself steps over the first.
      at += 8;
      continue;
    }
    if (adr != 1) return sense::kInvalidFieldInParameters;
    Point p{FromMsf({e[5], e[6], e[7]}), e[3], ControlOf(e[0]), e[1] == 0xAA ? 0xAA : FromBcd(e[1]),
            FromBcd(e[2])};
    const auto* main = FindMainForm(p.form);
    const auto sub = SubBytes(p.form);
    // The lead-out's form goes unchecked because no region is made from it. For all other entries
    // the regions below rely on this check when they use both lookups without testing them.
    if (p.track != 0xAA && (!main || !sub || main->data != ((p.control & 4) != 0)))
      return sense::kInvalidFieldInParameters;
    if (p.track != 0 && p.track != 0xAA) {
      if (a.tracks.empty() || a.tracks.back().number != p.track) {
        const int want = a.tracks.empty() ? invisible->number : a.tracks.back().number + 1;
        // Tracks are numbered without gaps from the invisible track's number, and each has to open
        // with index 0 or 1.
        if (p.track != want || p.index > 1) return sense::kInvalidFieldInParameters;
        Track t;
        t.number = p.track;
        if (pendingIsrc.first == p.track) t.isrc = pendingIsrc.second;
        t.start = p.lba;
        t.control = p.control;
        t.dataMode = main->data ? 1 : 0;
        a.tracks.push_back(t);
      }
      auto& t = a.tracks.back();
      if (t.control != p.control) return sense::kInvalidFieldInParameters;
      // The track's start was set from its first entry. With index 0 at 9850 and index 1 at 10000
      // the pre-gap is 150; a track that opens with index 1 gets 0.
      if (p.index == 1) {
        t.pregap = p.lba - t.start;
        t.start = p.lba;
        t.blockType = 0;  // index 1 seen
      } else if (p.index >= 2) {
        if (t.blockType == 0xFF || static_cast<size_t>(p.index) != t.indexes.size() + 2)
          return sense::kInvalidFieldInParameters;
        t.indexes.push_back(p.lba);
      }
    }
    // Addresses may stay equal but not go back. The lead-in entry is left out of the comparison,
    // as its region starts at session->leadIn whatever address it gives.
    if (!points.empty() && points.back().track != 0 && p.lba < points.back().lba)
      return sense::kInvalidFieldInParameters;
    // The first entry has to be the lead-in, track 0, and no later one may be.
    if (points.empty() != (p.track == 0)) return sense::kInvalidFieldInParameters;
    if (!points.empty() && points.back().track == 0xAA) return sense::kInvalidFieldInParameters;
    points.push_back(p);
  }
  if (points.size() < 3 || points.back().track != 0xAA || a.tracks.empty())
    return sense::kInvalidFieldInParameters;
  for (const auto& t : a.tracks)
    if (t.blockType == 0xFF) return sense::kInvalidFieldInParameters;
  const auto& first = a.tracks.front();
  // The sheet cannot move the session's first track: index 1 must lie where the invisible track
  // starts, and its pre-gap may be shorter than the one there but not longer.
  if (first.start != invisible->start || first.pregap > invisible->pregap)
    return sense::kInvalidFieldInParameters;
  a.end = points.back().lba;
  if (a.end > disc.capacity || a.end <= first.start) return sense::kInvalidFieldInParameters;

  // The lead-in runs up to the first track; then each entry's form holds to the next entry.
  const auto region = [](int64_t start, int64_t end, const Point& p) {
    // In the lead-in the host sends at most sub-channel, whatever main form the entry names.
    // Elsewhere both parts add up: form 0x50 gives 2048 + 96 = 2144 bytes a block.
    const uint16_t host = p.track == 0 ? 0 : FindMainForm(p.form)->hostBytes;
    return AtOnce::Region{start,  end - start, static_cast<uint16_t>(host + *SubBytes(p.form)),
                          p.form, p.control,   p.track};
  };
  a.regions.push_back(region(session->leadIn, points[1].lba, points[0]));
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    // Two entries at one address would make an empty region, so the earlier one is passed over.
    if (points[i + 1].lba > points[i].lba)
      a.regions.push_back(region(points[i].lba, points[i + 1].lba, points[i]));
  }
  // The 0 set above only marked index 1 as seen while the sheet was read, so it is taken back
  // here.
  for (auto& t : a.tracks) t.blockType = 0xFF;
  a.nwa = session->leadIn;
  // If the drive makes the lead-in itself, the host's first write address is the first block after
  // it that needs host data.
  SkipGenerated(a);
  disc.atOnce = std::move(a);
  return std::nullopt;
}

}  // namespace

Recorder& CdRecorderInstance() {
  static CdRecorder recorder;
  return recorder;
}

}  // namespace platform::simulator
