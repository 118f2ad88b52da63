/*
 * Checks how RawSectorLayout sizes a raw CD sector from a track format and a mask of parts, and
 * how ConvertSector moves a sector from one set of parts to another. The conversion cases are
 * table-driven: the source is filled with a counting pattern, and the expected target is put
 * together from runs that name a source offset or a fill. Sizes are tested on their own, since the
 * conversion test uses GetSize to allocate both of its buffers.
 */
#include "devices/raw_sector_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/exception.h"

namespace {

// These four parts together make up the 2352-byte main channel in each of the five formats, though
// their single sizes differ by format.
constexpr uint32_t kMain = RawPartBit(rdtSyncHeader) | RawPartBit(rdtSubheaders) |
                           RawPartBit(rdtData) | RawPartBit(rdtEDCECC);
constexpr uint32_t kAll =
    kMain | RawPartBit(rdtSubchPQ) | RawPartBit(rdtSubchPW) | RawPartBit(rdtSubchRW);

TEST(RawSectorLayout, SizesAddUpPerFormat) {
  for (const auto format : {rtfAudio, rtfMode1, rtfMode2Formless, rtfMode2Form1, rtfMode2Form2}) {
    EXPECT_EQ(RawSectorLayout::GetSize(format, kMain), 2352u) << format;
    // ~kAll sets all the bits that stand for no part; they must add nothing to the size.
    EXPECT_EQ(RawSectorLayout::GetSize(format, kMain | ~kAll), 2352u) << "bits above 6 count";
  }
  // 2352 for the main channel plus 16 (PQ), 96 (PW) and 96 (RW).
  EXPECT_EQ(RawSectorLayout::GetSize(rtfAudio, kAll), 2560u);
  EXPECT_EQ(RawSectorLayout::GetSize(rtfMode1, RawPartBit(rdtData)), 2048u);
  EXPECT_EQ(RawSectorLayout::GetSize(rtfMode2Form2, RawPartBit(rdtData)), 2324u);
  // A value outside the enumeration must throw instead of yielding a size.
  EXPECT_THROW(RawSectorLayout::GetSize(static_cast<TRawwriteTrackFormat>(5), kMain), KException);
}

// A target of `expected` runs: each is a count of bytes that are zero (fill) or copied from
// the source starting at a source offset.
struct Run {
  size_t count;
  int sourceOffset;  // -1: zero; -2: the Form 1 subheader
};

struct ConvertCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  TRawwriteTrackFormat format;
  uint32_t targetParts;
  uint32_t sourceParts;
  // Parts that are present in the source but must not be copied; their bytes are still stepped
  // over.
  uint32_t ignoreParts;
  std::vector<Run> expected;
};

class Convert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Convert, LaysOutPartsInBitOrder) {
  const auto& c = GetParam();
  std::vector<uint8_t> source(RawSectorLayout::GetSize(c.format, c.sourceParts));
  // The byte at offset n is n + 1 modulo 256, so data copied from a slightly wrong offset does not
  // match.
  std::iota(source.begin(), source.end(), uint8_t{1});
  // Prefilled with a value other than zero, so a fill area that the conversion leaves untouched
  // fails the comparison.
  std::vector<uint8_t> target(RawSectorLayout::GetSize(c.format, c.targetParts), 0xEE);
  RawSectorLayout{c.format, c.targetParts}.ConvertSector(c.sourceParts, c.ignoreParts, source,
                                                         target);
  std::vector<uint8_t> expected;
  for (const auto& run : c.expected) {
    for (size_t i = 0; i < run.count; ++i) {
      if (run.sourceOffset >= 0) {
        expected.push_back(source[static_cast<size_t>(run.sourceOffset) + i]);
      } else if (run.sourceOffset == -2) {
        // The 4-byte subheader is written twice, which puts 0x80 at bytes 2 and 6 of the 8.
        expected.push_back(i % 4 == 2 ? 0x80 : 0x00);
      } else {
        expected.push_back(0);
      }
    }
  }
  // Also compares the lengths, so the runs of a case must add up to the target's full size.
  EXPECT_EQ(target, expected);
}

constexpr uint32_t kData = RawPartBit(rdtData);
constexpr uint32_t kSub = RawPartBit(rdtSubheaders);
constexpr uint32_t kSync = RawPartBit(rdtSyncHeader);
constexpr uint32_t kEcc = RawPartBit(rdtEDCECC);
constexpr uint32_t kPQ = RawPartBit(rdtSubchPQ);
constexpr uint32_t kPW = RawPartBit(rdtSubchPW);

// Offsets follow from the part sizes. In Form 1 the sync header takes 16 bytes, so the subheader
// starts at 16, data at 24, EDC/ECC at 2072, PQ at 2352 and PW at 2368. A missing Form 1 subheader
// is generated, while other missing parts are zeroed. The ignored subheader is treated as missing
// too, yet data is still read from 24 because its 8 source bytes are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Convert,
    ::testing::Values(ConvertCase{"Mode1UserDataToFullSector",
                                  rtfMode1,
                                  kMain,
                                  kData,
                                  0,
                                  {{16, -1}, {2048, 0}, {288, -1}}},
                      ConvertCase{"Form1WithoutSubheader",
                                  rtfMode2Form1,
                                  kMain,
                                  kData,
                                  0,
                                  {{16, -1}, {8, -2}, {2048, 0}, {280, -1}}},
                      ConvertCase{"Form2WithoutSubheader",
                                  rtfMode2Form2,
                                  kMain,
                                  kData,
                                  0,
                                  {{16, -1}, {8, -1}, {2324, 0}, {4, -1}}},
                      // The sub-channel after the main channel is skipped in the source.
                      ConvertCase{"SourcePartMissingFromTarget",
                                  rtfMode2Form1,
                                  kSub | kData | kPW,
                                  kSync | kSub | kData | kEcc | kPQ | kPW,
                                  0,
                                  {{8, 16}, {2048, 24}, {96, 2352 + 16}}},
                      // The Mode 1 subheader has no size: it moves neither position.
                      ConvertCase{"SizeZeroPart",
                                  rtfMode1,
                                  kSub | kData | kPQ,
                                  kSub | kData | kPQ,
                                  0,
                                  {{2048, 0}, {16, 2048}}},
                      ConvertCase{"IgnoredPartBecomesZeroAndIsSkipped",
                                  rtfMode2Form1,
                                  kMain,
                                  kMain,
                                  kSub,
                                  {{16, 0}, {8, -2}, {2048, 24}, {280, 2072}}},
                      ConvertCase{
                          "AudioSubchannelOnly", rtfAudio, kPW, kData | kPW, 0, {{96, 2352}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RawSectorLayout, RefusesBuffersSmallerThanTheirLayouts) {
  const RawSectorLayout layout{rtfMode1, kMain};
  std::vector<uint8_t> source(2048);
  std::vector<uint8_t> target(2352);
  // The target is large enough; the source has 2048 bytes where its layout needs 2352.
  EXPECT_THROW(layout.ConvertSector(kMain, 0, source, target), KException);
  target.resize(2351);
  // Now the source fits its layout exactly, so the target, one byte short, is the sole reason to
  // throw.
  EXPECT_THROW(layout.ConvertSector(kData, 0, source, target), KException);
}

}  // namespace
