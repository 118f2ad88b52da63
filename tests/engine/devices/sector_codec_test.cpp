/*
 * Runs the sector encoders, the EDC function and the scrambler on pseudo-random or zeroed sectors
 * and judges the results with a separate ECMA-130 checker. Encode turns a form into the matching
 * encoder call and Valid picks the checks for that form, so one test body serves all three. Tests
 * for unwanted writes compare the sector with a copy taken beforehand.
 */
#include "devices/sector_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/exception.h"
#include "ecma130_checker.h"

namespace {

using namespace SectorCodec;
using RawBytes = std::array<uint8_t, kSectorSize>;

// The fixed seed makes a failure repeatable, and random content exposes bytes that an encoder
// should have set but left alone.
RawBytes RandomSector(unsigned seed) {
  std::mt19937 random(seed);
  RawBytes s;
  for (auto& b : s) b = static_cast<uint8_t>(random());
  return s;
}

enum class Form { Mode1, Form1, Form2 };

// The address is decimal and the expected header bytes are BCD: 12:34:56 must become 0x12 0x34
// 0x56, where plain binary would give 0x0C 0x22 0x38.
struct EncodeCase {
  Form form;
  MSFTime address;
  uint8_t bcdMinute, bcdSecond, bcdFrame;
};

void Encode(Form form, RawBytes& s, MSFTime address, bool header, bool ecc) {
  switch (form) {
    case Form::Mode1:
      return EncodeMode1Sector(s, address, header, ecc);
    case Form::Form1:
      return EncodeMode2Form1Sector(s, address, header, ecc);
    case Form::Form2:
      return EncodeMode2Form2Sector(s, address, header, ecc);
  }
}

// Whether the sector passes the independent checks of its form.
bool Valid(Form form, const RawBytes& s) {
  switch (form) {
    case Form::Mode1:
      // The last argument is where the stored EDC begins and the covered range ends: bytes 0 to
      // 2063 here, sync and header included, but 16 to 2071 for Form 1.
      return ecma130::EdcHolds(s, 0, 2064) && ecma130::ParityHolds(s);
    case Form::Form1: {
      // Form 1 parity is computed as though header bytes 12 to 15 were zero, so they are blanked
      // in a copy; the real address would make the check fail.
      RawBytes zeroHeader = s;
      std::fill_n(zeroHeader.begin() + 12, 4, uint8_t{0});
      return ecma130::EdcHolds(s, 16, 2072) && ecma130::ParityHolds(zeroHeader);
    }
    case Form::Form2:
      return ecma130::EdcHolds(s, 16, 2348);
  }
  return false;
}

class EncodedSector : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodedSector, PassesAnIndependentCheckAndFailsItWhenDamaged) {
  const auto& c = GetParam();
  auto s = RandomSector(c.bcdFrame + 7u * static_cast<unsigned>(c.form));
  Encode(c.form, s, c.address, true, true);

