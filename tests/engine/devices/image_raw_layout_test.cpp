#include "devices/image_raw_layout.h"

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace testing;

constexpr uint32_t kData = 0x04;
constexpr uint32_t kSyncDataEdc = 0x0D;

// Sectors of `size` bytes whose mode byte says Mode 1 where they carry a header.
Bytes Sectors(size_t count, size_t size) {
  Bytes bytes(count * size, 0);
  if (size == kRaw) {
    for (size_t i = 0; i < count; ++i) bytes[i * size + 15] = 1;
  }
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void Be(Bytes& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Chunk(Bytes& out, const char* id, const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  Be(out, body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
}

// A Nero image written at once: a Mode 1 track of 400 sectors, then an audio track of 300
// whose 150-sector pre-gap the file stores before it; the audio track's index 1 lies
// `audioStart` on the disc.
Bytes TwoTrackNero(int32_t audioStart) {
  const Bytes data = Sectors(400, kUser);
  const Bytes gap = Sectors(150, kRaw);
  const Bytes audio = Sectors(300, kRaw);
  Bytes cue;
  const auto point = [&cue](uint8_t control, uint8_t track, uint8_t index, int64_t lba) {
    cue.insert(cue.end(), {control, track, index, 0});
    Be(cue, static_cast<uint32_t>(lba), 4);
  };
  point(0x41, 0, 0, -150);
  point(0x41, 1, 0, -150);
  point(0x41, 1, 1, 0);
  point(0x01, 2, 0, 400);
  point(0x01, 2, 1, audioStart);
  point(0x01, 0xAA, 1, audioStart + 300);
  Bytes dao;
  Be(dao, 0, 4);
  dao.resize(dao.size() + 16, 0);
  dao.insert(dao.end(), {1, 2});
  const uint64_t gapAt = data.size(), audioAt = gapAt + gap.size();
  const struct {
    uint32_t size, mode;
    uint64_t index0, index1, end;
  } tracks[] = {{kUser, 0x00000001, 0, 0, data.size()},
                {kRaw, 0x07000001, gapAt, audioAt, audioAt + audio.size()}};
  for (const auto& t : tracks) {
    dao.resize(dao.size() + 10, 0);
    Be(dao, t.size, 4);
    Be(dao, t.mode, 4);
    Be(dao, t.index0, 8);
    Be(dao, t.index1, 8);
    Be(dao, t.end, 8);
  }
  Bytes area;
  Chunk(area, "CUEX", cue);
  Chunk(area, "DAOX", dao);
  Bytes sinf;
  Be(sinf, 2, 4);
  Chunk(area, "SINF", sinf);
  Chunk(area, "END!", {});
  Bytes file = Join({data, gap, audio});
  const uint64_t areaAt = file.size();
  file = Join({file, area});
  file.insert(file.end(), {'N', 'E', 'R', '5'});
  Be(file, areaAt, 8);
  return file;
}

struct Expected {
  int32_t number, index;
  uint32_t parts;
  int32_t start, length;
  int64_t offset;
};

class ImageRawLayoutTest : public ImageFolderTest {
 protected:
  int32_t Describe(const std::string& cue, const Bytes& bin, std::vector<TRawTrackToAdd>& records,
                   std::u16string& reason) {
    Put("disc.bin", bin);
    PutText("disc.cue", cue);
    VDImageDevice image(Host("disc.bin"), false);
    return DescribeRawImage(image, records, reason);
  }
  int32_t DescribeNero(const Bytes& nrg, std::vector<TRawTrackToAdd>& records,
                       std::u16string& reason) {
    Put("disc.nrg", nrg);
    VDImageDevice image(Host("disc.nrg"), false);
    return DescribeRawImage(image, records, reason);
  }
  void ExpectRecords(const std::vector<TRawTrackToAdd>& records,
                     const std::vector<Expected>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // The record is packed: its fields are compared as values, never bound by reference.
      const TRawTrackToAdd r = records[i];
      const auto& e = expected[i];
      EXPECT_EQ(int32_t{r.Number}, e.number) << i;
      EXPECT_EQ(int32_t{r.Index}, e.index) << i;
      EXPECT_EQ(static_cast<uint32_t>(r.DataTypeMask), e.parts) << i;
      EXPECT_EQ(int32_t{r.IgnoreDataMask}, 0) << i;
      EXPECT_EQ(int32_t{r.StartAddress}, e.start) << i;
      EXPECT_EQ(int32_t{r.Length}, e.length) << i;
      EXPECT_EQ(int64_t{r.Offset}, e.offset) << i;
    }
  }
};

TEST(RawPartsTest, TheStoredSizeNamesTheParts) {
  struct Case {
    int32_t format;
    uint32_t size, parts;
  };
  for (const Case& c :
       {Case{VX_RAW_TRACK_MODE1, 2048, kData}, Case{VX_RAW_TRACK_MODE1, 2352, kSyncDataEdc},
        Case{VX_RAW_TRACK_MODE1, 2448, 0}, Case{VX_RAW_TRACK_AUDIO, 2352, kData},
        Case{VX_RAW_TRACK_AUDIO, 2448, 0}, Case{VX_RAW_TRACK_MODE2_FORM1, 2048, kData},
        Case{VX_RAW_TRACK_MODE2_FORM1, 2056, 0x06}, Case{VX_RAW_TRACK_MODE2_FORM1, 2336, 0x0E},
        Case{VX_RAW_TRACK_MODE2_FORM1, 2352, 0x0F}, Case{VX_RAW_TRACK_MODE2_FORM2, 2332, 0x06},
        Case{VX_RAW_TRACK_MODE2_FORMLESS, 2336, kData},
        Case{VX_RAW_TRACK_MODE2_FORMLESS, 2352, 0x05}}) {
    EXPECT_EQ(RawPartsOfStoredSector(c.format, c.size), c.parts) << c.format << " " << c.size;
  }
}

// Offsets follow the tracks' own sector sizes and places in the file; a pre-gap the image
// stores is written from the file, and track 1's pre-gap is the disc's first 150 sectors.
TEST_F(ImageRawLayoutTest, RecordsFollowTheImagesOwnLayout) {
  std::vector<TRawTrackToAdd> records;
  std::u16string reason;
  ASSERT_EQ(DescribeNero(TwoTrackNero(550), records, reason), VX_OK);
  const int64_t gap = 400 * int64_t{kUser};
  ExpectRecords(records, {{1, 0, 0, -150, 150, 0},
                          {1, 1, kData, 0, 400, 0},
                          {2, 0, kData, 400, 150, gap},
                          {2, 1, kData, 550, 300, gap + 150 * int64_t{kRaw}}});
}

// A pre-gap the image does not store (a cue sheet's PREGAP) is written as empty sectors.
TEST_F(ImageRawLayoutTest, AnUnstoredPregapIsEmpty) {
  std::vector<TRawTrackToAdd> records;
  std::u16string reason;
  ASSERT_EQ(Describe("FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                     "TRACK 02 AUDIO\nPREGAP 00:01:00\nINDEX 01 00:05:25\n",
                     Sectors(700, kRaw), records, reason),
            VX_OK);
  ExpectRecords(records, {{1, 0, 0, -150, 150, 0},
                          {1, 1, kData, 0, 400, 0},
                          {2, 0, 0, 400, 75, 0},
                          {2, 1, kData, 475, 300, 400 * int64_t{kRaw}}});
}

TEST_F(ImageRawLayoutTest, WholeRawSectorsCarryTheirHeadersAndCodes) {
  std::vector<TRawTrackToAdd> records;
  std::u16string reason;
  ASSERT_EQ(Describe("FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
                     Sectors(320, kRaw), records, reason),
            VX_OK);
  ExpectRecords(records, {{1, 0, 0, -150, 150, 0}, {1, 1, kSyncDataEdc, 0, 320, 0}});
}

TEST_F(ImageRawLayoutTest, WhatRecordsCannotDescribeIsRefusedWithTheReason) {
  std::vector<TRawTrackToAdd> records;
  std::u16string reason;
  EXPECT_EQ(Describe("FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
                     Sectors(200, kRaw), records, reason),
            VX_NOT_SUPPORTED);
  EXPECT_NE(reason.find(u"shorter"), std::u16string::npos);
  EXPECT_TRUE(records.empty());
  // The stored pre-gap of 150 sectors, with 75 more before it that the file does not hold.
  reason.clear();
  EXPECT_EQ(DescribeNero(TwoTrackNero(625), records, reason), VX_NOT_SUPPORTED);
  EXPECT_NE(reason.find(u"partly stored"), std::u16string::npos);
}

}  // namespace
}  // namespace DrvLib
