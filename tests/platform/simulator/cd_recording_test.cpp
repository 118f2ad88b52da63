// CD-R and CD-RW: track at once, session at once, raw, multisession and test writes, checked
// through what MMC says the drive reports afterwards.
#include <array>

#include "fixture.h"

namespace simtest {
namespace {

constexpr const char* kCdR = "[disc]\ntype = cd-r\n";

// EDC of ECMA-130 14.3, computed bit by bit.
uint32_t BitwiseEdc(const uint8_t* p, size_t n) {
  uint32_t edc = 0;
  for (size_t i = 0; i < n; ++i) {
    edc ^= p[i];
    for (int b = 0; b < 8; ++b) edc = (edc >> 1) ^ ((edc & 1) ? 0xD8018001u : 0u);
  }
  return edc;
}

// ECMA-130 Annex A: every P code word (a column of 24 data and 2 parity bytes) has zero
// syndromes over GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1.
bool PParityHolds(const Bytes& sector) {
  const auto mul = [](uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
      if (b & 1) r ^= a;
      a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
      b >>= 1;
    }
    return r;
  };
  for (size_t column = 0; column < 86; ++column) {
    uint8_t s0 = 0, s1 = 0;
    for (size_t row = 0; row < 26; ++row) {
      const uint8_t v = sector[12 + row * 86 + column];
      s0 ^= v;
      s1 = static_cast<uint8_t>(mul(s1, 2) ^ v);
    }
    if (s0 || s1) return false;
  }
  return true;
}

TEST(CdRecording, TrackAtOnceThenTocAndReadBack) {
  DriveFolder folder(kCdR);
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.CurrentProfile(), 0x0009);
  auto disc = mmc.ReadDiscInfo();
  EXPECT_EQ(disc.discStatus, 0);
  EXPECT_EQ(disc.sessions, 1);
  auto first = mmc.ReadTrackInfo(1);
  EXPECT_TRUE(first.blank && first.nwaValid);
  EXPECT_EQ(first.nwa, 0u);

  Mmc::WriteParameters data;
  data.multiSession = 3;
  ASSERT_TRUE(mmc.SetWriteParameters(data).good());
  ASSERT_TRUE(mmc.Run({0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}).good());  // power calibration
  ASSERT_TRUE(mmc.Write(0, 20, Pattern(0, 20)).good());
  EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, 20u);
  ASSERT_TRUE(mmc.Close(1, 1).good());
  // The drive records a two-second pre-gap before the next track.
  const auto second = mmc.ReadTrackInfo(2);
  EXPECT_EQ(second.start, 170u);
  EXPECT_EQ(second.nwa, 170u);

  Mmc::WriteParameters audio = data;
  audio.trackMode = 0;
  audio.dataBlockType = 0;
  audio.isrc = "USABC1234567";
  ASSERT_TRUE(mmc.SetWriteParameters(audio).good());
  const Bytes samples = Pattern(170, 10, 2352);
  ASSERT_TRUE(mmc.Write(170, 10, samples).good());
  ASSERT_TRUE(mmc.Close(1, 2).good());
  ASSERT_TRUE(mmc.Close(2, 0).good());

  disc = mmc.ReadDiscInfo();
  EXPECT_EQ(disc.discStatus, 1);  // appendable: the next session is allowed
  EXPECT_EQ(disc.sessions, 2);
  EXPECT_EQ(mmc.ReadToc(),
            (std::vector<Mmc::TocEntry>{{0x14, 1, 0}, {0x10, 2, 170}, {0x10, 0xAA, 180}}));
  const auto sessions = mmc.ReadTocFormat(1, 12);
  ASSERT_TRUE(sessions.good());
  EXPECT_EQ(sessions.data[3], 1);  // last complete session

  const auto read = mmc.Read(0, 20);
  ASSERT_TRUE(read.good()) << read.sense();
  EXPECT_EQ(read.data, Pattern(0, 20));
  // The current position is the last block read: track 1, index 1, block 19.
  const auto position = mmc.In({0x42, 0, 0x40, 1, 0, 0, 0, 0, 16, 0}, 16);
  ASSERT_TRUE(position.good());
  EXPECT_EQ(Bytes(position.data.begin() + 4, position.data.end()),
            (Bytes{0x01, 0x14, 0x01, 0x01, 0, 0, 0, 19, 0, 0, 0, 19}));
  EXPECT_EQ(mmc.Read(170, 1).sense(), (SenseCode{5, 0x64, 0x00}));

  // The whole data block: sync, header 00:02:03 Mode 1, user data, EDC and parity.
  const auto raw = mmc.ReadCd(3, 1, 0xF8, 0, 2352);
  ASSERT_TRUE(raw.good()) << raw.sense();
  EXPECT_EQ(Bytes(raw.data.begin() + 12, raw.data.begin() + 16), (Bytes{0x00, 0x02, 0x03, 0x01}));
  EXPECT_EQ(Bytes(raw.data.begin() + 16, raw.data.begin() + 2064), Pattern(3));
  const uint32_t edc = BitwiseEdc(raw.data.data(), 2064);
  EXPECT_EQ(Bytes(raw.data.begin() + 2064, raw.data.begin() + 2068),
            (Bytes{static_cast<uint8_t>(edc), static_cast<uint8_t>(edc >> 8),
                   static_cast<uint8_t>(edc >> 16), static_cast<uint8_t>(edc >> 24)}));
  EXPECT_TRUE(PParityHolds(raw.data));

  const auto pcm = mmc.ReadCd(172, 1, 0x10, 0, 2352, 1);
  ASSERT_TRUE(pcm.good()) << pcm.sense();
  EXPECT_EQ(pcm.data, Bytes(samples.begin() + 2 * 2352, samples.begin() + 3 * 2352));
  EXPECT_EQ(mmc.ReadCd(172, 1, 0x10, 0, 2352, 2).sense(), (SenseCode{5, 0x64, 0x00}));

  // Formatted Q of block 5: track 1, index 1, 00:00:05 into the track, 00:02:05 on the disc.
  const auto q = mmc.ReadCd(5, 1, 0x00, 2, 16);
  ASSERT_TRUE(q.good()) << q.sense();
  EXPECT_EQ(Bytes(q.data.begin(), q.data.begin() + 10),
            (Bytes{0x41, 0x01, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0x05}));

  // READ SUB-CHANNEL gives the ISRC the write parameters carried.
  const auto isrc = mmc.In({0x42, 0, 0x40, 3, 0, 0, 2, 0, 24, 0}, 24);
  ASSERT_TRUE(isrc.good());
  EXPECT_EQ(isrc.data[8] & 0x80, 0x80);
  EXPECT_EQ(std::string(isrc.data.begin() + 9, isrc.data.begin() + 21), "USABC1234567");
}