  const RawBytes sync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  EXPECT_TRUE(std::equal(sync.begin(), sync.begin() + 12, s.begin()));
  EXPECT_EQ(s[12], c.bcdMinute);
  EXPECT_EQ(s[13], c.bcdSecond);
  EXPECT_EQ(s[14], c.bcdFrame);
  EXPECT_EQ(s[15], c.form == Form::Mode1 ? 1 : 2);
  if (c.form == Form::Mode1) {
    // The gap between EDC and parity held random bytes before, so the encoder itself must have
    // cleared it.
    EXPECT_TRUE(std::all_of(s.begin() + 2068, s.begin() + 2076, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_TRUE(Valid(c.form, s));

  // One damaged user-data byte must be seen, or the check above proves nothing.
  s[1000] ^= 0x10;
  EXPECT_FALSE(Valid(c.form, s));
}

INSTANTIATE_TEST_SUITE_P(Forms, EncodedSector,
                         ::testing::Values(EncodeCase{Form::Mode1, {0, 2, 0}, 0x00, 0x02, 0x00},
                                           EncodeCase{Form::Mode1, {79, 59, 74}, 0x79, 0x59, 0x74},
                                           EncodeCase{Form::Form1, {12, 34, 56}, 0x12, 0x34, 0x56},
                                           EncodeCase{Form::Form1, {0, 2, 16}, 0x00, 0x02, 0x16},
                                           EncodeCase{Form::Form2, {45, 6, 70}, 0x45, 0x06, 0x70}));

TEST(SectorCodec, AllZeroUserDataStillGetsValidParity) {
  // Zero symbols are skipped by the encoder; a sector of nothing else must still come out right.
  for (const Form form : {Form::Mode1, Form::Form1}) {
    RawBytes s{};
    Encode(form, s, {0, 2, 0}, true, true);
    EXPECT_TRUE(Valid(form, s));
  }
}

TEST(SectorCodec, Form1WithoutHeaderKeepsItsFirst16Bytes) {
  auto s = RandomSector(3);
  const RawBytes before = s;
  EncodeMode2Form1Sector(s, {1, 2, 3}, false, true);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 16, s.begin()));
  // The random bytes still at 12 to 15 do no harm, because neither the Form 1 EDC nor its parity
  // depends on them.
  EXPECT_TRUE(Valid(Form::Form1, s));
}

struct FlagCase {
  Form form;
  bool header;
  bool ecc;
  size_t firstChanged;  // kSectorSize: nothing
  size_t lastChanged;
};

class EncoderFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(EncoderFlags, TouchOnlyTheirParts) {
  const auto& c = GetParam();
  auto s = RandomSector(11);
  const RawBytes before = s;
  Encode(c.form, s, {3, 4, 5}, c.header, c.ecc);
  // Bytes inside the range are not compared one by one, since a written byte may happen to equal
  // the random one it replaces.
  for (size_t i = 0; i < kSectorSize; ++i) {
    if (i < c.firstChanged || i > c.lastChanged) {
      EXPECT_EQ(s[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_NE(s, before);
}

// The header flag covers 12 sync bytes and 4 header bytes. The checksum part starts 8 bytes later
// in Form 1 than in Mode 1 because of the subheader, and in Form 2 it is just the 4 EDC bytes.
INSTANTIATE_TEST_SUITE_P(Parts, EncoderFlags,
                         ::testing::Values(FlagCase{Form::Mode1, true, false, 0, 15},
                                           FlagCase{Form::Mode1, false, true, 2064, 2351},
                                           FlagCase{Form::Form1, true, false, 0, 15},
                                           FlagCase{Form::Form1, false, true, 2072, 2351},
                                           FlagCase{Form::Form2, true, false, 0, 15},
                                           FlagCase{Form::Form2, false, true, 2348, 2351}));

TEST(SectorCodec, EncodersWithNothingToWriteChangeNothing) {
  for (const Form form : {Form::Mode1, Form::Form1, Form::Form2}) {
    auto s = RandomSector(5);
    const RawBytes before = s;
    Encode(form, s, {1, 1, 1}, false, false);
    EXPECT_EQ(s, before);
  }
  auto s = RandomSector(6);
  const RawBytes before = s;
  EncodeMode2Header(s, {1, 1, 1}, false);
  EXPECT_EQ(s, before);
  EncodeMode2Header(s, {1, 1, 1}, true);
  EXPECT_EQ(s[15], 2);
  EXPECT_TRUE(std::equal(before.begin() + 16, before.end(), s.begin() + 16));
}

TEST(SectorCodec, EdcCoversExactlyItsRange) {
  const auto s = RandomSector(9);
  // Both ends are inclusive, so a last index one below the first means an empty range.
  EXPECT_EQ(ComputeEDC(s, 10, 9), 0u);
  // One byte, stored after it as the sector does, divides by P(x).
  for (const size_t at : {size_t{0}, size_t{100}, kSectorSize - 1}) {
    const uint32_t edc = ComputeEDC(s, static_cast<int64_t>(at), static_cast<int64_t>(at));
    // The EDC is stored lowest byte first: 0x11223344 would follow the data byte as 44 33 22 11.
    const std::array<uint8_t, 5> word = {
        s[at], static_cast<uint8_t>(edc), static_cast<uint8_t>(edc >> 8),
        static_cast<uint8_t>(edc >> 16), static_cast<uint8_t>(edc >> 24)};
    EXPECT_TRUE(ecma130::EdcHolds(word, 0, 1)) << at;
  }
  EXPECT_THROW(ComputeEDC(s, 0, kSectorSize), KException);
  EXPECT_THROW(ComputeEDC(s, -1, 4), KException);
}

TEST(SectorCodec, ScramblerIsTheSequenceOfAnnexBAndItsOwnInverse) {
  RawBytes s{};
  // Scrambling is an XOR, so a zeroed sector turns into the sequence itself, after the 12 sync
  // bytes that are left out.
  Scramble(s);
  const auto sequence = ecma130::ScramblerSequence(kSectorSize - 12);
  EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 12, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(sequence.begin(), sequence.end(), s.begin() + 12));
  // The first bytes as ECMA-130 Annex B tabulates them.
  EXPECT_EQ((std::array<uint8_t, 4>{s[12], s[13], s[14], s[15]}),
            (std::array<uint8_t, 4>{0x01, 0x80, 0x00, 0x60}));

  auto sector = RandomSector(4);
  EncodeMode1Sector(sector, {0, 2, 0}, true, true);
  const RawBytes encoded = sector;
  Scramble(sector);
  // Without this, a Scramble that did nothing would pass as its own inverse.
  EXPECT_NE(sector, encoded);
  Scramble(sector);
  EXPECT_EQ(sector, encoded);
}

}  // namespace
