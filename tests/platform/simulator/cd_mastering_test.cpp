// CD session at once from a cue sheet, and raw writing with 96 bytes of sub-channel from the
// start of the lead-in, each with CD-Text in the lead-in read back through READ TOC format 5.
#include "fixture.h"

namespace simtest {
namespace {

constexpr int64_t kLeadIn = -11634;  // the ATIP lead-in start, 97:26:66

Bytes CuePoint(uint8_t ctlAdr, uint8_t track, uint8_t index, uint8_t form, int64_t lba) {
  uint8_t m, s, f;
  ToMsf(lba, m, s, f);
  return {ctlAdr, track, index, form, 0, m, s, f};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Packs() {
  return Join({CdTextPack(0x80, 0, 0, "Album"), CdTextPack(0x80, 1, 1, "First"),
               CdTextPack(0x80, 2, 2, "Second"), CdTextPack(0x81, 0, 3, "Writer")});
}

// Writes `blocks` blocks of `per` bytes from `lba`, as many to a command as 64 KiB hold.
void WriteRun(Mmc& mmc, int64_t lba, int64_t blocks, size_t per,
              const std::function<Bytes(int64_t)>& block) {
  const int64_t step = static_cast<int64_t>(65536 / per);
  for (int64_t at = lba; at < lba + blocks; at += step) {
    const int64_t n = std::min(step, lba + blocks - at);
    Bytes data;
    for (int64_t i = 0; i < n; ++i) {
      const auto b = block(at + i);
      data.insert(data.end(), b.begin(), b.end());
    }
    const auto r = mmc.Write(at, n, data);
    ASSERT_TRUE(r.good()) << r.sense() << " at " << at;
  }
}

Bytes PacksRead(Mmc& mmc) {
  const auto r = mmc.ReadTocFormat(5);
  EXPECT_TRUE(r.good()) << r.sense();
  return r.data.size() < 4 ? Bytes{} : Bytes(r.data.begin() + 4, r.data.end());
}

TEST(CdMastering, SessionAtOnceFollowsTheCueSheet) {
  DriveFolder folder("[disc]\ntype = cd-rw\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.writeType = 2;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  // Audio track 1 with a made pre-gap and an index 2; data track 2 after a made pre-gap of
  // 75 blocks; the catalogue number and track 1's ISRC; CD-Text in the lead-in.
  const Bytes cue = Join({
      CuePoint(0x01, 0x00, 0x00, 0x41, -150),
      CuePoint(0x01, 0x01, 0x00, 0x01, -150),
      CuePoint(0x01, 0x01, 0x01, 0x00, 0),
      CuePoint(0x01, 0x01, 0x02, 0x00, 10),
      CuePoint(0x41, 0x02, 0x00, 0x14, 30),
      CuePoint(0x41, 0x02, 0x01, 0x10, 105),
      CuePoint(0x41, 0xAA, 0x01, 0x14, 125),
      {0x02, '1', '2', '3', '4', '5', '6', '7'},
      {0x02, '8', '9', '0', '1', '2', '3', 0},
      {0x03, 0x01, 'G', 'B', 'X', 'Y', 'Z', '9'},
      {0x03, 0x01, '9', '0', '0', '0', '0', '1'},
  });
  ASSERT_TRUE(mmc.SendCueSheet(cue).good());
  // The host starts with the lead-in's R-W, then audio, skips what the drive makes, then data.
  EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, static_cast<uint32_t>(kLeadIn));
  const Bytes rw = RwSymbols(Packs());
  WriteRun(mmc, kLeadIn, -150 - kLeadIn, 96, [&](int64_t) { return rw; });
  WriteRun(mmc, 0, 30, 2352, [](int64_t lba) { return Pattern(lba, 1, 2352); });
  EXPECT_EQ(mmc.Write(30, 1, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
  EXPECT_EQ(mmc.Write(105, 1, 2352, 0).sense(), (SenseCode{5, 0x24, 0x00}));
  WriteRun(mmc, 105, 20, 2048, [](int64_t lba) { return Pattern(lba); });
  ASSERT_TRUE(mmc.Synchronize().good());

  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 2);
  EXPECT_EQ(mmc.ReadToc(),
            (std::vector<Mmc::TocEntry>{{0x10, 1, 0}, {0x14, 2, 105}, {0x14, 0xAA, 125}}));
  EXPECT_EQ(PacksRead(mmc), Packs());
  EXPECT_EQ(mmc.Read(105, 20).data, Pattern(105, 20));
  EXPECT_EQ(mmc.ReadCd(3, 1, 0x10, 0, 2352).data, Pattern(3, 1, 2352));
  // Index 2 from block 10; the data track's pre-gap reads as index 0 of track 2.
  EXPECT_EQ(mmc.ReadCd(12, 1, 0, 2, 16).data[2], 0x02);
  const auto pregap = mmc.ReadCd(40, 1, 0, 2, 16).data;
  EXPECT_EQ(Bytes(pregap.begin(), pregap.begin() + 3), (Bytes{0x41, 0x02, 0x00}));
  const auto mcn = mmc.In({0x42, 0, 0x40, 2, 0, 0, 0, 0, 24, 0}, 24);
  EXPECT_EQ(std::string(mcn.data.begin() + 9, mcn.data.begin() + 22), "1234567890123");
  const auto isrc = mmc.In({0x42, 0, 0x40, 3, 0, 0, 1, 0, 24, 0}, 24);
  EXPECT_EQ(std::string(isrc.data.begin() + 9, isrc.data.begin() + 21), "GBXYZ9900001");
}

TEST(CdMastering, CueSheetsThatCannotBeWrittenAreRefused) {
  const Bytes leadIn = CuePoint(0x01, 0x00, 0x00, 0x01, -150);
  const Bytes leadOut = CuePoint(0x01, 0xAA, 0x01, 0x01, 300);
  const struct {
    const char* name;
    Bytes cue;
  } cases[] = {
      {"no lead-in entry", Join({CuePoint(0x01, 0x01, 0x01, 0x00, 0), leadOut})},
      {"no lead-out", Join({leadIn, CuePoint(0x01, 0x01, 0x01, 0x00, 0)})},
      {"track 2 first", Join({leadIn, CuePoint(0x01, 0x02, 0x01, 0x00, 0), leadOut})},
      {"data form on an audio track", Join({leadIn, CuePoint(0x01, 0x01, 0x01, 0x10, 0), leadOut})},
      {"unknown data form", Join({leadIn, CuePoint(0x41, 0x01, 0x01, 0x1F, 0), leadOut})},
      {"time running back",
       Join({leadIn, CuePoint(0x01, 0x01, 0x01, 0x00, 0), CuePoint(0x01, 0x02, 0x01, 0x00, 200),
             CuePoint(0x01, 0x02, 0x02, 0x00, 100), leadOut})},
      {"track 1 not at the next writable address",
       Join({leadIn, CuePoint(0x01, 0x01, 0x01, 0x00, 16), leadOut})},
      {"beyond the disc", Join({leadIn, CuePoint(0x01, 0x01, 0x01, 0x00, 0),
                                CuePoint(0x01, 0xAA, 0x01, 0x01, 400000)})},
  };
  for (const auto& c : cases) {
    DriveFolder folder("[disc]\ntype = cd-r\n", "cue");
    auto device = folder.Open();
    Mmc mmc(*device);
    Mmc::WriteParameters p;
    p.writeType = 2;
    ASSERT_TRUE(mmc.SetWriteParameters(p).good());
    EXPECT_EQ(mmc.SendCueSheet(c.cue).sense(), (SenseCode{5, 0x26, 0x00})) << c.name;
  }
}

TEST(CdMastering, RawWritingFromTheLeadInKeepsSubChannelAndCdText) {
  DriveFolder folder("[disc]\ntype = cd-r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.writeType = 3;
  p.dataBlockType = 3;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  EXPECT_EQ(mmc.ReadDiscInfo().leadIn, 0x00611A42u);  // 97:26:66
  // Raw writing begins with the lead-in and nowhere else.
  EXPECT_EQ(mmc.Write(-150, 1, 2448, 0).sense(), (SenseCode{5, 0x21, 0x02}));

  const Bytes rw = RwSymbols(Packs());
  const auto block = [&](int64_t lba) {
    Bytes main(2352), q;
    if (lba < -150) {
      q = PositionQ(0, 0, 0, 0, lba);
      q[1] = 0;  // TNO 0: the lead-in
      const uint16_t crc = Crc16Bitwise(q.data(), 10);
      q[10] = static_cast<uint8_t>(crc >> 8);
      q[11] = static_cast<uint8_t>(crc);
    } else if (lba < 30) {
      q = PositionQ(0, 1, lba < 0 ? 0 : 1, lba, lba);
      main = Pattern(lba, 1, 2352);
    } else if (lba < 60) {
      q = PositionQ(4, 2, 1, lba - 30, lba);
      // A Mode 1 block: sync, header, user data.
      for (int i = 1; i < 11; ++i) main[i] = 0xFF;
      main[15] = 1;
      const auto user = Pattern(lba);
      std::copy(user.begin(), user.end(), main.begin() + 16);
      // Data blocks go to the disc scrambled (ECMA-130 Annex B): x^15 + x + 1 from 1.
      uint16_t shift = 1;
      for (size_t i = 12; i < main.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
          main[i] ^= static_cast<uint8_t>((shift & 1) << bit);
          shift = static_cast<uint16_t>(shift >> 1 | ((shift ^ shift >> 1) & 1) << 14);
        }
      }
    } else {
      q = PositionQ(4, 0xAA, 1, lba - 60, lba);
    }
    Bytes out = main;
    const auto sub = RawPw(q, lba < -150 ? rw : Bytes(96));
    out.insert(out.end(), sub.begin(), sub.end());
    return out;
  };
  WriteRun(mmc, kLeadIn, 70 - kLeadIn, 2448, block);
  ASSERT_TRUE(mmc.Synchronize().good());

  EXPECT_EQ(mmc.ReadToc(),
            (std::vector<Mmc::TocEntry>{{0x10, 1, 0}, {0x14, 2, 30}, {0x14, 0xAA, 60}}));
  EXPECT_EQ(PacksRead(mmc), Packs());
  // What was sent comes back: the raw P-W of an audio block and the user data of the Mode 1
  // track, which user.img holds at its address.
  const auto raw = mmc.ReadCd(7, 1, 0x10, 1, 2448);
  ASSERT_TRUE(raw.good()) << raw.sense();
  EXPECT_EQ(raw.data, block(7));
  EXPECT_EQ(mmc.Read(30, 30).data, Pattern(30, 30));
  const auto track = mmc.ReadTrackInfo(2);
  EXPECT_EQ(track.start, 30u);
  EXPECT_EQ(track.size, 30u);
  EXPECT_EQ(track.dataMode, 1);
}

}  // namespace
}  // namespace simtest
