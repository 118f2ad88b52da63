// Reading: READ CAPACITY (MMC-5 6.23), READ(10)/(12) (6.19, 6.20), READ CD (6.22) and
// VERIFY(10) (6.42).
#include <algorithm>
#include <array>

#include "commands.h"
#include "reading.h"

namespace platform::simulator {
namespace {

// Turns a range of addresses into block data for the host, or checks that the range can be read.
// ReadBlocks does the work of Read10 and Read12 and wants a host buffer of exactly the blocks'
// size; ReadCd learns its block size from the first block it assembles. Every loop stops at the
// first bad block and returns its error. ReadBlocks and ReadCd move the drive's position along
// with each block, which READ SUB-CHANNEL later reports, while Verify10 leaves it alone.
Outcome ReadBlocks(Context& c, int64_t lba, int64_t blocks) {
  c.allocation = static_cast<size_t>(blocks) * kUserBytes;
  if (c.inCapacity != c.allocation) return sense::kInvalidFieldInCdb;
  std::array<uint8_t, kUserBytes> block{};
  for (int64_t i = 0; i < blocks; ++i) {
    if (auto bad = ReadUserBlock(c.drive, lba + i, block)) return bad;
    c.in.Append(std::span<const uint8_t>(block));
    c.drive.position = lba + i;
  }
  return std::nullopt;
}

// Where each field of a data sector lies (ECMA-130 14): sync, header, sub-header, user data,
// EDC and ECC.
struct Fields {
  // Offsets one past the end of each part, so user data starts at subheaderEnd and EDC and ECC
  // start at userEnd.
  size_t subheaderEnd, userEnd;
};
// Mode 1 has 2064 - 16 = 2048 user bytes and an empty sub-header. Formless Mode 2 runs to the end
// of the sector, with nothing after its user data. Audio never gets here, as AppendSelected deals
// with it first.
Fields FieldsOf(SectorKind kind) {
  switch (kind) {
    case SectorKind::Mode1:
      return {16, 2064};
    case SectorKind::Mode2Formless:
      return {16, 2352};
    case SectorKind::Mode2Form1:
      return {24, 2072};
    default:
      return {24, 2348};
  }
}

// MMC-5 Table 367: the parts of a block that READ CD's byte 9 selects.
void AppendSelected(Reply& in, const CdBlock& b, uint8_t select) {
  const auto main = std::span<const uint8_t>(b.main);
  // Audio has no sync or header to pick apart, so any one of the five top bits selects the whole
  // block.
  if (b.kind == SectorKind::Audio) {
    if (select & 0xF8) in.Append(main);
    return;
  }
  // For Mode 1, a select of 0x10 gives bytes 16 to 2063, and 0xF8 gives 12 + 4 + 0 + 2048 + 288 =
  // 2352.
  const auto f = FieldsOf(b.kind);
  const uint8_t headers = (select >> 5) & 3;
  if (select & 0x80) in.Append(main.subspan(0, 12));
  if (headers & 1) in.Append(main.subspan(12, 4));
  if (headers & 2) in.Append(main.subspan(16, f.subheaderEnd - 16));
  if (select & 0x10) in.Append(main.subspan(f.subheaderEnd, f.userEnd - f.subheaderEnd));
  if (select & 0x08) in.Append(main.subspan(f.userEnd));
}

}  // namespace

Outcome ReadCapacity(Context& c) {
  const auto& d = c.drive.disc;
  c.allocation = 8;
  int64_t last = 0;
  if (d.RandomWritable()) {
    last = d.capacity - 1;
  } else {
    for (const auto& s : d.sessions)
      if (s.closed) last = s.leadOut - 1;
    // Blocks recorded after the last closed session count too.
    last = std::max(last, d.RecordedEnd() - 1);
  }
  // A last address of -1 would go out as 0xFFFFFFFF, so it is held at 0.
  c.in.Append(MakeBe32(static_cast<uint32_t>(std::max<int64_t>(last, 0))));
  c.in.Append(MakeBe32(kUserBytes));
  return std::nullopt;
}

Outcome Read10(Context& c) { return ReadBlocks(c, Cdb32(c.c(), 2), Cdb16(c.c(), 7)); }
Outcome Read12(Context& c) { return ReadBlocks(c, Cdb32(c.c(), 2), Cdb32(c.c(), 6)); }

Outcome ReadCd(Context& c) {
  auto& d = c.drive;
  if (d.disc.Medium().family != Family::Cd) return sense::kCannotReadIncompatible;
  const auto expected = static_cast<SectorKind>((c.cdb[1] >> 2) & 7);
  // Signed, unlike in Read10, so that the lead-in side of address 0 can be reached: 0xFFFFFF6A is
  // -150.
  const int64_t lba = static_cast<int32_t>(Cdb32(c.c(), 2));
  const int64_t blocks = Cdb24(c.c(), 6);
  const uint8_t select = c.cdb[9];
  const uint8_t c2 = (select >> 1) & 3;
  const uint8_t subchannel = c.cdb[10] & 7;
  if (static_cast<uint8_t>(expected) > 5 || c2 == 3 ||
      (subchannel != 0 && subchannel != 1 && subchannel != 2 && subchannel != 4))
    return sense::kInvalidFieldInCdb;
  for (int64_t i = 0; i < blocks; ++i) {
    CdBlock b;
    if (auto bad = ReadCdBlock(d, lba + i, b)) return bad;
    if (expected != SectorKind::Any && expected != b.kind)
      return At(sense::kIllegalModeForTrack, lba + i);
    AppendSelected(c.in, b, select);
    // 294 bytes are one error bit for each of the 2352 bytes of a block; the other form is two
    // bytes longer.
    if (c2) c.in.AppendZeros(c2 == 1 ? 294 : 296);  // no C2 errors
    if (subchannel == 1) c.in.Append(std::span<const uint8_t>(b.sub));
    if (subchannel == 2) {
      const auto q = ExtractQ(b.sub);
      c.in.Append(std::span<const uint8_t>(q));
      c.in.AppendZeros(4);
    }
    if (subchannel == 4) {
      for (const uint8_t s : b.sub) c.in.Put(static_cast<uint8_t>(s & 0x3F));
    }
    d.position = lba + i;
    // The first block tells the size of every block; the host's buffer must hold them all,
    // and no more is read than it can.
    if (i == 0 && c.in.size() * static_cast<size_t>(blocks) != c.inCapacity)
      return sense::kInvalidFieldInCdb;
  }
  c.allocation = c.in.size();
  // Needed besides the first block's check, because with no expected type the kind may change on
  // the way: user data is 2048 bytes in Mode 1 but 2336 in formless Mode 2. It also covers a
  // request for zero blocks, which skips the loop.
  if (c.in.size() != c.inCapacity) return sense::kInvalidFieldInCdb;
  return std::nullopt;
}

Outcome Verify10(Context& c) {
  const int64_t lba = Cdb32(c.c(), 2);
  const int64_t blocks = Cdb16(c.c(), 7);
  const bool compare = c.cdb[1] & 0x02;
  // Without the compare bit the blocks only have to be readable, and host data is not looked at.
  // With it, this size check keeps the comparison below inside c.out.
  if (compare && !c.OutIs(static_cast<size_t>(blocks) * kUserBytes))
    return sense::kInvalidFieldInCdb;
  std::array<uint8_t, kUserBytes> block{};
  for (int64_t i = 0; i < blocks; ++i) {
    if (auto bad = ReadUserBlock(c.drive, lba + i, block)) return bad;
    if (compare && !std::equal(block.begin(), block.end(),
                               c.out.begin() + static_cast<ptrdiff_t>(i * kUserBytes)))
      return At(sense::kMiscompareDuringVerify, lba + i);
  }
  return std::nullopt;
}

}  // namespace platform::simulator
