// GET CONFIGURATION (MMC-5 6.8): the profiles the drive can be and the features a recorder of
// every family reports, each current or not for the disc in the drive.
#include <array>
#include <vector>

#include "commands.h"
#include "formatting.h"

namespace platform::simulator {
namespace {

// One row of the feature table. GetConfiguration writes the payload's size into a single byte, so
// a payload may not exceed 255 bytes.
struct Feature {
  uint16_t code;
  uint8_t version;
  bool persistent;
  // Called only after the drive has reported a medium, so it need not handle an empty drive.
  bool (*current)(const Disc& d);  // with a disc in the drive
  // Called for current and non-current features alike, even with no disc in the drive; a payload
  // that depends on the medium must check `present`.
  std::vector<uint8_t> (*payload)(const Disc& d, bool present);
};

using T = MediumType;
bool Always(const Disc&) { return true; }
bool IsCd(const Disc& d) { return d.Medium().family == Family::Cd; }
bool IsDvd(const Disc& d) { return d.Medium().family == Family::Dvd; }
bool IsBd(const Disc& d) { return d.Medium().family == Family::Bd; }
bool CdWritable(const Disc& d) { return d.type == T::CdR || d.type == T::CdRw; }
// A DVD-RW falls on one side or the other by its format state: unformatted it is sequential here,
// formatted it is matched by RestrictedOverwrite, so the two features are never current together.
bool DashSequential(const Disc& d) {
  return d.type == T::DvdR || d.type == T::DvdRDl || (d.type == T::DvdRw && !d.formatted);
}
bool IncrementalStreaming(const Disc& d) { return DashSequential(d) || d.type == T::BdR; }
bool Readable(const Disc& d) { return !d.Empty(); }
// A formatted DVD-RW is left out because it is reported through RestrictedOverwrite instead.
bool RandomWritable(const Disc& d) { return d.RandomWritable() && d.type != T::DvdRw; }
// Asks the same FormatOptions that READ FORMAT CAPACITIES lists, so the feature is current exactly
// when that command has a format to offer.
bool Formattable(const Disc& d) { return !FormatOptions(d).empty(); }
bool RestrictedOverwrite(const Disc& d) { return d.type == T::DvdRw && d.formatted; }
bool PlusRw(const Disc& d) { return d.type == T::DvdPlusRw; }
bool PlusR(const Disc& d) { return d.type == T::DvdPlusR || d.type == T::DvdPlusRDl; }
bool PlusRDl(const Disc& d) { return d.type == T::DvdPlusRDl; }
bool Pow(const Disc& d) { return d.pow; }
bool BdWritable(const Disc& d) { return d.type == T::BdR || d.type == T::BdRe; }

std::vector<uint8_t> None(const Disc&, bool) { return {}; }
std::vector<uint8_t> Bytes4(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
  return {a, b, c, d};
}
// Four bytes for each profile the drive can take: the number in big-endian order, the current bit,
// and a reserved zero. With no disc the list is the same length but no entry is marked current.
std::vector<uint8_t> ProfileList(const Disc& d, bool present) {
  std::vector<uint8_t> out;
  for (const uint16_t p : kAllProfiles) {
    const bool current = present && d.Profile() == p;
    for (const uint8_t b : {static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                            static_cast<uint8_t>(current ? 1 : 0), uint8_t{0}})
      out.push_back(b);
  }
  return out;
}
std::vector<uint8_t> Core(const Disc&, bool) { return {0, 0, 0, 2, 0x01, 0, 0, 0}; }  // ATAPI, DBE
std::vector<uint8_t> Removable(const Disc&, bool) {
  return Bytes4(0x39);
}  // tray, load, eject, lock
// Logical block size 2048 (0800h), then the blocking factor from the medium's alignment: 16 blocks
// would be sent as 00h 10h. The 01h after it is the page-present bit.
std::vector<uint8_t> RandomReadable(const Disc& d, bool) {
  const uint16_t blocking = static_cast<uint16_t>(d.Medium().alignment);
  return {0,    0, 0x08, 0, static_cast<uint8_t>(blocking >> 8), static_cast<uint8_t>(blocking),
          0x01, 0};
}
std::vector<uint8_t> CdRead(const Disc&, bool) { return Bytes4(0x03); }  // C2 flags, CD-Text
std::vector<uint8_t> DvdRead(const Disc&, bool) { return Bytes4(0x01, 0, 0x01); }  // dual layer
std::vector<uint8_t> RandomWritablePayload(const Disc& d, bool present) {
  // The field holds the last address, not the count: 1000 blocks give 999. The capacity test keeps
  // an empty range at 0 instead of letting 0 - 1 wrap to FFFFFFFFh.
  const uint32_t last = present && d.capacity > 0 ? static_cast<uint32_t>(d.capacity - 1) : 0;
  const uint16_t blocking = static_cast<uint16_t>(d.Medium().alignment);
  return {static_cast<uint8_t>(last >> 24),
          static_cast<uint8_t>(last >> 16),
          static_cast<uint8_t>(last >> 8),
          static_cast<uint8_t>(last),
          0,
          0,
          0x08,
          0,
          static_cast<uint8_t>(blocking >> 8),
          static_cast<uint8_t>(blocking),
          0x01,
          0};
}
std::vector<uint8_t> Incremental(const Disc& d, bool) {
  // Data block type 8 (Mode 1) only; buffer underrun protection; one link size.
  const uint8_t link = d.Medium().family == Family::Bd ? 0 : 16;
  return {0x01, 0x00, 0x01, 0x01, link, 0, 0, 0};
}
std::vector<uint8_t> FormattablePayload(const Disc&, bool) { return {0, 0, 0, 0, 0, 0, 0, 0}; }
std::vector<uint8_t> WriteBit(const Disc&, bool) { return Bytes4(0x01); }
std::vector<uint8_t> RigidOverwrite(const Disc&, bool) { return Bytes4(0x01); }  // blank
std::vector<uint8_t> TrackAtOnce(const Disc&, bool) {
  // Buffer underrun protection, R-W raw and packed, test write, CD-RW; data block types
  // 0 and 8..13.
  return Bytes4(0x5E, 0, 0x3F, 0x01);
}
std::vector<uint8_t> Mastering(const Disc&, bool) {
  // Session at once, raw multi-session, raw, test write, CD-RW, R-W; the longest cue sheet.
  return Bytes4(0x7F, 0x00, 0x10, 0x00);
}
std::vector<uint8_t> DashWrite(const Disc&, bool) { return Bytes4(0x4E); }  // BUF, RDL, test, RW
// After four reserved bytes come three groups of 8 bytes, each made of four 16-bit version
// bitmaps. Index at + 1 is the low byte of a group's first bitmap, and 0Eh sets its bits 1 to 3.
std::vector<uint8_t> BdRead(const Disc&, bool) {
  std::vector<uint8_t> out(28);
  for (const size_t at : {size_t{4}, size_t{12}, size_t{20}}) out[at + 1] = 0x0E;  // versions 1-3
  return out;
}
std::vector<uint8_t> BdWrite(const Disc&, bool) {
  std::vector<uint8_t> out(20);
  for (const size_t at : {size_t{4}, size_t{12}}) out[at + 1] = 0x0E;
  return out;
}
// Stream writing, SET CD SPEED, write speed descriptors in page 2Ah and GET PERFORMANCE,
// READ BUFFER CAPACITY by blocks.
std::vector<uint8_t> RealTime(const Disc&, bool) { return Bytes4(0x1F); }

// Rows are in ascending code order, and the reply keeps this order because the loop in
// GetConfiguration walks the table once. Lambdas used here must not capture, since they have to
// convert to plain function pointers.
constexpr std::array kFeatures = {
    Feature{0x0000, 0, true, Always, ProfileList},
    Feature{0x0001, 2, true, Always, Core},
    Feature{0x0002, 1, true, Always, [](const Disc&, bool) { return Bytes4(0); }},
    Feature{0x0003, 0, true, Always, Removable},
    Feature{0x0010, 0, false, Readable, RandomReadable},
    Feature{0x001D, 0, false, IsCd, None},
    Feature{0x001E, 2, false, IsCd, CdRead},
    Feature{0x001F, 1, false, IsDvd, DvdRead},
    Feature{0x0020, 1, false, RandomWritable, RandomWritablePayload},
    Feature{0x0021, 1, false, IncrementalStreaming, Incremental},
    Feature{0x0023, 1, false, Formattable, FormattablePayload},
    Feature{0x0026, 0, false, RestrictedOverwrite, None},
    Feature{0x002A, 1, false, PlusRw, WriteBit},
    Feature{0x002B, 0, false, PlusR, WriteBit},
    Feature{0x002C, 1, false, RestrictedOverwrite, RigidOverwrite},
    Feature{0x002D, 2, false, CdWritable, TrackAtOnce},
    Feature{0x002E, 1, false, CdWritable, Mastering},
    Feature{0x002F, 2, false, DashSequential, DashWrite},
    Feature{0x0038, 0, false, Pow, [](const Disc&, bool) { return Bytes4(0); }},
    Feature{0x003B, 0, false, PlusRDl, WriteBit},
    Feature{0x0040, 1, false, IsBd, BdRead},
    Feature{0x0041, 1, false, BdWritable, BdWrite},
    Feature{0x0100, 0, true, Always, None},
    Feature{0x0107, 4, false, Always, RealTime},
};

}  // namespace

Outcome GetConfiguration(Context& c) {
  // RT 0 returns every feature from the starting code on, 1 only the current ones among those, and
  // 2 just the feature whose code equals it; 3 is refused.
  const uint8_t rt = c.cdb[1] & 0x03;
  const uint16_t first = static_cast<uint16_t>(Cdb16(c.c(), 2));
  c.allocation = Cdb16(c.c(), 7);
  if (rt == 3) return sense::kInvalidFieldInCdb;
  const bool present = c.drive.MediumPresent();
  const Disc& disc = c.drive.disc;
  const uint16_t profile = present ? disc.Profile() : profile::kNone;
  // The first four bytes hold the place of the length, which is patched in at the end; then two
  // zero bytes and the current profile.
  for (const uint8_t b :
       {0, 0, 0, 0, 0, 0, static_cast<int>(profile >> 8), static_cast<int>(profile & 0xFF)})
    c.in.Put(static_cast<uint8_t>(b));
  for (const auto& f : kFeatures) {
    // With a starting code of 0020h, RT 0 or 1 skips everything below 0020h, while RT 2 skips
    // everything but 0020h. An unknown code under RT 2 leaves the header alone as a valid reply.
    if (rt == 2 ? f.code != first : f.code < first) continue;
    // The persistent features are current even in an empty drive. 0107h is not among them, so
    // although its test is Always it becomes current only with a disc present.
    const bool current = f.code <= 0x0003 || f.code == 0x0100 || (present && f.current(disc));
    if (rt == 1 && !current) continue;
    const auto payload = f.payload(disc, present);
    c.in.Put(static_cast<uint8_t>(f.code >> 8));
    c.in.Put(static_cast<uint8_t>(f.code));
    // Version in bits 5..2, persistent in bit 1, current in bit 0: the Core row, version 2, gives
    // 8 + 2 + 1 = 0Bh.
    c.in.Put(static_cast<uint8_t>(f.version << 2 | (f.persistent ? 2 : 0) | (current ? 1 : 0)));
    c.in.Put(static_cast<uint8_t>(payload.size()));
    c.in.Append(payload);
  }
  // Must come last, once the size is known. The length leaves out its own four bytes, so a reply
  // of just the 8-byte header says 4.
  c.in.Patch(0, MakeBe32(c.in.size() - 4));
  return std::nullopt;
}

}  // namespace platform::simulator