TEST(CdRecording, SecondSessionStartsAfterLeadOutAndLeadIn) {
  DriveFolder folder(kCdR);
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.multiSession = 3;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Write(0, 100, 2048, 1).good());
  ASSERT_TRUE(mmc.Close(1, 1).good());
  ASSERT_TRUE(mmc.Close(2, 0).good());
  // 6750 blocks of lead-out, 4500 of lead-in and 150 of pre-gap (MMC-5 4.2.3).
  const auto next = mmc.ReadTrackInfo(2);
  EXPECT_EQ(next.session, 2);
  EXPECT_EQ(next.nwa, 100u + 11400u);
  p.multiSession = 0;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Write(11500, 10, 2048, 2).good());
  ASSERT_TRUE(mmc.Close(1, 2).good());
  ASSERT_TRUE(mmc.Close(2, 0).good());
  const auto disc = mmc.ReadDiscInfo();
  EXPECT_EQ(disc.discStatus, 2);
  EXPECT_EQ(disc.sessions, 2);
  EXPECT_EQ(mmc.ReadToc(),
            (std::vector<Mmc::TocEntry>{{0x14, 1, 0}, {0x14, 2, 11500}, {0x14, 0xAA, 11510}}));
  const auto full = mmc.ReadTocFormat(2);
  ASSERT_TRUE(full.good());
  // Session 1 tells where session 2 may start: a B0 point at 02:34:00 + 150 (binary MSF).
  bool sawB0 = false;
  for (size_t at = 4; at + 11 <= full.data.size(); at += 11) {
    if (full.data[at] == 1 && full.data[at + 3] == 0xB0) {
      sawB0 = true;
      const int64_t lba =
          (full.data[at + 4] * 60 + full.data[at + 5]) * 75 + full.data[at + 6] - 150;
      EXPECT_EQ(lba, 11500 - 150);
    }
  }
  EXPECT_TRUE(sawB0);
  EXPECT_EQ(mmc.Write(11510, 1, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
}

TEST(CdRecording, TestWriteLeavesTheDiscBlank) {
  for (const auto& [type, writeType] : {std::pair{"cd-r", 1}, std::pair{"dvd-r", 0}}) {
    DriveFolder folder(std::string("[disc]\ntype = ") + type + "\n", "test-write");
    auto device = folder.Open();
    Mmc mmc(*device);
    Mmc::WriteParameters p;
    p.writeType = static_cast<uint8_t>(writeType);
    p.testWrite = true;
    ASSERT_TRUE(mmc.SetWriteParameters(p).good()) << type;
    ASSERT_TRUE(mmc.Write(0, 16, 2048, 0x5A).good()) << type;
    // The drive follows the simulated track as it would a real one.
    EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, 16u) << type;
    EXPECT_EQ(mmc.Write(0, 16, 2048, 0x5A).sense(), (SenseCode{5, 0x21, 0x02})) << type;
    ASSERT_TRUE(mmc.Close(1, 1).good()) << type;
    ASSERT_TRUE(mmc.Close(2, 0).good()) << type;
    EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 0) << type;
    EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, 0u) << type;
    EXPECT_EQ(std::filesystem::file_size(folder.path() + "/user.img"), 0u) << type;
  }
}

// A drive that drops the test bit without refusing it records what it is sent: the host must
// read the page back to know.
TEST(CdRecording, DroppedTestBitRecordsForReal) {
  DriveFolder folder("[disc]\ntype = cd-r\n[faults]\nignores_test_write = true\n", "dropped");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.testWrite = true;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  const auto page = mmc.In({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60, 0}, 60);
  ASSERT_TRUE(page.good());
  ASSERT_GE(page.data.size(), 11u);
  EXPECT_EQ(page.data[8 + 2] & 0x10, 0);  // the test bit, gone
  ASSERT_TRUE(mmc.Write(0, 16, Pattern(0, 16)).good());
  EXPECT_EQ(mmc.Read(0, 16).data, Pattern(0, 16));
}

}  // namespace
}  // namespace simtest
