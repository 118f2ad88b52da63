/*
 * Turns a disc address into the block a host would read there. A read first passes Readable and
 * then the configured unreadable ranges, so an address that holds nothing reports out of range
 * even when a fault covers it. On a CD, ReadCdBlock takes the main channel and sub-channel from
 * the store where they were kept and makes the rest from the track layout. ReadUserBlock cuts the
 * user bytes out of that result, while other media go straight to the store.
 */
#include "reading.h"

#include <algorithm>

namespace platform::simulator {
namespace {

bool Unreadable(const Drive& d, int64_t lba) {
  return std::any_of(d.config.faults.unreadable.begin(), d.config.faults.unreadable.end(),
                     [&](const BlockRange& r) { return r.Contains(lba); });
}

// The Q channel of a block the drive records itself (IEC 60908 17.5.1).
QChannel LayoutQ(const Disc& disc, const Track& t, int64_t lba, bool* pause) {
  QPosition p;
  p.control = t.control;
  p.track = t.number;
  p.absolute = lba;
  p.relative = lba - t.start;
  p.index = lba < t.start ? 0 : 1;
  // The last start at or before the block wins, so the list has to ascend. With indexes {500,
  // 900}, block 950 passes both and gets index 3.
  for (size_t i = 0; i < t.indexes.size(); ++i)
    if (lba >= t.indexes[i]) p.index = static_cast<int>(i) + 2;
  *pause = p.index == 0;
  // One block in a hundred carries the catalogue number or the ISRC instead (17.5.2).
  if (lba >= t.start && lba % 100 == 50 && !disc.mcn.empty())
    return MakeCatalogQ(t.control, disc.mcn, lba);
  if (lba >= t.start && lba % 100 == 75 && !t.isrc.empty())
    return MakeIsrcQ(t.control, t.isrc, lba);
  return MakePositionQ(p);
}

SectorKind KindOf(const Track& t, const RawSector& main) {
  if (!t.Data()) return SectorKind::Audio;
  if (main[15] == 1) return SectorKind::Mode1;
  if (t.blockType == 9) return SectorKind::Mode2Formless;
  return Mode2Form(main) == 2 ? SectorKind::Mode2Form2 : SectorKind::Mode2Form1;
}

}  // namespace

bool Readable(const Disc& disc, int64_t lba) {
  const auto* t = disc.TrackAt(lba);
  if (!t) return false;
  // Only a CD track has a readable part before its start; elsewhere the start is the lower bound.
  if (disc.Medium().family != Family::Cd) return lba >= t->start && lba < t->Nwa();
  // A CD track's pre-gap and the blocks a cue sheet left to the drive read as zeros.
  return disc.FormAt(lba) || (lba < t->Nwa() && (t->written > 0 || t->closed));
}

Outcome ReadCdBlock(Drive& d, int64_t lba, CdBlock& out) {
  const auto& disc = d.disc;
  if (!Readable(disc, lba)) return At(sense::kLbaOutOfRange, lba);
  if (Unreadable(d, lba)) return At(sense::kUnreadable, lba);
  const auto* t = disc.TrackAt(lba);
  const auto form = disc.FormAt(lba);
  bool pause = false;
  const auto q = LayoutQ(disc, *t, lba, &pause);
  out.sub = MakeSubChannel(pause, q);
  if (form == BlockForm::Main || form == BlockForm::MainSub) {
    SubChannel stored{};
    if (!d.store.ReadRaw(lba, out.main, stored)) return At(sense::kUnreadable, lba);
    if (form == BlockForm::MainSub) out.sub = stored;
  } else if (!t->Data()) {
    out.main = RawSector{};
  } else if (t->dataMode == 2) {
    const uint8_t subheader[8]{};
    out.main = MakeMode2Sector(lba, subheader, {});
  } else {
    std::array<uint8_t, kUserBytes> user{};
    // A block without a form was not recorded, so the store is not asked and the user bytes stay
    // zero.
    if (form && !d.store.ReadUser(lba, user)) return At(sense::kUnreadable, lba);
    out.main = MakeMode1Sector(lba, user);
  }
  out.kind = KindOf(*t, out.main);
  return std::nullopt;
}

Outcome ReadUserBlock(Drive& d, int64_t lba, std::span<uint8_t> out) {
  const auto& disc = d.disc;
  if (disc.Medium().family == Family::Cd) {
    CdBlock block;
    if (auto bad = ReadCdBlock(d, lba, block)) return bad;
    if (block.kind != SectorKind::Mode1 && block.kind != SectorKind::Mode2Form1)
      return At(sense::kIllegalModeForTrack, lba);
    // User data follows 12 sync and 4 header bytes in Mode 1; Mode 2 Form 1 puts 8 sub-header
    // bytes in between, hence 24.
    const size_t from = block.kind == SectorKind::Mode1 ? 16 : 24;
    std::copy_n(block.main.begin() + static_cast<ptrdiff_t>(from), kUserBytes, out.begin());
    return std::nullopt;
  }
  if (!Readable(disc, lba)) return At(sense::kLbaOutOfRange, lba);
  if (Unreadable(d, lba)) return At(sense::kUnreadable, lba);
  if (!d.store.ReadUser(lba, out.first(kUserBytes))) return At(sense::kUnreadable, lba);
  return std::nullopt;
}

}  // namespace platform::simulator
